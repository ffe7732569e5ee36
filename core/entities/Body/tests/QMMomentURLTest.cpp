// Moment URLs: identifiers and kinds of every form, unreadable URLs, no path syntax, image and path
// forms, and markdown images.
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/model/Store/tests/LogCapture.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <gtest/gtest.h>

namespace {

// %1 takes the fully encoded URL. The tests compare whole log entries with this text, so any
// change in the logged wording fails them.
const QString unreadableError = QStringLiteral(
    "When decoding momentType from URL (%1), no moment type could be decoded, there was not at least three path "
    "components (ie: remember starting '/').");

TEST(QMMomentURL, reads_identifier_and_kind_of_every_form)
{
    // A URL with a host reads as an image whose identifier is the host. Without a host, the path
    // supplies both: kind first, identifier second, and further components such as "extra" are
    // ignored. The https row shows that the scheme is not checked, and the last row that percent
    // escapes are decoded.
    const struct {
        const char* url;
        const char* type;
        const char* id;
    } cases[] = {
        { "quillmark-moment://ABC", "image", "ABC" },
        { "QUILLMARK-MOMENT://abc", "image", "ABC" }, // host case is not kept by a URL; identifiers are upper case
        { "quillmark-moment:///audio/ABC", "audio", "ABC" },
        { "quillmark-moment:///video/ABC/extra", "video", "ABC" },
        { "quillmark-moment:///image/ABC", "image", "ABC" },
        { "quillmark-moment:/pdfAttachment/ABC", "pdfAttachment", "ABC" },
        { "quillmark-moment:///Audio/abc", "Audio", "abc" }, // path components keep their case
        { "https://www.example.com/a/b", "image", "www.example.com" },
        { "quillmark-moment:///audio/A%20B", "audio", "A B" },
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(momentType(url), QString::fromLatin1(c.type)) << c.url;
        EXPECT_EQ(momentID(url), QString::fromLatin1(c.id)) << c.url;
    }
}

TEST(QMMomentURL, unreadable_urls_give_empty_strings_and_log_once_per_call)
{
    // None of these has a host, and their paths have fewer than three components. The first, for
    // example, splits into "/" and "audio", which leaves no identifier.
    const char* cases[] = { "quillmark-moment:///audio", "quillmark-moment:", "quillmark-moment:///", "relative" };
    for (const char* text : cases) {
        // A new capture for each URL keeps the count below from including entries of earlier
        // rounds.
        storeside::LogCapture log;
        const QUrl url(QString::fromLatin1(text));
        const QString type = momentType(url);
        const QString id = momentID(url);
        // Comparing with an empty string would also accept a null one, so both properties are
        // checked: the result has to be empty and not null.
        EXPECT_TRUE(type.isEmpty() && !type.isNull()) << text;
        EXPECT_TRUE(id.isEmpty() && !id.isNull()) << text;
        // Two entries, because momentType and momentID each read the URL on their own and each log
        // the failure once.
        EXPECT_EQ(log.messages().count(unreadableError.arg(url.toString(QUrl::FullyEncoded))), 2) << text;
    }
}

TEST(QMMomentURL, identifiers_never_carry_path_syntax)
{
    // The kind is still read; the identifier is refused.
    const char* cases[] = { "quillmark-moment:///audio/..", "quillmark-moment:///audio/.",
        "quillmark-moment:///audio/..%2F..%2Fetc", "quillmark-moment:///audio/a%00b" };
    // The dots are refused as whole components. The escaped forms look harmless until decoded: %2F
    // turns into a slash and %00 into a zero character, so the check has to look at the decoded
    // identifier.
    for (const char* text : cases) {
        storeside::LogCapture log;
        const QUrl url(QString::fromLatin1(text));
        EXPECT_EQ(momentID(url), QString()) << text;
        // Only momentID is called here, so the single entry is its own.
        EXPECT_EQ(log.messages().size(), 1) << text;
    }
}

TEST(QMMomentURL, builds_image_and_path_forms)
{
    // Exactly "image" gives the short form with the identifier as host; any other kind, "Image"
    // included, gives the path form. Where a text is expected, the URL must also read back to the
    // same kind and identifier.
    const struct {
        const char* type;
        const char* id;
        const char* text; // nullptr: no valid URL
    } cases[] = {
        { "image", "ABC", "quillmark-moment://ABC" },
        { "pdfAttachment", "ABC", "quillmark-moment:///pdfAttachment/ABC" },
        { "audio", "0123456789ABCDEF0123456789ABCDEF", "quillmark-moment:///audio/0123456789ABCDEF0123456789ABCDEF" },
        { "video", "6F1C-2B_a.~", "quillmark-moment:///video/6F1C-2B_a.~" },
        { "Image", "ABC", "quillmark-moment:///Image/ABC" }, // the kind comparison is exact
        // Input that would change the URL's shape makes no URL.
        { "audio", "A/B", nullptr },
        { "audio", "A?c", nullptr },
        { "image", "a b%", nullptr },
        { "image", "(missing)", nullptr },
        { "au/dio", "A", nullptr },
        { "audio", "", nullptr },
    };
    for (const auto& c : cases) {
        const QUrl url = urlWithMomentType(QString::fromLatin1(c.type), QString::fromLatin1(c.id));
        if (!c.text) {
            // A refusal may come back as an invalid or as an empty URL; either passes. The round
            // trip below is skipped, since there is no text to compare with.
            EXPECT_FALSE(url.isValid() && !url.isEmpty()) << c.type << " " << c.id;
            continue;
        }
        EXPECT_TRUE(url.isValid()) << c.text;
        EXPECT_EQ(momentURLString(url), QString::fromLatin1(c.text));
        // For the image form this depends on upper-case identifiers: QUrl lower-cases the host,
        // and momentID has to turn "abc" back into "ABC".
        EXPECT_EQ(momentID(url), QString::fromLatin1(c.id));
        EXPECT_EQ(momentType(url), QString::fromLatin1(c.type));
    }
}

TEST(QMMomentURL, short_and_long_path_forms_read_alike_but_differ_as_text)
{
    // The short form has no authority at all, while the long one has an empty authority. QUrl
    // keeps that difference when writing the text, though the paths are equal.
    const QUrl shortForm(QStringLiteral("quillmark-moment:/audio/ABC"));
    const QUrl longForm(QStringLiteral("quillmark-moment:///audio/ABC"));
    // The leading slash is a component of its own, so the kind is at index 1 and the identifier at
    // index 2. That is why a readable path needs three components.
    EXPECT_EQ(urlPathComponents(shortForm),
        (QStringList { QStringLiteral("/"), QStringLiteral("audio"), QStringLiteral("ABC") }));
    EXPECT_EQ(momentID(shortForm), momentID(longForm));
    EXPECT_EQ(momentType(shortForm), momentType(longForm));
    EXPECT_NE(momentURLString(shortForm), momentURLString(longForm));
    EXPECT_EQ(momentURLString(shortForm), QStringLiteral("quillmark-moment:/audio/ABC"));
}

TEST(QMMomentURL, markdown_image_form)
{
    // The alternative text is left empty, and the URL is written as it stands, in host form or
    // path form.
    EXPECT_EQ(embeddableEntryString(QUrl(QStringLiteral("quillmark-moment://ABC"))),
        QStringLiteral("![](quillmark-moment://ABC)"));
    EXPECT_EQ(embeddableEntryString(QUrl(QStringLiteral("quillmark-moment:///video/V1"))),
        QStringLiteral("![](quillmark-moment:///video/V1)"));
}

TEST(QMMomentURL, protected_content_values_are_unique_and_survive_archiving)
{
    // Every create() call must yield a new identifier; otherwise two separately protected ranges
    // would compare equal.
    const auto first = QMTextProtectedContent::create();
    const auto second = QMTextProtectedContent::create();
    EXPECT_FALSE(first->isEqual(second.get()));
    // copy() hands back the same object, so a copied value stays equal to its source.
    EXPECT_EQ(first->copy().get(), first.get());
    EXPECT_TRUE(first->isEqual(first->copy().get()));
    // Same identifier, other class: unequal.
    EXPECT_FALSE(first->isEqual(QMTextAtomicUnit::createWithIdentifier(first->identifier()).get()));

    const auto archive = platform::KeyedArchive::encode(*first);
    ASSERT_TRUE(archive) << archive.error().description().toStdString();
    // Decoding is given the attribute's own list of classes. The result is compared by value, and
    // its hash has to match as well, because equal values must hash alike.
    const auto decoded = platform::KeyedArchive::decodeObjectOfClass<QMTextProtectedContent>(
        *archive, QMUniversallyUniqueAttribute::secureCodingClasses());
    ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
    EXPECT_TRUE((*decoded)->isEqual(first.get()));
    EXPECT_EQ((*decoded)->hash(), first->hash());
}

} // namespace
