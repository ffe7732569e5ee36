// The plain-text previews of QMEntryPreviewGenerator and the keys under
// which previews are kept in a caller's cache.

#include "core/entities/Preview/QMEntryPreviewGenerator.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Preview/QMEntryPreviewCache.h"
#include "core/entities/Body/QMRichTextFromDocument.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QRegularExpression>

namespace entry_plain_preview {

// The path of the entry's object URI; empty when the entry has no store.
QString objectPath(QMEntry& entry)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (!context || !context->persistentStoreCoordinator())
        return {};
    return context->persistentStoreCoordinator()->URIRepresentation(entry.objectID()).path();
}

// An entry without a store gives an empty key, which the callers take as a sign to work without
// the cache.
QString keyFor(const char* prefix, QMEntry& entry)
{
    const QString path = objectPath(entry);
    return path.isEmpty() ? QString() : QString::fromLatin1(prefix) + path;
}

} // namespace entry_plain_preview

QString QMEntryPreviewGenerator::keyForCachingPlainTextPreviewOfEntry(QMEntry& entry)
{
    return entry_plain_preview::keyFor("plain-", entry);
}

QString QMEntryPreviewGenerator::keyForCachingRichTextPreviewOfEntry(QMEntry& entry)
{
    return entry_plain_preview::keyFor("rich-", entry);
}

// Splits at every kind of line end, drops the empty paragraphs and joins the rest with single line
// feeds: "a\r\n\r\nb" becomes "a\nb". A maximum of 0 or less means no limit.
QString QMEntryPreviewGenerator::plainPreviewText(const QString& markdownWithPhotosAsBreaks, qsizetype maximumLength)
{
    static const QRegularExpression paragraphEnd(QStringLiteral("\r\n|[\n\r\u2029\u2028\u0085]"));
    QStringList paragraphs;
    for (const QString& paragraph : markdownWithPhotosAsBreaks.split(paragraphEnd)) {
        if (!paragraph.isEmpty())
            paragraphs.append(paragraph);
    }
    QString text = paragraphs.join(QLatin1Char('\n'));
    // The length is tested after the blank paragraphs are gone, so they do not use up the limit.
    // The ellipsis is added behind the cut and is not counted in it.
    if (maximumLength > 0 && text.size() > maximumLength)
        text = text.left(QMRichTextFromDocument::cutLength(text, maximumLength)) + QStringLiteral("…");
    return text;
}

QString QMEntryPreviewGenerator::plainTextPreviewForEntry(QMEntry& entry)
{
    // The key holds the prefix and the object path only, so a cached text comes back whatever the
    // length limit is now.
    const QString key = keyForCachingPlainTextPreviewOfEntry(entry);
    if (m_previewCache && !key.isEmpty()) {
        if (const std::optional<QString> cached = m_previewCache->plainText(key))
            return *cached;
    }
    // A photo becomes a line feed, so the words before and after it end up in separate paragraphs;
    // a photo at the start or end leaves only an empty paragraph, which is dropped.
    const QString text
        = plainPreviewText(entry.entryTextByMappingEmbeddedPhotos([](QMAttachment*) { return QStringLiteral("\n"); }),
            m_maximumPreviewLength);
    if (m_previewCache && !key.isEmpty())
        m_previewCache->setPlainText(key, text);
    return text;
}

void QMEntryPreviewGenerator::discardCachedPreviewsForEntry(QMEntry& entry, QMEntryPreviewCache* cache)
{
    if (!cache)
        return;
    // Both kinds go together, since a changed entry makes both texts stale.
    cache->remove(keyForCachingPlainTextPreviewOfEntry(entry));
    cache->remove(keyForCachingRichTextPreviewOfEntry(entry));
}
