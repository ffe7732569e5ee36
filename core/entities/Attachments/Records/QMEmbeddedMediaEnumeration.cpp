// The embedded photo and audio walks of markdown text.

#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"

namespace {

// Finds media links of one type in markdown text and hands each link's position, length, URL and
// stored record to the caller's block. Two of the walks look the record up themselves by the
// link's identifier, while the one given an entry ID leaves that to
// QMAttachment::enumerateAttachments. The block runs synchronously with the record pointer
// possibly null, so it has to test that pointer before using it.
QMEmbeddedURLFinder finderFor(const QString& type)
{
    QMEmbeddedURLFinder finder;
    finder.addFindTypes({ type });
    return finder;
}

} // namespace

void QMPhoto::enumerateEmbeddedPhotosInEntryText(
    const QString& text, platform::ManagedObjectContext* context, const EmbeddedPhotoBlock& block)
{
    finderFor(QStringLiteral("image"))
        .enumerateEmbeddedURLs(text, [&](const QMEmbeddedURLRef& url, platform::TextRange range) {
            // Without a context no lookup is made; the block still gets the link, with a null
            // photo.
            QMPhoto* photo = context ? existingPhotoWithIdentifier(url->identifier(), *context) : nullptr;
            block(range.location, range.length, url->url(), photo);
        });
}

void QMPhoto::enumerateEmbeddedPhotosInEntryText(const QString& text, const QString& entryID,
    platform::ManagedObjectContext* context, const EmbeddedPhotoBlock& block)
{
    QMEmbeddedURLFinder finder = finderFor(QStringLiteral("image"));
    QMAttachment::enumerateAttachments(
        text, finder, entryID, context, [&](platform::TextRange range, const QUrl& url, QMAttachment* attachment) {
            // The cast gives null for an attachment of another class, and the block is still
            // called with the link's range and URL.
            block(range.location, range.length, url, dynamic_cast<QMPhoto*>(attachment));
        });
}

void QMAudio::enumerateEmbeddedAudiosInEntryText(const QString& text, platform::ManagedObjectContext* context,
    const std::function<void(qsizetype, qsizetype, const QUrl&, QMAudio*)>& block)
{
    finderFor(QStringLiteral("audio"))
        .enumerateEmbeddedURLs(text, [&](const QMEmbeddedURLRef& url, platform::TextRange range) {
            QMAudio* audio = context ? existingAudioWithIdentifier(url->identifier(), *context) : nullptr;
            block(range.location, range.length, url->url(), audio);
        });
}
