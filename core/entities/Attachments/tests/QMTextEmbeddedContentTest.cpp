// Embedded content groups: derived values, groupable types and protection, lookups by identifier,
// markdown, placeholders and insertion rules.
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Log;
using testsupport::RecordingLogger;

namespace {

// Embedded content groups are built from short identifiers and checked for what they derive,
// accept, log, archive and put on the pasteboard. The fixture records log messages, and the tests
// count those containing one of these two texts, because a bad list is reported in the log and not
// refused. Immutable and mutable contents are compared and edited through the same URL helpers.
// Most checks need no store, but the plain text form looks photos up through the shared store
// stack, and removing invalid attachments takes a context.
const QString kNonGroupable = QStringLiteral("A non groupable type ended up in the embedded URL array");
const QString kGroupNotGroupable = QStringLiteral("There is an embedded URL within the group that is not groupable");

// The short form, with the identifier directly after the two slashes and no type. Such a URL
// counts as an image.
QMEmbeddedURLRef momentPhoto(const QString& id)
{
    return QMEmbeddedURL::createWithMomentURL(QUrl(QStringLiteral("quillmark-moment://") + id));
}

// The long form has three slashes, so the host is empty and the type and identifier are the two
// path segments.
QMEmbeddedURLRef moment(const QString& type, const QString& id)
{
    return QMEmbeddedURL::createWithMomentURL(QUrl(QStringLiteral("quillmark-moment:///%1/%2").arg(type, id)));
}

// The optional last argument is the original markdown of the link, which the markdown form prefers
// over the URL.
QMEmbeddedURLRef external(
    const QString& url, const QMEmbeddedURLType& type, const std::optional<QString>& original = std::nullopt)
{
    return QMEmbeddedURL::create(QUrl(url), type, std::nullopt, std::nullopt, original);
}

QMEmbeddedURLRef rule()
{
    return QMEmbeddedURL::embeddedURLForHorizonalRuleLine();
}

// Counts the error lines of the Core context that contain a text.
class QMTextEmbeddedContentTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so the counts start at zero every time.
    // TearDown must take the logger out again, since Log is shared by the whole process.
    void SetUp() override
    {
        m_logger = std::make_shared<RecordingLogger>();
        Log::addLogger(m_logger);
    }
    void TearDown() override { Log::removeLogger(m_logger); }

    // Counts everything since the start of the test. A test that loops over cases, or has logged
    // already, takes a count beforehand and compares the difference.
    int errorsContaining(const QString& text) const
    {
        int count = 0;
        for (const platform::LogMessage& message : m_logger->messages()) {
            if (message.flag == 1 && message.context == 100 && message.message.contains(text))
                ++count;
        }
        return count;
    }

    std::shared_ptr<RecordingLogger> m_logger;
};

} // namespace

TEST_F(QMTextEmbeddedContentTest, derived_values_of_a_group)
{
    const auto content = QMTextEmbeddedContent::create(
        { momentPhoto(QStringLiteral("P1")), moment(QStringLiteral("video"), QStringLiteral("V1")) });
    EXPECT_EQ(content->types(), (QSet<QMEmbeddedURLType> { QMEmbeddedURLTypeImage, QMEmbeddedURLTypeVideo }));
    // The content's single embedded URL is the first of the list, here the photo and not the
    // video.
    EXPECT_EQ(content->embeddedURL()->identifier(), QStringLiteral("P1"));
    EXPECT_EQ(content->urls(),
        (QList<QUrl> {
            QUrl(QStringLiteral("quillmark-moment://P1")), QUrl(QStringLiteral("quillmark-moment:///video/V1")) }));
    // Without a given identifier, one is generated with the length of a UUID string without
    // braces: 32 hex digits and 4 hyphens, in upper case. Two contents must not get the same one.
    EXPECT_EQ(content->identifier().size(), 36);
    EXPECT_EQ(content->identifier(), content->identifier().toUpper());
    EXPECT_NE(QMTextEmbeddedContent::create({})->identifier(), content->identifier());
    EXPECT_FALSE(content->style());
    EXPECT_FALSE(content->mutableStyle());
    EXPECT_EQ(QMTextEmbeddedContent::groupableTypes(),
        (QList<QMEmbeddedURLType> { QMEmbeddedURLTypeImage, QMEmbeddedURLTypeVideo }));
    EXPECT_EQ(content->countOfEmbeddedURLsOfType(QMEmbeddedURLTypeVideo), 1);
    EXPECT_EQ(content->momentURLsOfType(QMEmbeddedURLTypeImage).size(), 1);
    EXPECT_TRUE(content->momentURLsOfType(QMEmbeddedURLTypeAudio).isEmpty());
    // With an empty list there is no first URL, and the result is null.
    EXPECT_FALSE(QMTextEmbeddedContent::create({})->embeddedURL());
    EXPECT_EQ(errorsContaining(kNonGroupable), 0);
}

