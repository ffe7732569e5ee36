#include "Quillmark/PrintOrders/QMXBookPrintFiles.h"

#include "QMCore/Books/QMBook.h"
#include "QMCore/Books/QMBookCoverPDF.h"
#include "QMCore/PDFContext/QMPDFContext.h"

#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Digests.h"
#include "platform/pdf/PdfDocument.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <memory>

namespace {

std::optional<QString> printFileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    platform::DigestBuilder builder(platform::DigestAlgorithm::md5);
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            return std::nullopt;
        builder.add(piece);
    }
    return QString::fromLatin1(builder.result().toHex());
}

} // namespace

QString QMXBookPrintFiles::defaultFolderForBook(const QMBook& book)
{
    const QMResult<QString> root = platform::Container::root();
    return root ? QDir(*root).filePath(QStringLiteral("PrintFiles/") + const_cast<QMBook&>(book).uuid()) : QString();
}

void QMXBookPrintFiles::make(QMBook& book, const QString& folder, Completion completion)
{
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        completion(QStringLiteral("The folder for the book's print files cannot be made."));
        return;
    }
    const QString bodyPath = QDir(folder).filePath(QStringLiteral("body.pdf"));
    const QString coverPath = QDir(folder).filePath(QStringLiteral("cover.pdf"));
    const std::shared_ptr<QMPDFContext> context = QMPDFContext::forBook(book, bodyPath);
    QMBook* target = &book;
    context->appendBook(book, [context, target, bodyPath, coverPath, completion](const std::optional<QMPDFContextError>& error) {
        const auto fail = [&](const QString& why) {
            QFile::remove(bodyPath);
            QFile::remove(coverPath);
            completion(why);
        };
        if (error) {
            fail(error->description());
            return;
        }
        if (const QMPDFStatus closed = context->close(); !closed) {
            fail(closed.error().description());
            return;
        }
        const QMResult<std::shared_ptr<platform::PdfDocument>> body = platform::PdfDocument::openFile(bodyPath);
        const std::optional<QString> bodyDigest = printFileDigest(bodyPath);
        if (!body || !bodyDigest || (*body)->pageCount() <= 0) {
            fail(QStringLiteral("The book's pages could not be written."));
            return;
        }
        target->setPageCountValue((*body)->pageCount());
        target->setContentsFilePath(bodyPath);
        target->setBodyMD5(*bodyDigest);
        target->setContentsFileAvailableValue(true);
        target->setContentsFileUploadedValue(false);
        const QMResult<QString> cover = writeFullCoverPDFForBook(*target, coverPath);
        if (!cover) {
            target->setContentsFileAvailableValue(false);
            target->setContentsFilePath(QString());
            target->setBodyMD5(QString());
            fail(cover.error().localizedDescription());
            return;
        }
        completion(std::nullopt);
    });
}
