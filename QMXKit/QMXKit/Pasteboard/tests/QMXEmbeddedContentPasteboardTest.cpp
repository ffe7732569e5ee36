// One embedded content on a pasteboard: which selections stand for a content
// alone, the forms written for it, and reading them back, garbled or foreign
// archives refused.

#include "QMXKit/Pasteboard/QMXEmbeddedContentPasteboard.h"

#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the embedded content helpers in three steps: recognising a selection that consists of one
// content alone, writing that content to an item and reading it back through a drag, and refusing
// archives that do not hold one. The two builders here make the contents and the texts around
// them. Contents are compared by their moments, since a content that was read back has an
// identifier of its own.
std::shared_ptr<QMTextEmbeddedContent> photoContent(const QString& id)
{
    return QMTextEmbeddedContent::create(
        { QMEmbeddedURL::createWithMomentURL(QUrl(QStringLiteral("quillmark-moment://") + id)) });
}

// A null content leaves only the two strings joined, which is how the cases without any real
// content are built.
platform::MutableAttributedString textWith(
    const QString& before, const std::shared_ptr<QMTextEmbeddedContent>& content, const QString& after)
{
    platform::MutableAttributedString text;
    text.append(before);
    if (content)
        text.append(content->embeddableAttributedText());
    text.append(after);
    return text;
}

} // namespace

TEST(QMXEmbeddedContentPasteboard, only_a_content_on_its_own_stands_for_it)
{
    const auto content = photoContent(QStringLiteral("P1"));
    struct Case {
        const char* name;
        platform::MutableAttributedString text;
        bool sole;
    };
    // Line feeds around the content are tolerated in any number shown here, but a single space or
    // word makes the selection more than the content. The bare U+FFFC case shows that the
    // placeholder character alone is not enough: without a content attached to it there is nothing
    // to find.
    const std::vector<Case> cases = {
        { "the placeholder with its line feeds", textWith({}, content, {}), true },
        { "extra line feeds around it", textWith(QStringLiteral("\n\n"), content, QStringLiteral("\n")), true },
        { "words before it", textWith(QStringLiteral("Harbour"), content, {}), false },
        { "a space after it", textWith({}, content, QStringLiteral(" ")), false },
        { "two contents",
            [&] {
                platform::MutableAttributedString both = textWith({}, content, {});
                both.append(photoContent(QStringLiteral("P2"))->embeddableAttributedText());
                return both;
            }(),
            false },
        { "a bare placeholder character", textWith(QString(QChar(0xFFFC)), nullptr, {}), false },
        { "empty", textWith({}, nullptr, {}), false },
    };
    for (const Case& c : cases) {
        const auto found = QMXEmbeddedContentPasteboard::soleEmbeddedContent(c.text);
        EXPECT_EQ(found != nullptr, c.sole) << c.name;
        // The moments are compared only when something was found; the line above has already
        // failed the case if that was wrong.
        if (found) {
            EXPECT_TRUE(found->momentsAreEqual(content.get())) << c.name;
        }
    }
}

TEST(QMXEmbeddedContentPasteboard, the_written_archive_reads_back_over_the_wire_as_a_new_content)
{
    const auto content = photoContent(QStringLiteral("P1"));
    platform::PasteboardItem item;
    item.setString(QStringLiteral("kept when the content has no file"), UTTypeUTF8PlainText);
    // No store is open here: the plain-text form has no file to give.
    QMXEmbeddedContentPasteboard::writeForms(*content, item);
    EXPECT_EQ(item.stringForType(UTTypeUTF8PlainText), QStringLiteral("kept when the content has no file"));
    ASSERT_TRUE(item.hasType(QMTextEmbeddedContentPasteboardType));

    // The item goes through QMimeData and back, as in a drag, so the test covers the MIME format
    // name and the bytes as they travel, not just the item in memory.
    std::unique_ptr<QMimeData> wire(platform::Pasteboard::mimeDataForItems({ item }));
    EXPECT_TRUE(wire->hasFormat(QStringLiteral("application/x-com.fernwright.quillmark.embedded-content")));
    const platform::Pasteboard dropped = platform::Pasteboard::forDrag(wire.get());
    ASSERT_TRUE(QMXEmbeddedContentPasteboard::hasEmbeddedContent(dropped));
    const auto read = QMXEmbeddedContentPasteboard::readEmbeddedContent(dropped);
    ASSERT_TRUE(read) << read.error().description().toStdString();
    EXPECT_TRUE((*read)->momentsAreEqual(content.get()));
    // Reading makes a new content: the moments match, but the identifier must differ from the one
    // that was written.
    EXPECT_NE((*read)->identifier(), content->identifier());
}

TEST(QMXEmbeddedContentPasteboard, garbled_or_foreign_archives_are_refused)
{
    // Encodes without error under a class name the reader does not accept, so the refusal below
    // comes from what the archive holds and not from broken bytes.
    struct Foreign : platform::Codable {
        QString className() const override { return QStringLiteral("QMEmbeddedContentTextAttachment"); }
        void encode(platform::KeyedArchiver& archiver) const override
        {
            archiver.encode(QStringLiteral("payload"), QStringLiteral("x"));
        }
    };
    const QMResult<QByteArray> foreign = platform::KeyedArchive::encode(Foreign());
    ASSERT_TRUE(foreign);
    // The length of the random bytes is given outright: 2 leading bytes, 14 characters of text and
    // the closing 0xFF make 17.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        { "random bytes", QByteArray("\x01\x02not an archive\xff", 17) },
        { "empty", QByteArray() },
        { "a class outside the allow-list", *foreign },
    };
    for (const auto& c : cases) {
        platform::Pasteboard pasteboard;
        pasteboard.setData(c.data, QMTextEmbeddedContentPasteboardType);
        // Presence goes by the type alone, so even empty or garbled data counts as present here.
        // Only the read that follows can refuse it, and callers must handle its error after a
        // positive answer.
        ASSERT_TRUE(QMXEmbeddedContentPasteboard::hasEmbeddedContent(pasteboard)) << c.name;
        const auto read = QMXEmbeddedContentPasteboard::readEmbeddedContent(pasteboard);
        ASSERT_FALSE(read) << c.name;
        // Either error will do: the bytes may fail as an archive, or the archive may open without
        // the expected value in it.
        EXPECT_TRUE(read.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError)
            || read.error().is(QMCocoaErrorDomain, QMCoderValueNotFoundError))
            << c.name << ": " << read.error().description().toStdString();
    }

    platform::Pasteboard plain;
    // Text that looks like a file URL is still plain text. Without the embedded content type the
    // presence check says no, and reading fails as well.
    plain.setString(QStringLiteral("file:///tmp/x.jpeg"), UTTypeUTF8PlainText);
    EXPECT_FALSE(QMXEmbeddedContentPasteboard::hasEmbeddedContent(plain));
    EXPECT_FALSE(QMXEmbeddedContentPasteboard::readEmbeddedContent(plain));
}
