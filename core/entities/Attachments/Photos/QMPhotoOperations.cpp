// Photos from files and other photos, their identifiers and lookups.

#include "core/entities/Attachments/Photos/QMPhoto.h"

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/objectstore/model/EntityDescription.h"

#include <QFile>
#include <QRegularExpression>

using platform::Expression;

// Bytes from a file, a JSON import or another photo all reach a record through importPhotoData,
// and the callers differ in how they treat a failure: a newly made photo is deleted, an existing
// one is kept. The lookup for a single photo picks from the result of the list lookup. None of
// these methods saves the context itself, so that is left to the caller.
QMPhoto* QMPhoto::photoFromURL(const QUrl& url, platform::ManagedObjectContext& context)
{
    const std::optional<QByteArray> bytes = QMPhotoProcessor::entryImageDataForImageFile(url);
    if (!bytes)
        return nullptr;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    if (!photo->importPhotoData(*bytes)) {
        // The record was inserted only to receive these bytes; deleting it keeps a photo without
        // data out of the next save.
        context.deleteObject(photo);
        return nullptr;
    }
    return photo;
}

void QMPhoto::processFileDataFromJSONImportWithURL(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Failures are logged by the import; the JSON import goes on.
    (void)importPhotoData(file.readAll(), true, true);
}

QString QMPhoto::extensionForImageData(const QByteArray& data)
{
    const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(data);
    if (!source)
        return QStringLiteral("jpeg");
    const QString name = platform::imageFormatName(source->format());
    // The format name leads to a type identifier and that to its preferred extension; if either
    // lookup finds nothing, the format name itself is returned.
    const std::optional<QString> type = UTTypeStringFromFileExtension(name);
    const std::optional<QString> extension = type ? fileExtensionFromUTTypeString(*type) : std::nullopt;
    return extension.value_or(name);
}

void QMPhoto::updateWithNewPhoto(QMPhoto& other)
{
    // Only attributes are walked, so relationships are not copied. Skipping the two names below
    // lets this photo keep its identity and its position in the entry.
    for (const platform::AttributeDescription* attribute : other.entity()->attributes()) {
        const QString& name = attribute->name();
        if (name == QMAttachmentAttributes::identifier() || name == QMAttachmentAttributes::orderInEntry())
            continue;
        setValueForKey(name, other.valueForKey(name));
    }
    // The import comes after the copy so that type, pixel size, md5 and fileSize end up as derived
    // from the bytes. Without readable bytes the copied values stand.
    const QByteArray bytes = other.photoData();
    if (bytes.isEmpty())
        return;
    if (const QMStatus imported = importPhotoData(bytes); !imported)
        QMLogError("Error importing photo data for new photo: %@", imported.error().localizedDescription());
}

void QMPhoto::migrateToNewIdentifier(const QString& newIdentifier)
{
    if (identifier() != newIdentifier)
        setIdentifier(newIdentifier);
}

QString QMPhoto::embeddableEntryString()
{
    // The leading colons are needed: inside the class, the member of the same name hides the free
    // function that takes the URL.
    return ::embeddableEntryString(momentURL());
}

std::optional<QList<QMPhoto*>> QMPhoto::existingPhotosNeedingDataWithLocalIdentifier(
    const QString& localIdentifier, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = predicateForAttachmentsNeedingDataWithLocalIdentifier(localIdentifier);
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    // A failed fetch is not logged and looks the same to the caller as no match.
    if (!fetched)
        return std::nullopt;
    const QList<QMPhoto*> photos = objectsAs<QMPhoto>(fetched->objects);
    if (photos.isEmpty())
        return std::nullopt;
    return photos;
}

QMPhoto* QMPhoto::existingPhotoNeedingDataWithLocalIdentifier(
    const QString& localIdentifier, platform::ManagedObjectContext& context)
{
    const std::optional<QList<QMPhoto*>> photos
        = existingPhotosNeedingDataWithLocalIdentifier(localIdentifier, context);
    // A list that is present holds at least one photo, so the calls to first() below have an
    // element to return.
    if (!photos)
        return nullptr;
    if (photos->size() == 1)
        return photos->first();
    for (QMPhoto* photo : *photos) {
        if (photo->isInserted())
            return photo;
    }
    return photos->first();
}

std::optional<QString> QMPhoto::entryTextByStrippingEmbeddedPhotos(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression embeddedPhoto(
        QStringLiteral("(?<=\\s|^)!\\[.*?\\]\\((quillmark-moment://(?!/).*?)\\)(?=\\s|$)"));
    QString stripped = *text;
    stripped.remove(embeddedPhoto);
    return stripped;
}
