// A book's two print files in a folder of its own: "body.pdf" and then the wrap-around "cover.pdf".
#include "Quillmark/PrintOrders/QMXBookPrintFiles.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookCoverPDF.h"
#include "core/services/PDFContext/QMPDFContext.h"

#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Digests.h"
#include "platform/pdf/PdfDocument.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// Renders a book's body PDF, records its path, digest and page count on the book, then writes the
// cover and reports through the completion. The body has to come first, because the cover is made
// from a book that already carries its page count. The rendering context is captured by its own
// callback and so lives until that has run. A step that fails there removes both files before
// reporting. This digest helper reads pieces of 1 MiB, so a large body is never held whole in
// memory, and gives nothing when the file cannot be read.
std::optional<QString> printFileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    platform::DigestBuilder builder(platform::DigestAlgorithm::md5);
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20);
        // An empty piece alone is no failure; together with a file error it means the digest would
        // cover only part of the file.
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            return std::nullopt;
        builder.add(piece);
    }
    return QString::fromLatin1(builder.result().toHex());
}

// Whether the renderer only dropped what did not fit under its page limit:
// every failure is a dropped item. An item that could not be drawn, or a
// page needed beyond the limit, is a real failure.
bool onlyCutAtPageLimit(const QMPDFContextError& error)
{
    if (error.kind() == QMPDFContextError::Kind::limitsReached)
        return true;
    // all_of() is true for an empty list, so a combined error that names no failures is turned
    // down here first.
    if (error.kind() != QMPDFContextError::Kind::multipleErrors || error.errors().isEmpty())
        return false;
    return std::all_of(error.errors().cbegin(), error.errors().cend(),
        [](const QMPDFContextError& each) { return each.kind() == QMPDFContextError::Kind::limitsReached; });
}

} // namespace

// Gives an empty string when the container has no root, which make() then reports as a folder that
// cannot be made.
QString QMXBookPrintFiles::defaultFolderForBook(const QMBook& book)
{
    const QMResult<QString> root = platform::Container::root();
    return root ? QDir(*root).filePath(QStringLiteral("PrintFiles/") + const_cast<QMBook&>(book).uuid()) : QString();
}

void QMXBookPrintFiles::make(
    QMBook& book, const QString& folder, std::optional<qint64> maxPageCount, Completion completion)
{
    // This failure is reported before make() returns, so a caller must be ready for the completion
    // to run at once.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        completion({ QStringLiteral("The folder for the book's print files cannot be made."), std::nullopt });
        return;
    }
    const QString bodyPath = QDir(folder).filePath(QStringLiteral("body.pdf"));
    const QString coverPath = QDir(folder).filePath(QStringLiteral("cover.pdf"));
    const std::shared_ptr<QMPDFContext> context = QMPDFContext::forBook(book, bodyPath, maxPageCount);
    // A plain pointer: the book must outlive the rendering.
    QMBook* target = &book;
    context->appendBook(
        book, [context, target, bodyPath, coverPath, completion](const std::optional<QMPDFContextError>& error) {
            const auto fail = [&](const QString& why) {
                QFile::remove(bodyPath);
                QFile::remove(coverPath);
                completion({ why, std::nullopt });
            };
            std::optional<qint64> cutAt;
            if (error && onlyCutAtPageLimit(*error)) {
                // The largest page count the book may reach.
                cutAt = context->limits().hardMaxPage.value_or(0) + 1;
            } else if (error) {
                fail(error->description());
                return;
            }
            // Closed before the file is opened and digested below, so that both see the finished
            // body.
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
            // Counted from the file just written and set before the cover call, which works from
            // this book.
            target->setPageCountValue((*body)->pageCount());
            target->setContentsFilePath(bodyPath);
            target->setBodyMD5(*bodyDigest);
            target->setContentsFileAvailableValue(true);
            target->setContentsFileUploadedValue(false);
            const QMResult<QString> cover = writeFullCoverPDFForBook(*target, coverPath);
            if (!cover) {
                // Takes back the availability, path and digest set above, since fail() removes the
                // file they describe.
                target->setContentsFileAvailableValue(false);
                target->setContentsFilePath(QString());
                target->setBodyMD5(QString());
                fail(cover.error().localizedDescription());
                return;
            }
            completion({ std::nullopt, cutAt });
        });
}
