// Attachment candidates from files, bytes, photo assets and movies: their kind, display name and
// whether they keep within their size rule.
#include "core/entities/Attachments/Import/QMAttachmentContents.h"

#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/av/AVEngine.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace {

// Writes `data` to a fresh temporary file with `extension`; the file goes a
// second later. Writing failures leave the file as it is: the rule then
// judges what is there.
QUrl temporaryCopyOfCandidate(const QByteArray& data, const QString& extension)
{
    // Without a path there is nowhere to write, and the empty URL returned here is what
    // isSizeAllowed below tests for before it checks a copy.
    const QMResult<QString> path = tempFilePath();
    if (!path)
        return {};
    QFile::remove(*path);
    // The extension is appended because the copy is later judged through its URL alone. With
    // extension "pdf", a path ending in "/abc" becomes "/abc.pdf", and only that second name is
    // written and later removed.
    const QString named = *path + QLatin1Char('.') + extension;
    QFile file(named);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(data);
        file.close();
    }
    // The removal runs on a background queue after this function has returned, so the lambda holds
    // its own copy of the path. The caller must use the returned URL at once and not keep it.
    platform::DispatchQueue::global(platform::QualityOfService::Background).after(std::chrono::seconds(1), [named] {
        QFile::remove(named);
    });
    return QUrl::fromLocalFile(named);
}

} // namespace

bool QMAttachmentURLContents::fileIsSizeAllowed(const QUrl& url, QMAttachmentType type)
{
    // Only videos and PDFs have a rule that looks at the file; for the other kinds the URL is
    // never touched. With no default label, a compiler can warn when a new kind is added without a
    // decision here.
    switch (type) {
    case QMAttachmentType::video:
        return QMVideo::videoLengthPermittedFrom(url);
    case QMAttachmentType::pdfAttachment:
        return QMPDFAttachment::pdfIsWithinSizeLimit(url);
    case QMAttachmentType::image:
    case QMAttachmentType::audio:
        break;
    }
    return true;
}

QMAttachmentURLContents::QMAttachmentURLContents(QUrl url, QMAttachmentType type, QString displayName)
    : QMAttachmentContents(type, std::move(displayName))
    , m_url(std::move(url))
{
}

std::shared_ptr<QMAttachmentURLContents> QMAttachmentURLContents::make(const QUrl& url)
{
    // Classification uses the text after the last dot of the path, so "scan.old.pdf" is looked up
    // as "pdf". The file is not opened, and it need not exist for a candidate to be made.
    const std::optional<QString> typeIdentifier = UTTypeStringFromFileExtension(QFileInfo(url.path()).suffix());
    if (!typeIdentifier)
        return nullptr;
    const std::optional<QMAttachmentType> type = QMAttachmentTypes::fromUTType(*typeIdentifier);
    if (!type)
        return nullptr;
    // The constructor is private, so std::make_shared cannot reach it; make is the way in, and it
    // guarantees that a candidate starts with a kind.
    return std::shared_ptr<QMAttachmentURLContents>(new QMAttachmentURLContents(url, *type, url.fileName()));
}

bool QMAttachmentURLContents::isSizeAllowed() const
{
    return fileIsSizeAllowed(m_url, type());
}

QMAttachmentDataContents::QMAttachmentDataContents(QByteArray data, QString typeString, QMAttachmentType type)
    : QMAttachmentContents(type, std::nullopt)
    , m_data(std::move(data))
    , m_typeString(std::move(typeString))
{
}

std::shared_ptr<QMAttachmentDataContents> QMAttachmentDataContents::make(QByteArray data, QString typeString)
{
    // The kind is worked out while typeString still holds its text, because the return below moves
    // it into the candidate.
    const std::optional<QMAttachmentType> type = QMAttachmentTypes::fromUTType(typeString);
    if (!type)
        return nullptr;
    return std::shared_ptr<QMAttachmentDataContents>(
        new QMAttachmentDataContents(std::move(data), std::move(typeString), *type));
}

bool QMAttachmentDataContents::isSizeAllowed() const
{
    // Images and audio leave early, which spares them a temporary file that fileIsSizeAllowed
    // would not look at anyway.
    if (type() != QMAttachmentType::video && type() != QMAttachmentType::pdfAttachment)
        return true;
    const std::optional<QString> extension = fileExtensionFromUTTypeString(m_typeString);
    if (!extension || extension->isEmpty())
        return true;
    const QUrl copy = temporaryCopyOfCandidate(m_data, *extension);
    if (copy.isEmpty())
        return true;
    // type() is the current kind, which setType may have changed since make, while the copy's
    // extension still comes from m_typeString. The check runs on this thread, right after the copy
    // is written.
    return QMAttachmentURLContents::fileIsSizeAllowed(copy, type());
}

namespace {

// Unknown breaks out of the switch to the empty result, which makes the factory below return null.
std::optional<QMAttachmentType> attachmentTypeOfAsset(platform::PhotoMediaType mediaType)
{
    switch (mediaType) {
    case platform::PhotoMediaType::Image:
        return QMAttachmentType::image;
    case platform::PhotoMediaType::Video:
        return QMAttachmentType::video;
    case platform::PhotoMediaType::Audio:
        return QMAttachmentType::audio;
    case platform::PhotoMediaType::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

QMAttachmentAssetContents::QMAttachmentAssetContents(platform::PhotoAsset asset, QMAttachmentType type)
    : QMAttachmentContents(type, std::nullopt)
    , m_asset(std::move(asset))
{
}

std::shared_ptr<QMAttachmentAssetContents> QMAttachmentAssetContents::make(platform::PhotoAsset asset)
{
    // Read the media type before the asset is moved into the candidate two steps down.
    const std::optional<QMAttachmentType> type = attachmentTypeOfAsset(asset.mediaType);
    if (!type)
        return nullptr;
    return std::shared_ptr<QMAttachmentAssetContents>(new QMAttachmentAssetContents(std::move(asset), *type));
}

bool QMAttachmentAssetContents::isSizeAllowed() const
{
    switch (type()) {
    case QMAttachmentType::image:
    case QMAttachmentType::audio:
        return true;
    // make never yields this kind, but setType can still assign it to an existing candidate.
    case QMAttachmentType::pdfAttachment:
        return false;
    case QMAttachmentType::video:
        break;
    }
    // A length that cannot be read is no finite length: refused as too long.
    const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(m_asset.filePath);
    // The result is tested first, so info is dereferenced only when reading succeeded. The
    // duration is already at hand, hence the rule that takes seconds and not the one that takes a
    // URL.
    return info && QMVideo::videoLengthPermittedForDuration(info->durationSeconds);
}

QMAttachmentVideoAssetContents::QMAttachmentVideoAssetContents(QUrl assetURL)
    : QMAttachmentContents(QMAttachmentType::video, std::nullopt)
    , m_assetURL(std::move(assetURL))
{
}

std::shared_ptr<QMAttachmentVideoAssetContents> QMAttachmentVideoAssetContents::make(QUrl assetURL)
{
    // Here std::make_shared works because the constructor is public. No kind has to be looked up,
    // so this factory never answers null.
    return std::make_shared<QMAttachmentVideoAssetContents>(std::move(assetURL));
}

bool QMAttachmentVideoAssetContents::isSizeAllowed() const
{
    return QMVideo::videoLengthPermittedFrom(m_assetURL);
}
