// Moments: their types, made from attachments, updating local attachments, and the base fields'
// coding.
#include "core/sync/WebRecords/Moments/QMWebMoment.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/foundation/Types/QMMIMETypes.h"
#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"
#include "core/sync/WebRecords/Moments/QMWebMomentKinds.h"
#include "core/sync/WebRecords/Moments/QMWebPDFAttachment.h"

#include <typeinfo>

// Built on first use and kept for the rest of the program, so the returned reference stays valid;
// the three functions below work the same way.
const QString& QMWebMomentType::image()
{
    static const QString value = QStringLiteral("image");
    return value;
}

const QString& QMWebMomentType::video()
{
    static const QString value = QStringLiteral("video");
    return value;
}

const QString& QMWebMomentType::audio()
{
    static const QString value = QStringLiteral("audio");
    return value;
}

const QString& QMWebMomentType::PDFAttachment()
{
    static const QString value = QStringLiteral("pdfAttachment");
    return value;
}

namespace {

// Only null becomes absent; an empty but non-null text is kept as a present value.
std::optional<QString> momentOptionalText(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

// An invalid date is Qt's "no date" and becomes absent.
std::optional<QDateTime> momentOptionalDate(const QDateTime& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value;
}

} // namespace

// Picks the moment class by the attachment's runtime class. The result is null for a null
// attachment and for a class not tested here, so callers have to check it.
std::shared_ptr<QMWebMoment> QMWebMoment::momentForAttachment(QMAttachment* attachment)
{
    if (!attachment)
        return nullptr;
    // dynamic_cast also accepts derived classes, so a class deriving from one of the tested ones
    // needs its test placed before its base's.
    if (auto* photo = dynamic_cast<QMPhoto*>(attachment))
        return std::make_shared<QMWebImage>(*photo);
    if (auto* audio = dynamic_cast<QMAudio*>(attachment))
        return std::make_shared<QMWebAudio>(*audio);
    if (auto* video = dynamic_cast<QMVideo*>(attachment))
        return std::make_shared<QMWebVideo>(*video);
    if (auto* pdf = dynamic_cast<QMPDFAttachment*>(attachment))
        return std::make_shared<QMWebPDFAttachment>(*pdf);
    QMSyncEngineLogWarn("Unexpected attachment type: %@", qm_json_detail::shortTypeName(typeid(*attachment)));
    return nullptr;
}

// Copies the fields shared by all kinds of moment, then describes the thumbnail. The thumbnail's
// bytes are attached only when the server is not known to hold them.
void QMWebMoment::initWithAttachment(QMAttachment& attachment)
{
    md5 = momentOptionalText(attachment.md5());
    // Set here but not written by encodeBase and not compared by baseEqual.
    isPromise = true;
    momentID = momentOptionalText(attachment.identifier());
    type = momentOptionalText(attachment.momentType());
    date = momentOptionalDate(attachment.date());
    contentType = momentOptionalText(attachment.contentType());
    favorite = attachment.favorite().value_or(false);
    creationDevice = momentOptionalText(attachment.creationDevice());
    creationDeviceIdentifier = momentOptionalText(attachment.creationDeviceIdentifier());
    appleCloudIdentifier = momentOptionalText(attachment.appleCloudIdentifier());
    // Kept on the local side: encodeBase does not write it and decodeBase clears it.
    fileSize = attachment.fileSize();

    // Without a local thumbnail the moment's `thumbnail` member is left as it was.
    QMPhotoThumbnail* working = attachment.thumbnail();
    if (!working)
        return;
    QMWebThumbnail record;
    platform::ManagedObjectContext* context = attachment.managedObjectContext();
    // The sync identifier is asked for only with a context. When either is missing no server
    // lookup is possible, and the record carries size and digest but no bytes.
    const std::optional<QMSyncAttachmentIdentifier> syncIdentifier
        = context ? attachment.syncIdentifier() : std::nullopt;
    if (context && syncIdentifier) {
        QMRemoteMoment* remote = QMRemoteMoment::remoteMomentWithIdentifier(
            syncIdentifier->attachmentID, syncIdentifier->entryID, *context);
        // Only this journal's copy counts: an entry moved to another journal
        // still needs its thumbnail sent there.
        const bool sameJournal = remote && remote->entry() && remote->entry()->journal()
            && remote->entry()->journal()->journalID() == syncIdentifier->journalID;
        // `remote` is dereferenced only after sameJournal has shown it is not null. If the remote
        // copy sits in journal A and the identifier names B, sameJournal is false and the bytes
        // are attached even when the remote copy has a digest.
        const bool serverHasThumbnail = sameJournal && !remote->thumbnailMD5().isEmpty();
        if (!serverHasThumbnail) {
            // Resizing comes before any reading from `working`, so bytes, width, height and digest
            // describe the same image. A null result keeps the original thumbnail.
            if (QMPhotoThumbnail* resized = attachment.resizeOversizedThumbnailIfNeeded())
                working = resized;
            const QByteArray bytes = working->thumbnailData();
            if (!bytes.isEmpty())
                record.data = bytes;
        }
    }
    if (const auto width = working->width())
        record.width = *width;
    if (const auto height = working->height())
        record.height = *height;
    record.md5 = momentOptionalText(working->md5());
    // A fixed value, not read from the thumbnail.
    record.contentType = QStringLiteral("image/jpeg");
    thumbnail = std::move(record);
}

void QMWebMoment::update(QMAttachment* attachment)
{
    if (attachment)
        updateBase(*attachment);
}

// Copies the moment's values onto a local attachment. The identifier, the moment's type, isPromise
// and clientMeta are not copied. The attachment's own type() is a file extension, not the moment's
// kind, and is derived from contentType.
void QMWebMoment::updateBase(QMAttachment& attachment) const
{
    using Helpers = QMManagedObjectHelpers;
    Helpers::updateIfNotEqualRejectingNil(attachment, &QMAttachment::md5, &QMAttachment::setMd5, md5);
    Helpers::updateIfNotEqualRejectingNil(
        attachment, &QMAttachment::creationDevice, &QMAttachment::setCreationDevice, creationDevice);
    Helpers::updateIfNotEqualRejectingNil(attachment, &QMAttachment::creationDeviceIdentifier,
        &QMAttachment::setCreationDeviceIdentifier, creationDeviceIdentifier);
    Helpers::updateIfNotEqualRejectingNil(attachment, &QMAttachment::date, &QMAttachment::setDate, date);

    // Without a content type the stored extension is left alone.
    if (contentType) {
        // A stored extension that already stands for this MIME type (jpg for
        // image/jpeg) is kept, so applying an unchanged moment writes nothing.
        const QString stored = attachment.type();
        const bool storedMatches = !stored.isEmpty() && mimeTypeFromExtension(stored) == contentType;
        if (!storedMatches) {
            // A MIME type with no known extension keeps the stored one. With "jpg" stored and
            // image/png in the moment, the types differ and the extension found for image/png is
            // written.
            if (const std::optional<QString> extension = extensionForMimeType(*contentType))
                Helpers::updateIfNotEqual(attachment, &QMAttachment::type, &QMAttachment::setType, *extension);
        }
    }

    // Absent counts as false here, so a moment without the field clears a local favourite.
    const bool newFavorite = favorite.value_or(false);
    if (attachment.favoriteValue() != newFavorite)
        attachment.setFavoriteValue(newFavorite);

    // A moment read through decodeBase has no size from there, and an absent size leaves the local
    // one in place.
    if (fileSize && attachment.fileSize() != fileSize)
        attachment.setFileSize(fileSize);

    Helpers::updateIfNotEqualRejectingNil(
        attachment, &QMAttachment::appleCloudIdentifier, &QMAttachment::setAppleCloudIdentifier, appleCloudIdentifier);

    // Only the digest is taken over, and only onto a thumbnail that already exists; none is
    // created, and bytes and dimensions are not copied.
    QMPhotoThumbnail* localThumbnail = attachment.thumbnail();
    if (localThumbnail && thumbnail)
        Helpers::updateIfNotEqualRejectingNil(
            *localThumbnail, &QMPhotoThumbnail::md5, &QMPhotoThumbnail::setMd5, thumbnail->md5);
}

// The base moment stands for no particular kind of attachment, so it creates nothing and callers
// have to expect null.
QMAttachment* QMWebMoment::createAttachment(platform::ManagedObjectContext&) const
{
    return nullptr;
}

// The copy is a plain QMWebMoment. A derived type needs its own clone, or its extra fields would
// be cut off.
std::shared_ptr<QMWebMoment> QMWebMoment::clone() const
{
    return std::shared_ptr<QMWebMoment>(new QMWebMoment(*this));
}

void QMWebMoment::decodeJSON(QMJSONKeyedDecoder& container)
{
    decodeBase(container);
}

void QMWebMoment::encodeJSON(QMJSONKeyedEncoder& container) const
{
    encodeBase(container);
}

// A member read here normally needs its counterpart in encodeBase and baseEqual; isPromise is the
// exception, being read only.
void QMWebMoment::decodeBase(QMJSONKeyedDecoder& container)
{
    QMWebDecodeLenient(container, "id", momentID);
    QMWebDecodeLenient(container, "type", type);
    QMWebDecodeLenient(container, "thumbnail", thumbnail);
    QMWebDecodeLenient(container, "md5", md5);
    QMWebDecodeLenient(container, "isPromise", isPromise);
    QMWebDecodeLenient(container, "clientMeta", clientMeta);
    QMWebDecodeLenient(container, "creationDevice", creationDevice);
    QMWebDecodeLenient(container, "creationDeviceIdentifier", creationDeviceIdentifier);
    QMWebDecodeLenient(container, "date", date);
    QMWebDecodeLenient(container, "contentType", contentType);
    QMWebDecodeLenient(container, "favorite", favorite);
    QMWebDecodeLenient(container, "appleCloudIdentifier", appleCloudIdentifier);
    // No key is read for the size, so a value left from earlier use of this object is dropped.
    fileSize.reset();
}

// isPromise and fileSize are left out, so they do not reach the written JSON from here.
void QMWebMoment::encodeBase(QMJSONKeyedEncoder& container) const
{
    container.encode("id", momentID);
    container.encode("md5", md5);
    container.encode("type", type);
    container.encode("clientMeta", clientMeta);
    container.encode("thumbnail", thumbnail);
    container.encode("creationDevice", creationDevice);
    container.encode("creationDeviceIdentifier", creationDeviceIdentifier);
    container.encode("date", date);
    container.encode("contentType", contentType);
    container.encode("favorite", favorite);
    container.encode("appleCloudIdentifier", appleCloudIdentifier);
}

bool QMWebMoment::isEqual(const QMWebMoment& other) const
{
    return baseEqual(other);
}

// Compares the same fields that encodeBase writes. A moment made from an attachment can therefore
// equal a decoded one although their isPromise and fileSize differ.
bool QMWebMoment::baseEqual(const QMWebMoment& other) const
{
    return momentID == other.momentID && md5 == other.md5 && type == other.type && clientMeta == other.clientMeta
        && thumbnail == other.thumbnail && creationDevice == other.creationDevice
        && creationDeviceIdentifier == other.creationDeviceIdentifier && date == other.date
        && contentType == other.contentType && favorite == other.favorite
        && appleCloudIdentifier == other.appleCloudIdentifier;
}

// Every field hashed here is also compared by baseEqual, which keeps equal moments on equal
// hashes. Adding isPromise or fileSize would break that. Two moments differing only in `favorite`
// share a hash and are told apart by isEqual.
size_t QMWebMoment::hash() const
{
    // The identity fields only: enough to agree with equality.
    QMWebHasher hasher;
    hasher.add(momentID);
    hasher.add(md5);
    hasher.add(type);
    hasher.add(date);
    hasher.add(contentType);
    return hasher.seed;
}

bool QMWebMomentsEqual(const std::shared_ptr<QMWebMoment>& a, const std::shared_ptr<QMWebMoment>& b)
{
    // Two null pointers are equal, and a null never equals a moment; past this point both can be
    // dereferenced.
    if (!a || !b)
        return !a && !b;
    return a->isEqual(*b);
}
