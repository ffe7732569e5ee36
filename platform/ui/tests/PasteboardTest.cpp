// Pasteboards: other programs' items per file or link, our items read back as written, first
// value wins, images as PNG, the clipboard, and limited file urls.
#include "platform/ui/Pasteboard.h"

#include "platform/testsupport/TestHome.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// Checks how pasteboard items turn into Qt mime data and back, over bare QMimeData, a drag, the
// clipboard and files on disk. An item holds values by type, in order. mimeDataForItems folds a
// list of items into one QMimeData; itemsFromMimeData restores that list as it was written, or,
// for data made by other programs, gives one item per url and one for the rest. The general
// pasteboard is shared, so the tests that use it clear it before they write.
const QString archivedTextType = QStringLiteral("com.quillmarkapp.archived-attributed-string");
const QString momentType = QStringLiteral("com.fernwright.quillmark.moment.url");

// Bytes that are no valid archive of anything: they must pass untouched.
QByteArray archiveBytes()
{
    // The length is given because the data holds a zero byte; built from the pointer alone, the
    // array would end after the first 8 bytes.
    return QByteArray("bplist00\x00\xff\x10not really an archive", 30);
}

} // namespace

TEST(Pasteboard, one_item_per_listed_file_or_link_and_one_for_the_rest)
{
    // Filled through Qt's own setters, as another program's data would arrive, with nothing from
    // mimeDataForItems in it.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")), QUrl(QStringLiteral("https://example.org/x")),
        QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf")) });
    data.setText(QStringLiteral("three things"));
    data.setHtml(QStringLiteral("<b>three</b>"));
    // A type without a standard mime name travels behind the prefix "application/x-"; the item
    // read back carries the bare type again.
    data.setData(QStringLiteral("application/x-") + archivedTextType, archiveBytes());

    const QList<PasteboardItem> items = Pasteboard::itemsFromMimeData(data);
    // Three urls give three items, in the order listed, and the text, HTML and archive share the
    // fourth.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0).types(), QStringList { TypeIdentifier::FileURL });
    EXPECT_EQ(items.at(0).fileURL(), QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")));
    EXPECT_EQ(items.at(1).types(), QStringList { TypeIdentifier::URL });
    EXPECT_EQ(items.at(1).stringForType(TypeIdentifier::URL), QStringLiteral("https://example.org/x"));
    // A web link is an URL but not a file, so fileURL has no value here.
    EXPECT_FALSE(items.at(1).fileURL().has_value());
    EXPECT_EQ(items.at(2).fileURL(), QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf")));
    const PasteboardItem& rest = items.at(3);
    EXPECT_EQ(rest.stringForType(TypeIdentifier::UTF8PlainText), QStringLiteral("three things"));
    EXPECT_EQ(rest.stringForType(TypeIdentifier::HTML), QStringLiteral("<b>three</b>"));
    EXPECT_EQ(rest.dataForType(archivedTextType), archiveBytes());
    // The urls already have items of their own and must not be repeated in the rest.
    EXPECT_FALSE(rest.hasType(TypeIdentifier::FileURL));
}

TEST(Pasteboard, items_travel_as_mime_data_and_come_back_the_same)
{
    PasteboardItem media;
    media.setString(QStringLiteral("quillmark://moment/123"), momentType);
    PasteboardItem text;
    text.setData(archiveBytes(), archivedTextType);
    text.setString(QStringLiteral("plain"), TypeIdentifier::UTF8PlainText);
    text.setData(QByteArray("{\\rtf1 x}"), TypeIdentifier::RTF);
    const QList<PasteboardItem> written
        = { PasteboardItem::forURL(QUrl::fromLocalFile(QStringLiteral("/tmp/photo.heic"))), media, text };

    // The caller owns the returned mime data.
    std::unique_ptr<QMimeData> wire(Pasteboard::mimeDataForItems(written));
    EXPECT_TRUE(wire->hasFormat(QStringLiteral("application/x-") + archivedTextType));
    EXPECT_TRUE(wire->hasFormat(QStringLiteral("application/x-") + momentType));
    // Besides the private types, the values are offered under the standard formats, so programs
    // that know nothing of these items can still read text, RTF and files.
    EXPECT_EQ(wire->text(), QStringLiteral("plain"));
    EXPECT_EQ(wire->data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 x}"));
    // The moment link is held under its own type, so it does not join the url list.
    EXPECT_EQ(wire->urls(), QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/tmp/photo.heic")) });

    const QList<PasteboardItem> read = Pasteboard::itemsFromMimeData(*wire);
    // Under the rule for other programs' data this would give 2 items, one for the file and one
    // for the rest. Three shows that the grouping itself travels along.
    ASSERT_EQ(read.size(), 3) << "the items as written";
    EXPECT_EQ(read.at(0).types(), QStringList { TypeIdentifier::FileURL });
    EXPECT_EQ(read.at(0).fileURL(), QUrl::fromLocalFile(QStringLiteral("/tmp/photo.heic")));
    EXPECT_EQ(read.at(1).types(), QStringList { momentType });
    EXPECT_EQ(read.at(1).stringForType(momentType), QStringLiteral("quillmark://moment/123"));
    // Comparing the lists also checks the order of the types.
    EXPECT_EQ(read.at(2).types(), text.types());
    EXPECT_EQ(read.at(2).dataForType(archivedTextType), archiveBytes());
    EXPECT_EQ(read.at(2).stringForType(TypeIdentifier::UTF8PlainText), QStringLiteral("plain"));
}

namespace {

// An item's values, type by type, in their order.
std::vector<std::pair<QString, QByteArray>> valuesOf(const PasteboardItem& item)
{
    std::vector<std::pair<QString, QByteArray>> values;
    for (const QString& type : item.types())
        values.emplace_back(type, item.dataForType(type));
    return values;
}

} // namespace

TEST(Pasteboard, what_is_written_as_items_reads_back_as_the_same_items_on_a_drag_and_the_clipboard)
{
    // A copied photo: its bytes, its moment and its file in one item.
    PasteboardItem photo;
    // The same bytes stand under two types, and both must come back. They are no complete picture,
    // so they survive only when passed on without decoding.
    photo.setData(QByteArray("\xff\xd8\xff\xe0 jpeg bytes"), TypeIdentifier::Image);
    photo.setData(QByteArray("\xff\xd8\xff\xe0 jpeg bytes"), TypeIdentifier::JPEG);
    photo.setData(QUrl::fromLocalFile(QStringLiteral("/tmp/p1.jpg")).toEncoded(), TypeIdentifier::FileURL);
    photo.setString(QStringLiteral("quillmark://moment/ABC"), momentType);
    // A link and a file in one item.
    PasteboardItem linkAndFile;
    linkAndFile.setData(QByteArray("https://example.org/page"), TypeIdentifier::URL);
    linkAndFile.setData(QUrl::fromLocalFile(QStringLiteral("/tmp/page.html")).toEncoded(), TypeIdentifier::FileURL);
    // A link as another writer spells it, not as Qt encodes it.
    PasteboardItem spelledLink;
    // QUrl would encode the space as %20, so this case fails if a link passes through QUrl instead
    // of being kept byte for byte.
    spelledLink.setData(QByteArray("https://example.org/a b"), TypeIdentifier::URL);
    PasteboardItem one;
    one.setString(QStringLiteral("one"), TypeIdentifier::UTF8PlainText);
    PasteboardItem two;
    two.setString(QStringLiteral("two"), TypeIdentifier::UTF8PlainText);
    struct Case {
        const char* name;
        QList<PasteboardItem> written;
    };
    // The list covers items that a flat QMimeData cannot tell apart by itself: several types in
    // one item, equal files that must not merge, and a second text hidden behind the first.
    const Case cases[] = {
        { "one item of bytes, a moment and a file", { photo } },
        { "one item of a link and a file", { linkAndFile } },
        { "three files",
            { PasteboardItem::forURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))),
                PasteboardItem::forURL(QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))),
                PasteboardItem::forURL(QUrl::fromLocalFile(QStringLiteral("/tmp/c.mov"))) } },
        { "a file and a link",
            { PasteboardItem::forURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))),
                PasteboardItem::forURL(QUrl(QStringLiteral("https://example.org/x"))) } },
        { "the same file twice",
            { PasteboardItem::forURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))),
                PasteboardItem::forURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))) } },
        { "two texts, the second behind the first on the wire", { one, two } },
        { "a link spelled unencoded", { spelledLink } },
        { "a photo beside a file",
            { photo, PasteboardItem::forURL(QUrl::fromLocalFile(QStringLiteral("/tmp/d.pdf"))) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> wire(Pasteboard::mimeDataForItems(c.written));
        // The drag reads from the wire, which is declared first and therefore outlives it.
        const Pasteboard drag = Pasteboard::forDrag(wire.get());
        Pasteboard& general = Pasteboard::general();
        // Writing adds to what this pasteboard wrote earlier, so without clearing, the items of
        // the case before would still be there.
        general.clearContents();
        general.writeItems(c.written);
        // The same comparison runs on both ways out, the drag first and then the clipboard.
        for (const QList<PasteboardItem>& read : { drag.items(), general.items() }) {
            // Stops here on a wrong count, because the loop below indexes the written list by the
            // positions of the read one.
            ASSERT_EQ(read.size(), c.written.size());
            for (qsizetype i = 0; i < read.size(); ++i)
                EXPECT_EQ(valuesOf(read.at(i)), valuesOf(c.written.at(i))) << "item " << i;
        }
    }
    // Leaves the shared clipboard without these items for the tests that follow.
    Pasteboard::general().clearContents();
}