// The two answers are independent: an audio needs protection but cannot be grouped, while a
// horizontal rule has neither property.
TEST_F(QMTextEmbeddedContentTest, groupable_types_and_protection)
{
    struct Case {
        const char* name;
        QList<QMEmbeddedURLRef> urls;
        bool onlyGroupable;
        bool needProtection;
    };
    // An empty list counts as groupable because no element breaks the rule, and one audio beside a
    // photo is enough to make the answer false. Protection is different: with a rule first and a
    // photo second it is false, so the photo in second place does not bring it about.
    const std::vector<Case> cases = {
        { "empty", {}, true, false },
        { "photo", { momentPhoto(QStringLiteral("a")) }, true, true },
        { "photo and video", { momentPhoto(QStringLiteral("a")), moment(QStringLiteral("video"), QStringLiteral("b")) },
            true, true },
        { "photo and audio", { momentPhoto(QStringLiteral("a")), moment(QStringLiteral("audio"), QStringLiteral("b")) },
            false, true },
        { "audio", { moment(QStringLiteral("audio"), QStringLiteral("b")) }, false, true },
        { "pdf", { moment(QStringLiteral("pdfAttachment"), QStringLiteral("b")) }, false, true },
        { "external video", { external(QStringLiteral("https://youtu.be/x"), QMEmbeddedURLTypeExternalVideo) }, false,
            true },
        { "code block",
            { external(QStringLiteral("quillmark-renderable-code-block://1"), QMEmbeddedURLTypeRenderableCodeBlock) },
            false, true },
        { "horizontal rule", { rule() }, false, false },
        { "url preview", { external(QStringLiteral("https://example.com"), QMEmbeddedURLTypePreview) }, false, false },
        { "rule first, photo second", { rule(), momentPhoto(QStringLiteral("a")) }, false, false },
    };
    for (const Case& c : cases) {
        const auto content = QMTextEmbeddedContent::create(c.urls);
        EXPECT_EQ(content->containsOnlyGroupableTypes(), c.onlyGroupable) << c.name;
        EXPECT_EQ(content->needProtection(), c.needProtection) << c.name;
    }
}

