// The embedded photo and audio walks of markdown text.

#include "QMCore/Attachments/QMAudio.h"
#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/Body/QMEmbeddedURLFinder.h"
#include "QMCore/Body/QMMomentURL.h"
#include "QMCore/Import/QMJournalEntryFile.h"
#include "QMCore/Store/QMAttachmentLookup.h"

namespace {

QMEmbeddedURLFinder finderFor(const QString& type)
{
    QMEmbeddedURLFinder finder;
    finder.addFindTypes({ type });
    return finder;
}

} // namespace

void QMPhoto::enumerateEmbeddedPhotosInEntryText(const QString& text, platform::ManagedObjectContext* context,
                                                 const EmbeddedPhotoBlock& block)
{
    finderFor(QStringLiteral("image")).enumerateEmbeddedURLsInString(
        text, [&](const QMEmbeddedURL& url, qsizetype location, qsizetype length) {
            QMPhoto* photo = context ? existingPhotoWithIdentifier(url.momentID(), *context) : nullptr;
            block(location, length, url.url(), photo);
        });
}

void QMPhoto::enumerateEmbeddedPhotosInEntryText(const QString& text, const QString& entryID,
                                                 platform::ManagedObjectContext* context,
                                                 const EmbeddedPhotoBlock& block)
{
    finderFor(QStringLiteral("image")).enumerateEmbeddedURLsInString(
        text, [&](const QMEmbeddedURL& url, qsizetype location, qsizetype length) {
            QMPhoto* photo = nullptr;
            if (context) {
                photo = dynamic_cast<QMPhoto*>(
                    existingAttachmentWithIdentifier(*context, url.momentID(), url.urlType(), entryID));
                if (!photo)
                    photo = dynamic_cast<QMPhoto*>(existingObjectWithMomentURL(*context, url.url()));
            }
            block(location, length, url.url(), photo);
        });
}

QMPhoto* QMPhoto::photoFromEntryFile(const QMJournalEntryFile& file, platform::ManagedObjectContext& context)
{
    if (!file.photoIdentifier || file.photoIdentifier->isEmpty())
        return nullptr;
    QMPhoto* photo = insertInManagedObjectContext(&context);
    if (photo)
        photo->setIdentifier(*file.photoIdentifier);
    return photo;
}

void QMAudio::enumerateEmbeddedAudiosInEntryText(
    const QString& text, platform::ManagedObjectContext* context,
    const std::function<void(qsizetype, qsizetype, const QUrl&, QMAudio*)>& block)
{
    finderFor(QStringLiteral("audio")).enumerateEmbeddedURLsInString(
        text, [&](const QMEmbeddedURL& url, qsizetype location, qsizetype length) {
            QMAudio* audio = context ? existingAudioWithIdentifier(url.momentID(), *context) : nullptr;
            block(location, length, url.url(), audio);
        });
}