TEST(Pasteboard, the_first_value_of_a_type_wins_on_the_wire)
{
    PasteboardItem first;
    first.setString(QStringLiteral("one"), TypeIdentifier::UTF8PlainText);
    PasteboardItem second;
    second.setString(QStringLiteral("two"), TypeIdentifier::UTF8PlainText);
    // QMimeData has a single place for plain text, so of two items with the same type just the
    // first is visible to other programs.
    std::unique_ptr<QMimeData> wire(Pasteboard::mimeDataForItems({ first, second }));
    EXPECT_EQ(wire->text(), QStringLiteral("one"));
}

TEST(Pasteboard, an_image_qt_holds_as_an_object_reads_as_png)
{
    QMimeData data;
    // The sides differ, so swapped dimensions would be noticed.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Qt keeps this as an image object and not as encoded bytes; the PNG has to be made while the
    // items are read.
    data.setImageData(image);
    const QList<PasteboardItem> items = Pasteboard::itemsFromMimeData(data);
    ASSERT_EQ(items.size(), 1);
    QImage decoded;
    // Naming the format makes the load fail if the bytes are in some other encoding.
    ASSERT_TRUE(decoded.loadFromData(items.first().dataForType(TypeIdentifier::PNG), "PNG"));
    EXPECT_EQ(decoded.size(), QSize(4, 3));
}

