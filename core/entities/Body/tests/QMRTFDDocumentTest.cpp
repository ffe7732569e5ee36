// RTFD documents, flat and as packages: their text and attachments, and
// what is refused.

#include "core/entities/Body/QMRTFDDocument.h"
#include "core/entities/Body/tests/RTFDFixtures.h"

#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The file is closed when the QFile goes out of scope, so the bytes are written out before the
// caller reads them. A failed ASSERT_TRUE leaves only this helper: the calling test is marked as
// failed but carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(QMRTFDDocument, flat_document_gives_its_text_and_the_named_files_in_text_order)
{
    // The arguments are the text before the attachments, their names in order, and the text after
    // them. b.png is named first on purpose, since the container below stores a.jpg first.
    const QByteArray text = rtfdfixtures::packageText("Look: ", { "b.png", "a.jpg" }, "done");
    // The text file sits in the middle, so it has to be found by name and not by position. No
    // attachment in the text names unused.gif, so it must not turn up in the result.
    const QByteArray flat = rtfdfixtures::flatRTFD(
        { { "a.jpg", "JPEG BYTES" }, { "TXT.rtf", text }, { "b.png", "PNG" }, { "unused.gif", "GIF" } });
    const QMResult<QMRTFDDocument> document = QMRTFDDocument::fromFlatData(flat);
    ASSERT_TRUE(document) << document.error().localizedDescription().toStdString();
    EXPECT_EQ(document->text, QStringLiteral("Look: done"));
    ASSERT_EQ(document->attachments.size(), 2);
    EXPECT_EQ(document->attachments[0].fileName, QStringLiteral("b.png"));
    EXPECT_EQ(document->attachments[0].data, QByteArrayLiteral("PNG"));
    // "Look: " is six characters long, and the attachment leaves no character of its own in the
    // text.
    EXPECT_EQ(document->attachments[0].location, 6);
    EXPECT_EQ(document->attachments[1].fileName, QStringLiteral("a.jpg"));
    EXPECT_EQ(document->attachments[1].data, QByteArrayLiteral("JPEG BYTES"));
    // Files of a flat document come as bytes without a path. A package works the other way round,
    // with a path and no bytes.
    EXPECT_TRUE(document->attachments[1].path.isEmpty());
}

TEST(QMRTFDDocument, names_that_leave_the_package_or_name_nothing_are_left_out)
{
    const QByteArray text
        = rtfdfixtures::packageText("x", { "../../etc/passwd", "sub/a.jpg", "..", "missing.png", "ok.png" }, "");
    // The container really holds entries for the odd names, so those are left out because of the
    // name itself. Only missing.png is left out for want of an entry.
    const QByteArray flat = rtfdfixtures::flatRTFD({ { "TXT.rtf", text }, { "../../etc/passwd", "SECRET" },
        { "sub/a.jpg", "J" }, { "..", "D" }, { "ok.png", "PNG" } });
    const QMResult<QMRTFDDocument> document = QMRTFDDocument::fromFlatData(flat);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->attachments.size(), 1);
    EXPECT_EQ(document->attachments[0].fileName, QStringLiteral("ok.png"));
}

TEST(QMRTFDDocument, malformed_flat_data_is_refused)
{
    const QByteArray good = rtfdfixtures::flatRTFD({ { "TXT.rtf", "{\\rtf1 hi}" } });
    // The unshortened document has to be accepted first; only then does refusing its cut version
    // show that the cut is the reason.
    ASSERT_TRUE(QMRTFDDocument::fromFlatData(good));
    struct Case {
        const char* name;
        QByteArray bytes;
        int code;
    };
    // A broken container gives NotRTFD; a sound one without a readable TXT.rtf gives NoText. In
    // "length past the end", 7 is the length of the name, and the content length 0xfffffff0 stands
    // before just 8 bytes. Read as a signed 32-bit number it would be -16 and slip under a plain
    // upper bound.
    const Case cases[] = {
        { "no magic", "{\\rtf1 hi}", QMRTFDDocumentErrorNotRTFD },
        { "header cut", QByteArrayLiteral("rtfd\0\0"), QMRTFDDocumentErrorNotRTFD },
        { "count larger than the data",
            QByteArrayLiteral("rtfd") + rtfdfixtures::word(0) + rtfdfixtures::word(0x7fffffff),
            QMRTFDDocumentErrorNotRTFD },
        { "content cut short", good.left(good.size() - 3), QMRTFDDocumentErrorNotRTFD },
        { "length past the end",
            QByteArrayLiteral("rtfd") + rtfdfixtures::word(0) + rtfdfixtures::word(1) + rtfdfixtures::word(7)
                + "TXT.rtf" + rtfdfixtures::word(0xfffffff0) + "{\\rtf1 }",
            QMRTFDDocumentErrorNotRTFD },
        { "no text file", rtfdfixtures::flatRTFD({ { "a.jpg", "J" } }), QMRTFDDocumentErrorNoText },
        { "text file no rtf", rtfdfixtures::flatRTFD({ { "TXT.rtf", "plain" } }), QMRTFDDocumentErrorNoText },
    };
    for (const Case& c : cases) {
        const QMResult<QMRTFDDocument> document = QMRTFDDocument::fromFlatData(c.bytes);
        ASSERT_FALSE(document) << c.name;
        EXPECT_EQ(document.error().code(), c.code) << c.name;
    }
}

TEST(QMRTFDDocument, package_folder_gives_paths_inside_it_and_follows_no_link_out)
{
    const QDir scratch(testsupport::makeScratchDirectory(QStringLiteral("rtfd-package")));
    ASSERT_TRUE(scratch.mkpath(QStringLiteral("Notes.rtfd")));
    // The package is a subfolder of the scratch folder, which leaves room for a file beside it
    // that the link can point to.
    const QDir package(scratch.filePath(QStringLiteral("Notes.rtfd")));
    writeFile(scratch.filePath(QStringLiteral("outside.png")), "OUT");
    writeFile(package.filePath(QStringLiteral("photo.png")), "PNG");
    // The link has an ordinary name inside the package, so checking names is not enough to catch
    // it; its target has to be resolved.
    ASSERT_TRUE(
        QFile::link(scratch.filePath(QStringLiteral("outside.png")), package.filePath(QStringLiteral("link.png"))));
    // Of the three names only photo.png counts: link.png leads out of the package and gone.png
    // does not exist.
    writeFile(package.filePath(QStringLiteral("TXT.rtf")),
        rtfdfixtures::packageText("Day ", { "photo.png", "link.png", "gone.png" }, "end"));

    const QMResult<QMRTFDDocument> document = QMRTFDDocument::fromPackage(package.absolutePath());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->text, QStringLiteral("Day end"));
    ASSERT_EQ(document->attachments.size(), 1);
    EXPECT_EQ(document->attachments[0].path, package.filePath(QStringLiteral("photo.png")));
    EXPECT_TRUE(document->attachments[0].data.isEmpty());

    // A folder that does not exist gives an error, not an empty document.
    EXPECT_FALSE(QMRTFDDocument::fromPackage(scratch.filePath(QStringLiteral("missing.rtfd"))));
}
