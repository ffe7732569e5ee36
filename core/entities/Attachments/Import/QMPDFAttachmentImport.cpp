// PDF documents: import from bytes and files, the first-page thumbnail, the
// size limit, lookups and what a PDF offers on the pasteboard.

#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/QMDigestNamedFiles.h"

#include "core/entities/Attachments/Import/QMAttachmentImportTracking.h"
#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMJSONProp.h"

#include "platform/pdf/PdfDocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// A rendered first page together with its pixel size. The size is that of the page image, not of
// the box it was asked to fit, so it keeps the page's proportions.
struct PDFFirstPageThumbnail {
    QByteArray jpeg;
    QSize size;
};

// Gives nothing as soon as one step fails: a URL that is not a local file, a document that does
// not open, a page that does not render, or an image that does not encode. Both finishImport() and
// firstPageThumbnailData() treat that as "no thumbnail", not as an error.
std::optional<PDFFirstPageThumbnail> renderPDFFirstPageThumbnail(const QUrl& url, QSize size)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const auto document = platform::PdfDocument::openFile(url.toLocalFile());
    if (!document)
        return std::nullopt;
    const QImage page = (*document)->renderPageFitting(0, size);
    if (page.isNull())
        return std::nullopt;
    PDFFirstPageThumbnail thumbnail;
    QBuffer buffer(&thumbnail.jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "JPEG", 90) || thumbnail.jpeg.isEmpty())
        return std::nullopt;
    thumbnail.size = page.size();
    return thumbnail;
}

QMError pdfNoStorageLocationError()
{
    return QMError::withDescription(
        QMCocoaErrorDomain, QMFileWriteUnknownError, QStringLiteral("The PDF attachment has no storage location."));
}

// Tells a missing file from one that exists but cannot be used. A URL that is not local reaches
// this as a QFile without a name and so counts as missing, while a directory exists and gets the
// general read error.
QMError pdfSourceOpenError(const QFile& file)
{
    const QMCocoaErrorCode code = file.exists() ? QMFileReadUnknownError : QMFileReadNoSuchFileError;
    QMError error = QMError::withDescription(QMCocoaErrorDomain, code, file.errorString());
    error.userInfo().insert(QMFilePathErrorKey, file.fileName());
    return error;
}

// Compares cleaned path text without touching the disk: "/a/x/../b.pdf" equals "/a/b.pdf", but a
// symbolic link and its target count as different files.
bool isSamePDFSourceFile(const QUrl& first, const QUrl& second)
{
    return first.isLocalFile() && second.isLocalFile()
        && QDir::cleanPath(first.toLocalFile()) == QDir::cleanPath(second.toLocalFile());
}

} // namespace

QMJSONProps QMPDFAttachment::jsonProps() const
{
    QMJSONProps props = QMAttachment::jsonProps();
    props.insert(QMPDFAttachmentAttributes::pdfName(), QMJSONPropClass<QMJSONPropStr>());
    return props;
}

QMStatus QMPDFAttachment::importPDFAttachmentData(const QByteArray& bytes)
{
    // The digest has to be set before dataURL() is asked, because the destination is a file named
    // by digest.
    setMd5(qm_MD5(bytes));
    setType(QStringLiteral("pdf"));
    const QUrl url = dataURL();
    // Through a temporary file: the digest file may be shared with other
    // attachments, and a reader must never see it half written.
    const QMStatus written = url.isEmpty() ? QMStatus(pdfNoStorageLocationError()) : QMWriteDigestNamedFile(url, bytes);
    if (!written) {
        QMLogError("Error writing data to data url for PDFAttachment: %@", written.error().localizedDescription());
        return written;
    }
    finishImport();
    return {};
}

// Runs to the end before returning and calls a given completion exactly once, with an error or
// with nothing on success. The digest is taken from the source first, since it decides where the
// copy goes.
void QMPDFAttachment::importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion)
{
    // Every early exit below goes through here, so a failed import is both counted by the tracking
    // and reported to the caller.
    const auto fail = [&completion](const QMError& error) {
        QMTrackAttachmentImport(QMAttachmentType::pdfAttachment, false);
        if (completion)
            completion(error);
    };
    QFile source(url.isLocalFile() ? url.toLocalFile() : QString());
    if (!url.isLocalFile() || QFileInfo(source).isDir() || !source.open(QIODevice::ReadOnly)) {
        fail(pdfSourceOpenError(source));
        return;
    }
    const QMResult<QString> digest = qm_MD5(source);
    source.close();
    if (!digest) {
        fail(digest.error());
        return;
    }
    setMd5(*digest);
    // Only fills a gap: a type that is already set stays, and a file with another suffix leaves it
    // empty. Lowercasing lets "Report.PDF" count as well.
    if (type().isEmpty() && QFileInfo(source).suffix().toLower() == QLatin1String("pdf"))
        setType(QStringLiteral("pdf"));

    const QUrl destination = dataURL();
    if (destination.isEmpty()) {
        fail(pdfNoStorageLocationError());
        return;
    }
    // When the source already is the attachment's own data file there is nothing to copy, and the
    // import goes straight on to the size and thumbnail.
    if (!isSamePDFSourceFile(destination, url)) {
        if (const QMResult<bool> copied = QMCopyIntoDigestNamedFile(source.fileName(), destination, *digest); !copied) {
            fail(copied.error());
            return;
        }
    }
    finishImport();
    if (completion)
        completion(std::nullopt);
}

