#pragma once
// Records the entry feed position of one journal after a feed page has been
// applied: the remote journal's cursor becomes the page's cursor. Only a
// journal that exists locally and is known to be visible (hidden set and
// false) moves on; anything else keeps its old cursor. Does not save: the
// engine's save operation that follows it does.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

#include <QString>

#include <optional>

class QMCORESYNC_TESTING_EXPORT QMSyncUpdateJournalCursor : public QMSyncOperation {
public:
    // `cursor` absent clears the stored position.
    QMSyncUpdateJournalCursor(
        std::shared_ptr<platform::ManagedObjectContext> context, QString journalID, std::optional<QString> cursor);
    QMSyncUpdateJournalCursor(
        platform::ManagedObjectContext& context, QString journalID, std::optional<QString> cursor);

    const QString& journalID() const { return m_journalID; }
    const std::optional<QString>& cursor() const { return m_cursor; }

protected:
    void main() override;

private:
    QString m_journalID;
    std::optional<QString> m_cursor;
};
