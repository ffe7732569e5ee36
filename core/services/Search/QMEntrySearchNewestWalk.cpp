// A short prefix's first page of entry hits, found by matching the texts of the index's newest rows.
#include "core/services/Search/QMEntrySearchOperation.h"

#include "core/services/Search/QMSearchEntryTexts.h"
#include "core/services/Search/QMSearchIndexQueue.h"
#include "core/services/Search/QMSearchIndexedText.h"
#include "core/services/Search/QMSearchTermMatcher.h"

#include <algorithm>

namespace {

// Rows walked at most, in pages: past them the matches are too few for the
// walk to beat the index.
constexpr qsizetype kWalkedPages = 4;

using WalkedEntries = QHash<QString, QMSearchStoredEntry>;

// Whether the row's columns, as the index tokenized them, hold every term:
// the text only when the store's is the one written.
enum class RowMatch { Matches, DoesNotMatch, Unknown };
RowMatch matchRow(const QMSearchTermMatcher& matcher, const QMSearchIndex::ListedRow& row, const WalkedEntries& entries)
{
    const auto entry = entries.constFind(row.entryID);
    if (entry == entries.constEnd() || row.textDigest.isNull())
        return RowMatch::Unknown;
    const QByteArray utf8 = entry->text.toUtf8();
    if (QMSearchTextDigest(utf8) != row.textDigest.toLongLong())
        return RowMatch::Unknown;
    const bool matches = matcher.matchesEveryTerm(utf8) || matcher.matchesEveryTerm(row.entryID.toUtf8())
        || (!row.address.isNull() && matcher.matchesEveryTerm(row.address.toString().toUtf8()));
    return matches ? RowMatch::Matches : RowMatch::DoesNotMatch;
}

} // namespace

std::optional<QMEntrySearchOperation::WalkedPage> QMEntrySearchOperation::walkedFirstPage(
    const std::optional<platform::ManagedObjectID>& journal, int wanted)
{
    const std::optional<QMSearchTermMatcher> matcher = QMSearchTermMatcher::forSearchString(m_searchString);
    if (!matcher || !matcher->hasPrefixOfAtMost(QMSearchShortPrefixLetters))
        return std::nullopt;
    const qsizetype walkable = kWalkedPages * wanted;
    bool open = false;
    QMSearchIndex::NewestRows listed;
    // One row past the walk tells whether the walk reaches the last row.
    m_searchQueue.inSearchIndex([&](QMSearchIndex* index) {
        open = index != nullptr;
        if (open)
            listed = index->newestRows(walkable + 1);
    });
    // Matches without a date are ordered by the store, after the read.
    if (!open || listed.undated)
        return std::nullopt;
    const bool reachesLast = listed.rows.size() <= walkable;
    const qsizetype rows = std::min(listed.rows.size(), walkable);

    WalkedPage page;
    // Entries of the page already taken, so an identifier the index holds
    // twice is shown once.
    QSet<QString> taken;
    for (qsizetype walked = 0; !stopped();) {
        const qsizetype batchEnd = std::min(rows, walked + wanted);
        QStringList batch;
        for (qsizetype i = walked; i < batchEnd; ++i)
            batch.append(listed.rows.at(i).entryID);
        const WalkedEntries entries
            = batch.isEmpty() ? WalkedEntries() : QMSearchStoredEntriesFromStore(*m_coordinator, batch);
        if (!batch.isEmpty()) {
            std::lock_guard lock(m_mutex);
            m_storeReads.fetches += m_countStoreReads ? 1 : 0;
            m_storeReads.textRows += m_countStoreReads ? batch.size() : 0;
        }
        qsizetype i = walked;
        for (; i < batchEnd && page.newest.size() < wanted; ++i) {
            const QString& uuid = listed.rows.at(i).entryID;
            const RowMatch match = matchRow(*matcher, listed.rows.at(i), entries);
            if (match == RowMatch::Unknown)
                return std::nullopt;
            if (match == RowMatch::DoesNotMatch)
                continue;
            page.uuids.append(uuid);
            const QMSearchStoredEntry& entry = entries.value(uuid);
            if ((!journal || entry.journal == journal) && !taken.contains(uuid)) {
                taken.insert(uuid);
                page.newest.append(entry.id);
            }
        }
        walked = i;
        const bool everyRow = reachesLast && walked == rows;
        if (page.newest.size() >= wanted || everyRow) {
            page.listedUpTo = page.uuids.size();
            page.complete = everyRow;
            return page;
        }
        if (walked >= rows)
            return std::nullopt;
    }
    return std::nullopt;
}
