#pragma once
// A stored "UserActivity" record.

#include "_QMUserActivity.h"

#include <QVariantMap>

#include <optional>

class QMJournal;
class QMJournalEntryFile;

class QMUserActivity : public _QMUserActivity {
public:
    // From a legacy file's activity values ("Activity Name", "Step Count",
    // "Ignore Step Count"); null without values.
    static QMUserActivity* userActivityFromEntryFile(const QMJournalEntryFile& file,
                                                     platform::ManagedObjectContext& context);

    // The number of distinct non-empty activity names on activities that
    // belong to an entry (of `journal` when given), as saved in the store.
    // Runs on the context's queue and waits; any thread may call it. A fetch
    // error counts as 0.
    static qint64 uniqueActivitiesInUse(QMJournal* journal, platform::ManagedObjectContext& context);
};