// The list is Z, A as a photo, a link, and A as a video, at indexes 0 to 3. Two elements share an
// identifier on purpose, to show which of them each kind of lookup reaches.
TEST_F(QMTextEmbeddedContentTest, lookups_by_identifier_take_the_first_match)
{
    const QMEmbeddedURLRef link = external(QStringLiteral("https://example.com/a?b=1"), QMEmbeddedURLTypePreview);
    const QMEmbeddedURLRef firstA = momentPhoto(QStringLiteral("A"));
    const QMEmbeddedURLRef secondA = moment(QStringLiteral("video"), QStringLiteral("A"));
    const auto content = QMTextEmbeddedContent::create({ momentPhoto(QStringLiteral("Z")), firstA, link, secondA });

    struct Case {
        QString identifier;
        std::optional<qsizetype> index;
    };
    // A link is found by its whole URL string, query included. The comparison is case-sensitive,
    // so "a" does not find "A", and a null identifier matches nothing.
    const std::vector<Case> cases = {
        { QStringLiteral("Z"), 0 },
        { QStringLiteral("A"), 1 },
        { QStringLiteral("https://example.com/a?b=1"), 2 },
        { QStringLiteral("a"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(content->indexOfEmbeddedURL(c.identifier), c.index) << c.identifier.toStdString();
        EXPECT_EQ(content->containsEmbeddedURL(c.identifier), c.index.has_value());
        const auto path = content->indexPathOfEmbeddedURL(c.identifier);
        EXPECT_EQ(path.has_value(), c.index.has_value());
        if (c.index) {
            // Paths made from an identifier have 0 as their second part; only the first part
            // carries the index.
            EXPECT_EQ(*path, (QMEmbeddedContentIndexPath { *c.index, 0 }));
            EXPECT_EQ(content->embeddedURL(c.identifier), content->embeddedURLs().at(*c.index));
        } else {
            EXPECT_FALSE(content->embeddedURL(c.identifier));
        }
    }
    // The video can be reached by position only, since a lookup of "A" stops at the photo at index
    // 1.
    EXPECT_EQ(content->embeddedURL(QMTextEmbeddedContent::indexPath(3)), secondA);
    // The second part of the path is ignored when reading: { 2, 7 } still gives the link at index
    // 2.
    EXPECT_EQ(content->embeddedURL(QMEmbeddedContentIndexPath { 2, 7 }), link);
    // Index 4 is one past the last element. It and a negative index give null.
    EXPECT_FALSE(content->embeddedURL(QMTextEmbeddedContent::indexPath(4)));
    EXPECT_FALSE(content->embeddedURL(QMTextEmbeddedContent::indexPath(-1)));
    // The start is found by identifier and not by object. The video's identifier is "A", whose
    // first match is index 1, so the result runs from index 2 and includes the video itself.
    EXPECT_EQ(content->urlsAfterExistingURL(*secondA), (QList<QMEmbeddedURLRef> { link, secondA }));
    EXPECT_TRUE(content->urlsAfterExistingURL(*momentPhoto(QStringLiteral("missing"))).isEmpty());
    EXPECT_FALSE(QMTextEmbeddedContent::create({})->indexOfEmbeddedURL(QStringLiteral("A")));
}

TEST_F(QMTextEmbeddedContentTest, markdown_text_of_contents)
{
    struct Case {
        const char* name;
        QList<QMEmbeddedURLRef> urls;
        QString markdown;
    };
    // Elements are joined by a blank line. Moments take the image form with an empty caption,
    // videos too, whereas a link without an original string is written as its bare URL.
    const std::vector<Case> cases = {
        { "empty", {}, QString() },
        { "two moments", { momentPhoto(QStringLiteral("P1")), moment(QStringLiteral("video"), QStringLiteral("V1")) },
            QStringLiteral("![](quillmark-moment://P1)\n\n![](quillmark-moment:///video/V1)") },
        { "rule", { rule() }, QStringLiteral("---") },
        { "original string wins",
            { external(QStringLiteral("https://youtu.be/x"), QMEmbeddedURLTypeExternalVideo,
                QStringLiteral("[watch](https://youtu.be/x)")) },
            QStringLiteral("[watch](https://youtu.be/x)") },
        { "plain link", { external(QStringLiteral("https://example.com/p"), QMEmbeddedURLTypePreview) },
            QStringLiteral("https://example.com/p") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMTextEmbeddedContent::create(c.urls)->embeddableMarkdownText(), c.markdown) << c.name;
}

TEST_F(QMTextEmbeddedContentTest, placeholder_text_carries_the_content_and_its_protection)
{
    const auto content = QMTextEmbeddedContent::create({ momentPhoto(QStringLiteral("P1")) });
    const platform::AttributedString text = content->embeddableAttributedText();
    // One object replacement character stands for the whole group, with a line break on either
    // side. The indexes below depend on this length of 3.
    ASSERT_EQ(text.string(), QStringLiteral("\n\uFFFC\n"));
    // Index 1 is the replacement character. The attribute must lead back to the same content
    // object, not to an equal copy.
    EXPECT_EQ(platform::attributeObject<QMTextEmbeddedContent>(text.attribute(QMTextAttributes::embeddedContent(), 1)),
        content);
    // Receives the stretch over which the attribute found at index 0 applies. It covers all three
    // characters, so the line breaks are protected along with the placeholder.
    platform::TextRange protectedRange;
    EXPECT_TRUE(text.attribute(QMTextAttributes::protectedContent(), 0, &protectedRange).isValid());
    EXPECT_EQ(protectedRange, platform::TextRange(0, 3));
}

// An empty content takes anything, even types that cannot be grouped. Once there is an element,
// both the existing content and the candidate have to be groupable, and a refusal alone logs
// nothing.
TEST_F(QMTextEmbeddedContentTest, can_insert_only_into_groupable_groups)
{
    struct Case {
        const char* name;
        QList<QMEmbeddedURLRef> urls;
        QMEmbeddedURLRef candidate;
        bool expected;
        // One line is expected for each element that does not belong in a group of several: 1 for
        // three photos and an audio, 2 for a photo and two audios. An audio on its own is valid
        // and logs none.
        int loggedLines;
    };
    const QMEmbeddedURLRef audio = moment(QStringLiteral("audio"), QStringLiteral("S"));
    const std::vector<Case> cases = {
        { "empty takes audio", {}, audio, true, 0 },
        { "empty takes a rule", {}, rule(), true, 0 },
        { "audio refuses a photo", { audio }, momentPhoto(QStringLiteral("n")), false, 0 },
        { "photo takes a video", { momentPhoto(QStringLiteral("a")) },
            moment(QStringLiteral("video"), QStringLiteral("n")), true, 0 },
        { "photo refuses a pdf", { momentPhoto(QStringLiteral("a")) },
            moment(QStringLiteral("pdfAttachment"), QStringLiteral("n")), false, 0 },
        { "group takes a photo", { momentPhoto(QStringLiteral("a")), momentPhoto(QStringLiteral("b")) },
            momentPhoto(QStringLiteral("n")), true, 0 },
        { "broken group still takes a photo",
            { momentPhoto(QStringLiteral("a")), momentPhoto(QStringLiteral("b")), momentPhoto(QStringLiteral("c")),
                audio },
            momentPhoto(QStringLiteral("n")), true, 1 },
        { "broken group refuses audio", { momentPhoto(QStringLiteral("a")), audio, audio }, audio, false, 2 },
    };
    for (const Case& c : cases) {
        // All cases share one logger, so only the lines added by this case are compared.
        const int before = errorsContaining(kGroupNotGroupable);
        EXPECT_EQ(QMTextEmbeddedContent::create(c.urls)->canInsert(*c.candidate), c.expected) << c.name;
        EXPECT_EQ(errorsContaining(kGroupNotGroupable) - before, c.loggedLines) << c.name;
    }
}

// The setter reports a list that breaks the grouping rule but stores it all the same. Callers
// therefore cannot take a stored list to be groupable.
TEST_F(QMTextEmbeddedContentTest, assigning_a_non_groupable_list_logs_but_keeps_it)
{
    const QList<QMEmbeddedURLRef> mixed { momentPhoto(QStringLiteral("a")),
        moment(QStringLiteral("audio"), QStringLiteral("b")) };
    const auto content = QMTextEmbeddedContent::create(mixed);
    // Creating a content with the same mixed list logs nothing; the message comes from assigning
    // it afterwards.
    EXPECT_EQ(errorsContaining(kNonGroupable), 0);
    content->setEmbeddedURLs(mixed);
    EXPECT_EQ(errorsContaining(kNonGroupable), 1);
    EXPECT_EQ(content->embeddedURLs(), mixed);
    // Neither assignment adds a line: two photos may be grouped, and a single rule is allowed
    // although its type is not groupable.
    content->setEmbeddedURLs({ momentPhoto(QStringLiteral("a")), momentPhoto(QStringLiteral("b")) });
    content->setEmbeddedURLs({ rule() });
    EXPECT_EQ(errorsContaining(kNonGroupable), 1);
    // Assigning an empty list is logged as well, even though containsOnlyGroupableTypes is true
    // for an empty content. The count goes from 1 to 2.
    content->setEmbeddedURLs({});
    EXPECT_EQ(errorsContaining(kNonGroupable), 2);

    // Removing the last URL leaves an empty list: logged once per removal.
    const auto single = QMMutableTextEmbeddedContent::create({ momentPhoto(QStringLiteral("a")) });
    // The argument is a newly made URL, not the stored object; it matches because the identifier
    // is the same.
    single->removeEmbeddedURLs({ momentPhoto(QStringLiteral("a")) });
    EXPECT_TRUE(single->embeddedURLs().isEmpty());
    EXPECT_EQ(errorsContaining(kNonGroupable), 3);
}

// Every case starts from a new content holding A, B and C, so no edit affects the next. Results
// are compared as lists of identifiers.
TEST_F(QMTextEmbeddedContentTest, mutable_edits_place_and_remove_by_identifier)
{
    const QMEmbeddedURLRef a = momentPhoto(QStringLiteral("A"));
    const QMEmbeddedURLRef b = momentPhoto(QStringLiteral("B"));
    const QMEmbeddedURLRef c = momentPhoto(QStringLiteral("C"));
    const QMEmbeddedURLRef n = momentPhoto(QStringLiteral("N"));
    // Has the identifier of the photo A but is a video, to show that edits go by identifier and
    // not by type.
    const QMEmbeddedURLRef otherA = moment(QStringLiteral("video"), QStringLiteral("A"));

    struct Case {
        const char* name;
        std::function<void(QMMutableTextEmbeddedContent&)> edit;
        QStringList expected;
    };
    // Moves take the element out first and then apply the index to the shorter list. Moving A to 3
    // leaves B and C, the index is cut to 2, and the result is B, C, A. Inserting after a null
    // reference puts the element in front, while inserting after a URL that is not in the list
    // appends it.
    const std::vector<Case> cases = {
        { "remove every element sharing the identifier",
            [&](QMMutableTextEmbeddedContent& m) {
                // The list is now A, B, C, A. Removing a third object named "A" drops both the
                // photo and the video, which leaves B and C.
                m.addEmbeddedURLs({ otherA });
                m.removeEmbeddedURLs({ momentPhoto(QStringLiteral("A")) });
            },
            { QStringLiteral("B"), QStringLiteral("C") } },
        { "remove nothing", [&](QMMutableTextEmbeddedContent& m) { m.removeEmbeddedURLs({}); },
            { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") } },
        { "add appends", [&](QMMutableTextEmbeddedContent& m) { m.addEmbeddedURLs({ n }); },
            { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("N") } },
        { "insert past the end appends", [&](QMMutableTextEmbeddedContent& m) { m.insertEmbeddedURLs({ n }, 9); },
            { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("N") } },
        { "insert at 1",
            [&](QMMutableTextEmbeddedContent& m) {
                // Inserted elements keep their own order, and an identifier already in the list is
                // accepted again: A, N, A, B, C.
                m.insertEmbeddedURLs({ n, otherA }, 1);
            },
            { QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("B"),
                QStringLiteral("C") } },
        { "move last to front", [&](QMMutableTextEmbeddedContent& m) { m.moveEmbeddedURLs({ c }, 0); },
            { QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B") } },
        { "move clamps after removal", [&](QMMutableTextEmbeddedContent& m) { m.moveEmbeddedURLs({ a }, 3); },
            { QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A") } },
        { "move of an absent URL inserts", [&](QMMutableTextEmbeddedContent& m) { m.moveEmbeddedURLs({ n }, 1); },
            { QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("B"), QStringLiteral("C") } },
        { "insert after nothing goes to the front",
            [&](QMMutableTextEmbeddedContent& m) { m.insertEmbeddedURLs({ n }, QMEmbeddedURLRef()); },
            { QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") } },
        { "insert after an absent URL appends",
            [&](QMMutableTextEmbeddedContent& m) { m.insertEmbeddedURLs({ n }, momentPhoto(QStringLiteral("X"))); },
            { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("N") } },
        { "insert after B", [&](QMMutableTextEmbeddedContent& m) { m.insertEmbeddedURLs({ n }, b); },
            { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("C") } },
        { "replace in place", [&](QMMutableTextEmbeddedContent& m) { m.replace(*momentPhoto(QStringLiteral("B")), n); },
            { QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("C") } },
    };
    for (const Case& c2 : cases) {
        const auto content = QMMutableTextEmbeddedContent::create({ a, b, c });
        c2.edit(*content);
        EXPECT_EQ(editortest::embeddedIdentifiers(*content), c2.expected) << c2.name;
    }

    // Replacing a URL that is not there changes and logs nothing.
    const auto content
        = QMMutableTextEmbeddedContent::create({ a, moment(QStringLiteral("audio"), QStringLiteral("S")) });
    // The content holds a photo and an audio, a list that is logged whenever it is assigned. An
    // unchanged count therefore shows that the failed replacement did not assign the list again.
    const int before = errorsContaining(kNonGroupable);
    content->replace(*momentPhoto(QStringLiteral("X")), n);
    EXPECT_EQ(editortest::embeddedIdentifiers(*content), (QStringList { QStringLiteral("A"), QStringLiteral("S") }));
    EXPECT_EQ(errorsContaining(kNonGroupable), before);
}

// Creation from moment URLs is all or nothing: one URL that cannot be used gives null for the
// whole content, not a shorter list.
TEST_F(QMTextEmbeddedContentTest, moment_url_initialiser_fails_as_a_whole)
{
    const auto content = QMTextEmbeddedContent::createWithMomentURLs(
        { QUrl(QStringLiteral("quillmark-moment://P1")), QUrl(QStringLiteral("quillmark-moment:///audio/S1")) });
    ASSERT_TRUE(content);
    EXPECT_EQ(editortest::embeddedIdentifiers(*content), (QStringList { QStringLiteral("P1"), QStringLiteral("S1") }));
    EXPECT_EQ(content->embeddedURLs().at(1)->urlType(), QMEmbeddedURLTypeAudio);

    // The first URL is valid on its own, but the type "sticker" is not accepted, and that discards
    // both.
    EXPECT_FALSE(QMTextEmbeddedContent::createWithMomentURLs(
        { QUrl(QStringLiteral("quillmark-moment://P1")), QUrl(QStringLiteral("quillmark-moment:///sticker/S1")) }));
    // A single path segment cannot supply both a type and an identifier.
    EXPECT_FALSE(
        QMMutableTextEmbeddedContent::createWithMomentURLs({ QUrl(QStringLiteral("quillmark-moment:///onlyone")) }));
    // An empty list contains nothing that could fail, so the result is an empty content and not
    // null.
    const auto empty = QMMutableTextEmbeddedContent::createWithMomentURLs({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->embeddedURLs().isEmpty());
}

TEST_F(QMTextEmbeddedContentTest, equality_and_hash)
{
    const QList<QMEmbeddedURLRef> urls { momentPhoto(QStringLiteral("a")), momentPhoto(QStringLiteral("b")) };
    // The identifier is given explicitly because generated ones differ, and contents with
    // different identifiers are never equal.
    const auto content = QMTextEmbeddedContent::create(urls, QStringLiteral("ID"));
    const auto same = QMMutableTextEmbeddedContent::create(
        { momentPhoto(QStringLiteral("a")), momentPhoto(QStringLiteral("b")) }, QStringLiteral("ID"));
    // Mutability plays no part in equality, and the comparison has to agree from both sides. Equal
    // contents must also give equal hashes.
    EXPECT_TRUE(content->isEqual(*same));
    EXPECT_TRUE(same->isEqual(*content));
    EXPECT_EQ(content->hash(), same->hash());

    const auto otherIdentifier = QMTextEmbeddedContent::create(urls, QStringLiteral("OTHER"));
    EXPECT_FALSE(content->isEqual(*otherIdentifier));
    // This comparison looks at the list alone and ignores the identifier. A null argument gives
    // false.
    EXPECT_TRUE(content->momentsAreEqual(otherIdentifier.get()));
    EXPECT_FALSE(content->momentsAreEqual(nullptr));
    // The identifier is the same and only the order is reversed, so the order of the URLs counts.
    EXPECT_FALSE(content->isEqual(*QMTextEmbeddedContent::create({ urls.at(1), urls.at(0) }, QStringLiteral("ID"))));

    // A style on one side only makes the contents unequal, whichever side is asked.
    same->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(10, 20), QMEdgeInsets { 1, 2, 3, 4 }));
    EXPECT_FALSE(content->isEqual(*same));
    EXPECT_FALSE(same->isEqual(*content));
    // A mutable style with the same size and insets equals the immutable one, so the contents are
    // equal again and their hashes agree.
    content->setStyle(std::make_shared<QMMutableTextEmbeddedContentStyle>(QSizeF(10, 20), QMEdgeInsets { 1, 2, 3, 4 }));
    EXPECT_TRUE(content->isEqual(*same));
    EXPECT_EQ(content->hash(), same->hash());
    // The style is changed through the pointer that the content hands out, and the content's
    // equality follows at once: a height of 21 against 20.
    content->style()->setSize(QSizeF(10, 21));
    EXPECT_FALSE(content->isEqual(*same));

    // A mutable copy keeps the list and the identifier but starts without a style.
    const auto copy = same->typedMutableCopy();
    EXPECT_EQ(copy->identifier(), QStringLiteral("ID"));
    EXPECT_FALSE(copy->style());
    EXPECT_TRUE(copy->momentsAreEqual(same.get()));
    // Here the stored style is immutable, so mutableStyle returns an equal but separate object.
    // Code that edits the result must not expect the stored style to change with it.
    ASSERT_TRUE(same->mutableStyle());
    EXPECT_TRUE(same->mutableStyle()->isEqual(same->style().get()));
    EXPECT_NE(same->mutableStyle(), same->style());

    // The object's address in the middle differs from run to run, so only the beginning and the
    // end are compared.
    EXPECT_TRUE(content->description().startsWith(QStringLiteral("<QMTextEmbeddedContent 0x")));
    EXPECT_TRUE(content->description().endsWith(QStringLiteral(" count:2 ident:ID>")))
        << content->description().toStdString();
}

// Only the URL list survives archiving. The decoded content has a new identifier and no style, so
// it has the same moments as the source without being equal to it.
TEST_F(QMTextEmbeddedContentTest, archive_keeps_the_list_and_nothing_else)
{
    const auto content = QMMutableTextEmbeddedContent::create(
        { momentPhoto(QStringLiteral("a")),
            external(QStringLiteral("https://youtu.be/x"), QMEmbeddedURLTypeExternalVideo, QStringLiteral("orig")) },
        QStringLiteral("ID"));
    // Set so that the missing style after decoding shows it was left out of the archive, and not
    // that there was none to write.
    content->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(1, 1), QMEdgeInsets {}));
    const QMResult<QByteArray> archive = platform::KeyedArchive::encode(*content);
    ASSERT_TRUE(archive) << archive.error().description().toStdString();

    const auto decoded = platform::KeyedArchive::decodeObjectOfClass<QMTextEmbeddedContent>(
        *archive, QMTextEmbeddedContent::secureCodingClasses());
    ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
    // The base class is asked for, yet the archive remembers the mutable class and the decoder
    // returns that.
    EXPECT_EQ((*decoded)->className(), QStringLiteral("QMMutableTextEmbeddedContent"));
    EXPECT_TRUE((*decoded)->momentsAreEqual(content.get()));
    EXPECT_FALSE((*decoded)->isEqual(*content));
    EXPECT_NE((*decoded)->identifier(), QStringLiteral("ID"));
    EXPECT_FALSE((*decoded)->style());

    // Without QMEmbeddedURL or the content class in the allow-list: refused.
    for (const auto& refused :
        { platform::KeyedArchive::decode(*archive, { QStringLiteral("QMMutableTextEmbeddedContent") }),
            platform::KeyedArchive::decode(*archive, QMEmbeddedURL::secureCodingClasses()) }) {
        // Each of the two allow-lists lacks one of the classes that occur in the archive. Lacking
        // either one is enough for an error.
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
            << refused.error().description().toStdString();
    }

    // A content archive without its list, or with something else in it, decodes to nothing.
    struct Raw : platform::Codable {
        // Writes the fields of the archive, so that each variant can be malformed in its own way.
        std::function<void(platform::KeyedArchiver&)> body;
        // Claims the name of the real content class, so decoding goes through that class and meets
        // the malformed fields.
        QString className() const override { return QStringLiteral("QMTextEmbeddedContent"); }
        void encode(platform::KeyedArchiver& archiver) const override { body(archiver); }
    };
    Raw withoutList;
    withoutList.body = [](platform::KeyedArchiver&) {};
    Raw wrongElement;
    // A content placed where a URL belongs. Its class is on the allow-list, so this case depends
    // on the type of the list's elements and not on a forbidden class name.
    const auto unit = QMTextEmbeddedContent::create({});
    wrongElement.body = [&](platform::KeyedArchiver& archiver) {
        archiver.encodeObjects(QStringLiteral("_embeddedURLs"), QList<std::shared_ptr<QMTextEmbeddedContent>> { unit });
    };
    for (const Raw* raw : { &withoutList, &wrongElement }) {
        const QMResult<QByteArray> data = platform::KeyedArchive::encode(*raw);
        ASSERT_TRUE(data);
        const auto result = platform::KeyedArchive::decode(*data, QMTextEmbeddedContent::secureCodingClasses());
        // Both outcomes are accepted, an error or a null object; what must not come back is a
        // content.
        EXPECT_TRUE(!result || !*result);
    }
}

TEST_F(QMTextEmbeddedContentTest, pasteboard_data_round_trip)
{
    // Plain text is offered for writing but cannot be read back; reading lists only the content's
    // own pasteboard type.
    EXPECT_EQ(QMTextEmbeddedContent::writableTypeIdentifiersForItemProvider(),
        (QStringList { UTTypeUTF8PlainText, QMTextEmbeddedContentPasteboardType }));
    EXPECT_EQ(QMTextEmbeddedContent::readableTypeIdentifiersForItemProvider(),
        QStringList { QMTextEmbeddedContentPasteboardType });

    const auto content
        = QMTextEmbeddedContent::create({ momentPhoto(QStringLiteral("a")), momentPhoto(QStringLiteral("b")) });
    content->setStyle(std::make_shared<QMTextEmbeddedContentStyle>());
    int calls = 0;
    std::optional<QByteArray> data;
    // The callback runs before loadData returns, which is why the count can be checked right
    // afterwards without waiting.
    content->loadData(QMTextEmbeddedContentPasteboardType,
        [&](const std::optional<QByteArray>& bytes, const std::optional<QMError>& error) {
            ++calls;
            data = bytes;
            EXPECT_FALSE(error);
        });
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(data);

    // The bytes are accepted under the general data type too, although it is not in the list of
    // readable types.
    const auto pasted = QMTextEmbeddedContent::objectWithItemProviderData(*data, UTTypeData);
    ASSERT_TRUE(pasted) << pasted.error().description().toStdString();
    EXPECT_TRUE((*pasted)->momentsAreEqual(content.get()));
    // Pasting makes a new group with its own identifier, so it can be told apart from the group
    // that was copied.
    EXPECT_NE((*pasted)->identifier(), content->identifier());
    EXPECT_FALSE((*pasted)->style());

    // For a type the content does not write, the callback is not called at all, not even with an
    // error. The count stays at 1, so a caller must not wait for an answer.
    content->loadData(QStringLiteral("public.png"), [&](const auto&, const auto&) { ++calls; });
    content->loadData(UTTypeData, [&](const auto&, const auto&) { ++calls; });
    EXPECT_EQ(calls, 1);

    const auto garbage
        = QMTextEmbeddedContent::objectWithItemProviderData(QByteArray("\x01\x02not an archive", 16), UTTypeData);
    ASSERT_FALSE(garbage);
    EXPECT_TRUE(garbage.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
        << garbage.error().description().toStdString();
}

// The plain text form is the URL of a file: the photo's own file if it has its data, otherwise the
// thumbnail's. Only the first element of the content is considered.
TEST_F(QMTextEmbeddedContentTest, plain_text_form_is_the_file_of_the_first_attachment)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto stack = std::make_shared<QMTestStoreStack>(folder.filePath(QStringLiteral("Quillmark.sqlite")));
    // loadData takes no context and finds photos through the shared stack, so the test puts its
    // own there and keeps the previous one to restore at the end.
    std::shared_ptr<QMStoreStack> saved = QMStoreStack::exchangeShared(stack);
    platform::ManagedObjectContext& context = stack->mainContext();

    const QString photoDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString thumbnailDigest = QStringLiteral("fedcba9876543210fedcba9876543210");
    // Makes a photo record with just the flag, digest and thumbnail a case needs. No image bytes
    // are written, so the expected URLs come from the records and not from files on disk.
    const auto photo = [&](const QString& id, bool hasData, bool withThumbnail) {
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context);
        made->setIdentifier(id);
        made->setMd5(photoDigest);
        made->setHasDataValue(hasData);
        if (withThumbnail) {
            QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
            thumbnail->setMd5(thumbnailDigest);
            made->setThumbnail(thumbnail);
        }
        return made;
    };
    // This photo has a thumbnail as well, which lets its case show that the photo's own file is
    // preferred.
    const QUrl dataFile = photo(QStringLiteral("WITHDATA"), true, true)->dataURL();
    const QUrl thumbnailFile = photo(QStringLiteral("THUMBONLY"), false, true)->thumbnail()->dataURL();
    photo(QStringLiteral("NOTHING"), false, false);
    QMTestStore::save(context);
    ASSERT_TRUE(dataFile.isLocalFile());
    ASSERT_TRUE(thumbnailFile.isLocalFile());
    // If the two URLs were equal, the cases could not tell which file was chosen.
    ASSERT_NE(dataFile, thumbnailFile);

    struct Case {
        const char* name;
        QList<QMEmbeddedURLRef> urls;
        // No value means that the callback receives neither bytes nor an error.
        std::optional<QUrl> file;
    };
    const std::vector<Case> cases = {
        { "photo with its data", { momentPhoto(QStringLiteral("WITHDATA")) }, dataFile },
        { "photo without data", { momentPhoto(QStringLiteral("THUMBONLY")) }, thumbnailFile },
        { "first of a group", { momentPhoto(QStringLiteral("THUMBONLY")), momentPhoto(QStringLiteral("WITHDATA")) },
            thumbnailFile },
        { "neither data nor thumbnail", { momentPhoto(QStringLiteral("NOTHING")) }, std::nullopt },
        { "no attachment", { momentPhoto(QStringLiteral("GONE")) }, std::nullopt },
        { "not a moment", { external(QStringLiteral("https://example.com"), QMEmbeddedURLTypePreview) }, std::nullopt },
        { "empty content", {}, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        std::optional<QByteArray> data;
        std::optional<QMError> error;
        QMTextEmbeddedContent::create(c.urls)->loadData(
            UTTypeUTF8PlainText, [&](const std::optional<QByteArray>& bytes, const std::optional<QMError>& failure) {
                ++calls;
                data = bytes;
                error = failure;
            });
        // Finding no file still counts as an answer: the callback runs exactly once, unlike for a
        // type that is not supported.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(error);
        // Stops the test on a mismatch, because the bytes are dereferenced below when a file is
        // expected.
        ASSERT_EQ(data.has_value(), c.file.has_value());
        if (c.file) {
            // The bytes are the URL as UTF-8 text, not the contents of the file.
            EXPECT_EQ(QUrl(QString::fromUtf8(*data)), *c.file);
        }
    }

    // Without a store open there is nothing to look the file up in.
    QMStoreStack::exchangeShared(nullptr);
    int calls = 0;
    QMTextEmbeddedContent::create({ momentPhoto(QStringLiteral("WITHDATA")) })
        ->loadData(
            UTTypeUTF8PlainText, [&](const std::optional<QByteArray>& bytes, const std::optional<QMError>& failure) {
                ++calls;
                EXPECT_FALSE(bytes);
                EXPECT_FALSE(failure);
            });
    EXPECT_EQ(calls, 1);
    // Hands the previous stack back, so that code running later does not find the shared stack
    // empty.
    QMStoreStack::exchangeShared(std::move(saved));
}

TEST_F(QMTextEmbeddedContentTest, pasted_archives_are_decoded_only_within_bounds)
{
    // Stands for any class outside the allow-list, such as the text
    // attachment of a placeholder, smuggled into the list.
    struct Foreign : platform::Codable {
        // The class name written to the archive, set anew for each of the names tried below.
        QString name;
        QString className() const override { return name; }
        void encode(platform::KeyedArchiver& archiver) const override
        {
            archiver.encode(QStringLiteral("payload"), QStringLiteral("x"));
        }
    };
    // Looks like a content archive by its class name and list key, but the list holds a Foreign
    // object instead of an embedded URL.
    struct Holder : platform::Codable {
        std::shared_ptr<Foreign> member;
        QString className() const override { return QStringLiteral("QMTextEmbeddedContent"); }
        void encode(platform::KeyedArchiver& archiver) const override
        {
            archiver.encodeObjects(QStringLiteral("_embeddedURLs"), QList<std::shared_ptr<Foreign>> { member });
        }
    };
    for (const QString& foreignClass : { QStringLiteral("QMEmbeddedContentTextAttachment"),
             QStringLiteral("NSTextAttachment"), QStringLiteral("QMTextLineStyle") }) {
        SCOPED_TRACE(foreignClass.toStdString());
        Holder holder;
        holder.member = std::make_shared<Foreign>();
        holder.member->name = foreignClass;
        const QMResult<QByteArray> data = platform::KeyedArchive::encode(holder);
        // Writing such an archive works, so the refusal below comes from reading it.
        ASSERT_TRUE(data) << data.error().description().toStdString();
        const auto pasted = QMTextEmbeddedContent::objectWithItemProviderData(*data, UTTypeData);
        // Here an error is required, whereas the earlier test of malformed lists also accepts a
        // null object.
        ASSERT_FALSE(pasted);
        EXPECT_TRUE(pasted.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
            << pasted.error().description().toStdString();
    }

    // An archive past the size bound is refused before it is read, though
    // it is a well-formed content.
    const auto huge = QMTextEmbeddedContent::create({ external(
        QStringLiteral("https://example.com/long"), QMEmbeddedURLTypePreview, QString(2 * 1024 * 1024, u'a')) });
    const QMResult<QByteArray> big = platform::KeyedArchive::encode(*huge);
    ASSERT_TRUE(big);
    // The general decoder reads these bytes without trouble, although the original string has 2 *
    // 1024 * 1024 = 2097152 characters. The refusal that follows is thus due to a limit in the
    // pasteboard path and not to a damaged archive.
    ASSERT_TRUE(platform::KeyedArchive::decodeObjectOfClass<QMTextEmbeddedContent>(
        *big, QMTextEmbeddedContent::secureCodingClasses()));
    const auto refused = QMTextEmbeddedContent::objectWithItemProviderData(*big, UTTypeData);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError));

    // A group of a few hundred photos is well inside the bounds.
    QList<QMEmbeddedURLRef> many;
    // Identifiers run from P0 to P299, so the comparison at the end would notice a lost or
    // reordered photo.
    for (int i = 0; i < 300; ++i)
        many.append(momentPhoto(QStringLiteral("P%1").arg(i)));
    const auto group = QMTextEmbeddedContent::create(many);
    const QMResult<QByteArray> groupData = platform::KeyedArchive::encode(*group);
    ASSERT_TRUE(groupData);
    const auto pastedGroup = QMTextEmbeddedContent::objectWithItemProviderData(*groupData, UTTypeData);
    ASSERT_TRUE(pastedGroup) << pastedGroup.error().description().toStdString();
    EXPECT_TRUE((*pastedGroup)->momentsAreEqual(group.get()));
}

// An attachment is invalid when the given context has no record for its identifier. KEPT is
// inserted and GONE never is.
TEST_F(QMTextEmbeddedContentTest, invalid_attachments_are_removed_in_place)
{
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    QMPhoto* kept = QMPhoto::insertInManagedObjectContext(&context);
    kept->setIdentifier(QStringLiteral("KEPT"));
    QMTestStore::save(context);

    const auto group = QMTextEmbeddedContent::create(
        { momentPhoto(QStringLiteral("GONE")), momentPhoto(QStringLiteral("KEPT")) }, QStringLiteral("G"));
    // Works on the content itself even though it is not the mutable class. The group keeps its
    // identifier, so references by identifier still hold.
    group->removeInvalidAttachments(context);
    EXPECT_EQ(editortest::embeddedIdentifiers(*group), QStringList { QStringLiteral("KEPT") });
    EXPECT_EQ(group->identifier(), QStringLiteral("G"));

    // URLs that are not moments have no record in the store, and none of these may be removed for
    // that reason.
    for (const QMEmbeddedURLRef& url : { external(QStringLiteral("https://youtu.be/x"), QMEmbeddedURLTypeExternalVideo),
             external(QStringLiteral("https://example.com"), QMEmbeddedURLTypePreview), rule() }) {
        const auto content = QMTextEmbeddedContent::create({ url });
        content->removeInvalidAttachments(context);
        EXPECT_EQ(content->embeddedURLs(), QList<QMEmbeddedURLRef> { url });
    }

    const int before = errorsContaining(kNonGroupable);
    const auto lonely = QMTextEmbeddedContent::create({ momentPhoto(QStringLiteral("GONE")) });
    lonely->removeInvalidAttachments(context);
    EXPECT_TRUE(lonely->embeddedURLs().isEmpty());
    // Losing its only photo leaves the content empty and logs two lines here, while
    // removeEmbeddedURLs in the earlier test logs one for the same result.
    EXPECT_EQ(errorsContaining(kNonGroupable) - before, 2);
}
