// The cache of entries' built editor text by object ID: storing, finding, editability and dropping
// on body changes.
#include "core/entities/Preview/QMEditorTextCache.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMEntryObserver.h"

QMEditorTextCache::QMEditorTextCache(platform::ManagedObjectContext* context)
    : m_handler(std::make_shared<QMEntryChangeHandler>())
{
    // The observer holds the handler weakly and the handler this cache
    // weakly in effect: the cache owns both and goes first.
    m_handler->entryWasChanged
        = [this](platform::ManagedObject* entry, const QStringList& fields) { entryWasChanged(entry, fields); };
    m_handler->entryWasDeleted = [this](platform::ManagedObject* entry) { entryWasDeleted(entry); };
    m_handler->entryWasRefreshed = [this](platform::ManagedObject* entry) { entryWasRefreshed(entry); };
    m_entryObserver = std::make_unique<QMEntryObserver>(context, m_handler);
}

QMEditorTextCache::~QMEditorTextCache()
{
    // A delivery under way holds the handler past this point (a window
    // closed from inside it); emptied, it calls nothing of this cache.
    m_handler->entryWasChanged = nullptr;
    m_handler->entryWasDeleted = nullptr;
    m_handler->entryWasRefreshed = nullptr;
    m_entryObserver.reset();
    m_handler.reset();
}

void QMEditorTextCache::clearCache()
{
    m_cache.clear();
}

std::shared_ptr<const platform::AttributedString> QMEditorTextCache::attributedStringForEntry(QMEntry* entry) const
{
    return entry ? m_cache.value(entry->objectID()) : nullptr;
}

void QMEditorTextCache::setAttributedStringForEntry(
    std::shared_ptr<const platform::AttributedString> text, QMEntry* entry)
{
    if (!entry)
        return;
    if (text)
        m_cache.insert(entry->objectID(), std::move(text));
    else
        m_cache.remove(entry->objectID());
}

bool QMEditorTextCache::isUserEditable(QMEntry* entry)
{
    return entry && (!entry->isReadOnly() || entry->overrideFeatureFlagEditability);
}

QMEditorTextCache::Load QMEditorTextCache::load(QMEntry* entry) const
{
    return { attributedStringForEntry(entry), isUserEditable(entry) };
}

void QMEditorTextCache::entryWasChanged(platform::ManagedObject* entry, const QStringList& changedFields)
{
    if (changedFields.contains(QStringLiteral("richTextJSON"))
        || changedFields.contains(QStringLiteral("markdownText")))
        forget(entry);
}

void QMEditorTextCache::entryWasDeleted(platform::ManagedObject* entry)
{
    forget(entry);
}

void QMEditorTextCache::entryWasRefreshed(platform::ManagedObject* entry)
{
    forget(entry);
}

void QMEditorTextCache::forget(platform::ManagedObject* entry)
{
    if (entry)
        m_cache.remove(entry->objectID());
}