TEST(Pasteboard, the_general_pasteboard_writes_through_the_clipboard_and_sees_others_writes)
{
    Pasteboard& general = Pasteboard::general();
    // clearContents returns the change count, which serves as the mark that later writes must
    // pass.
    const int before = general.clearContents();
    PasteboardItem item;
    item.setData(archiveBytes(), archivedTextType);
    general.writeItems({ item });
    // A write that follows our own adds to the contents: the types below list the archive first
    // and then the text.
    general.setString(QStringLiteral("copied text"), TypeIdentifier::UTF8PlainText);
    EXPECT_GT(general.changeCount(), before);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied text"));
    EXPECT_EQ(general.dataForType(archivedTextType), archiveBytes());
    EXPECT_EQ(general.types(), (QStringList { archivedTextType, TypeIdentifier::UTF8PlainText }));

    // Another writer replaces the contents; our next write starts afresh.
    const int seen = general.changeCount();
    // Going straight to QClipboard stands for another program. The count must rise although no
    // method of the pasteboard did the writing.
    QApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_GT(general.changeCount(), seen);
    EXPECT_EQ(general.stringForType(TypeIdentifier::UTF8PlainText), QStringLiteral("from elsewhere"));
    EXPECT_TRUE(general.dataForType(archivedTextType).isEmpty());
    // This write could bring back the archive if the items written before the foreign text were
    // still remembered.
    general.setString(QStringLiteral("ours again"), TypeIdentifier::UTF8PlainText);
    EXPECT_TRUE(general.dataForType(archivedTextType).isEmpty()) << "the old items stay gone";
}

TEST(Pasteboard, file_urls_can_be_limited_to_contents_of_some_types)
{
    const QDir dir(testsupport::makeScratchDirectory(QStringLiteral("pasteboard")));
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picture = dir.filePath(QStringLiteral("picture")); // typed by its contents
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("words");
    // Closing flushes the buffered words, so the file has its contents by the time its type is
    // looked up.
    file.close();

    Pasteboard pasteboard;
    // The third url names a file that is never created, in spite of its .png ending.
    pasteboard.writeItems(
        { PasteboardItem::forURL(QUrl::fromLocalFile(picture)), PasteboardItem::forURL(QUrl::fromLocalFile(notes)),
            PasteboardItem::forURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png")))) });
    // Without a filter the urls come back as written, the missing file included.
    EXPECT_EQ(pasteboard.fileURLs().size(), 3);
    // The picture passes without a suffix, since its contents are PNG and PNG counts as an image.
    // The missing file is dropped although its name looks like one.
    EXPECT_EQ(pasteboard.fileURLs({ TypeIdentifier::Image, TypeIdentifier::Movie }),
        QList<QUrl> { QUrl::fromLocalFile(picture) });
    EXPECT_EQ(pasteboard.fileURLs({ TypeIdentifier::Text }), QList<QUrl> { QUrl::fromLocalFile(notes) });
}
