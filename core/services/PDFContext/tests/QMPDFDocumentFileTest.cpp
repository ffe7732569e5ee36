// A PDF drawn over an earlier file replaces it only when it is complete.

#include "core/services/PDFContext/QMPDFDocument.h"

#include "platform/testsupport/FilePermissions.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A file that cannot be opened gives an empty array, which matches neither the earlier content nor
// a PDF header, so the checks below fail instead of passing by accident.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(QMPDFDocumentFile, a_document_replaces_the_earlier_file_only_when_it_closes)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("pdf-replace"));
    const QString path = QDir(folder).filePath(QStringLiteral("Journal.pdf"));
    const QByteArray earlier = QByteArray("%PDF-1.4 an earlier, complete export\n").repeated(200);
    {
        // The inner scope closes the file, so its bytes are on disk before the document is opened
        // over it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlier), earlier.size());
        // Owner read and write plus group read is 0640, the mode that the last check expects the
        // replacing file to have.
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }

    std::unique_ptr<QMPDFDocument> document = QMPDFDocument::open(QMPDFDataConsumer::toFile(path));
    ASSERT_TRUE(document);
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(document->beginPage(QSizeF(300, 400)));
        document->painter().fillRect(QRectF(20, 20, 40 + 20 * page, 40), Qt::black);
    }
    // Drawing goes into a file of its own beside the earlier one.
    const QStringList whileDrawing = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Hidden files are listed too, so the file being drawn counts even under a dot name.
    EXPECT_EQ(whileDrawing.size(), 2) << whileDrawing.join(u' ').toStdString();
    EXPECT_TRUE(bytesOf(path) == earlier) << "the earlier file was written over before the document was complete";

    ASSERT_TRUE(document->close());
    const QByteArray written = bytesOf(path);
    EXPECT_TRUE(written.startsWith("%PDF-")) << written.left(20).constData();
    EXPECT_FALSE(written == earlier);
    // The end marker shows that the file was written through to its end; trimmed() allows for a
    // line break after it.
    EXPECT_TRUE(written.trimmed().endsWith("%%EOF"));
    // The drawing file must be gone after close(), leaving the final name alone.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("Journal.pdf") });
    EXPECT_EQ(testsupport::filePermissions(path), mode_t(0640));
}
