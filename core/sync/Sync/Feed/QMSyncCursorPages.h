#pragma once
// Follows a feed of the server page by page from a stored cursor: each
// page's items go to `apply` with the page's cursor, until the server says
// it is finished, a page comes empty, a fetch fails, or `cancelled` answers
// true (asked before each fetch and after it: a page fetched while stopping
// is left for the next pull). A server that hands back the cursor it was
// asked with while promising more would be asked for the same page for
// ever: that ends the pull too. Each outcome is told to `logs` in the
// caller's own words.

#include "platform/foundation/QMError.h"

#include <QString>

#include <functional>
#include <optional>

struct QMSyncCursorPageLogs {
    std::function<void(const QMError& error)> fetchFailed;
    std::function<void(const std::optional<QString>& cursor)> nothingNew;
    std::function<void(int count)> retrieved;
    std::function<void(const QString& cursor)> cursorRepeated;
};

// `fetch(cursor)` answers a QMResult of a page with `finished`, `cursor`
// and the items `itemsOf(page)` picks out.
template <class Fetch, class ItemsOf, class Apply>
void QMFollowSyncCursorPages(std::optional<QString> cursor, Fetch fetch, ItemsOf itemsOf, Apply apply,
    const std::function<bool()>& cancelled, const QMSyncCursorPageLogs& logs)
{
    while (!cancelled()) {
        auto page = fetch(cursor);
        if (cancelled())
            return;
        if (!page) {
            logs.fetchFailed(page.error());
            return;
        }
        const auto& items = itemsOf(*page);
        if (items.isEmpty()) {
            logs.nothingNew(cursor);
            return;
        }
        logs.retrieved(int(items.size()));
        apply(items, page->cursor);
        if (page->finished)
            return;
        if (page->cursor == cursor.value_or(QString())) {
            logs.cursorRepeated(page->cursor);
            return;
        }
        cursor = page->cursor;
    }
}