// The common last step of the imports from bytes, from a file and from JSON. It works from the
// file at dataURL(), so the digest must be set and the file in place before the call. The has-data
// flag is set at the very end, and an attachment without a data URL returns before reaching it.
void QMPDFAttachment::finishImport()
{
    const QUrl url = dataURL();
    if (url.isEmpty())
        return;
    const QFileInfo info(url.toLocalFile());
    if (info.isFile())
        setFileSizeValue(info.size());
    // An attachment outside a context gets no thumbnail, since the thumbnail is a record that
    // needs one. Neither this nor a failed rendering stops the import.
    if (platform::ManagedObjectContext* context = managedObjectContext()) {
        const QSize edge(QMPDFAttachmentThumbnailDimension, QMPDFAttachmentThumbnailDimension);
        if (const auto rendered = renderPDFFirstPageThumbnail(url, edge)) {
            QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(context);
            if (thumbnail->importThumbnailData(rendered->jpeg, qm_MD5(rendered->jpeg), rendered->size))
                setThumbnail(thumbnail);
            else
                context->deleteObject(thumbnail); // a thumbnail without its file would only mislead
        }
    }
    const QString identifierText = identifier().isEmpty() ? QStringLiteral("???") : identifier();
    const QString digestText = md5().isEmpty() ? QStringLiteral("???") : md5();
    QMLogInfo(
        "%@", QStringLiteral("Imported data to PDF ") + identifierText + QStringLiteral(" with md5 ") + digestText);
    QMTrackAttachmentImport(QMAttachmentType::pdfAttachment, true);
    setHasDataValue(true);
}

// The given URL is not used: the data is looked up at dataURL(), as after the other imports.
void QMPDFAttachment::processFileDataFromJSONImport(const QUrl&)
{
    finishImport();
}

std::optional<QByteArray> QMPDFAttachment::firstPageThumbnailData(const QUrl& url, QSize size)
{
    if (const auto rendered = renderPDFFirstPageThumbnail(url, size))
        return rendered->jpeg;
    return std::nullopt;
}

// Zero stands for an empty file as well as for a missing one, a directory or a URL that is not
// local.
std::int64_t QMPDFAttachment::fileSizeOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return 0;
    const QFileInfo info(url.toLocalFile());
    return info.isFile() ? info.size() : 0;
}

// The limit itself still passes. Since an unreadable location measures 0, a true result does not
// show that the file exists.
bool QMPDFAttachment::pdfIsWithinSizeLimit(const QUrl& url)
{
    return fileSizeOf(url) <= QMPDFAttachmentMaximumFileSize;
}

QUrl QMPDFAttachment::momentURLWithIdentifier(const QString& identifier)
{
    return QMAttachment::momentURLWithIdentifier(identifier, QStringLiteral("pdfAttachment"));
}

QMPDFAttachment* QMPDFAttachment::existingPDFAttachmentFromMomentURL(
    const QUrl& momentURL, platform::ManagedObjectContext& context)
{
    const QString identifier = momentID(momentURL);
    return identifier.isEmpty() ? nullptr : existingPDFAttachmentWithIdentifier(identifier, context);
}

std::optional<QString> QMPDFAttachment::pasteboardPropertyListForType(const QString& type)
{
    if (type == QuillmarkMomentURL_UTI)
        return momentURL().toString(QUrl::FullyEncoded);
    if (type != UTTypeFileURL)
        return std::nullopt;
    QUrl url = dataURL();
    if (url.isEmpty())
        return std::nullopt;
    // A named PDF is handed out as a copy in the exports under that name, so the receiver does not
    // see the digest-based name of the data file. Without a name the data file's own URL is given.
    if (const QString name = pdfName(); !name.isEmpty())
        url = QMURLUtilities::copyToExports(url, name, QStringLiteral("pdf"));
    return url.toString(QUrl::FullyEncoded);
}
