#pragma once
// A stored "UserActivity" record.

#include "qmcoreentities_export.h"
#include "_QMUserActivity.h"

#include "core/model/ManagedObjects/QMJSONPropTable.h"

#include <QVariantMap>

#include <optional>

class QMJournal;
class QMJournalEntryFile;

class QMCOREENTITIES_EXPORT QMUserActivity : public _QMUserActivity {
public:
    // A new activity of `name`, inserted into `context`; the step values
    // stay empty, or the step count is `stepCount` (which may be none).
    static QMUserActivity* userActivityWithActivityName(const QString& name, platform::ManagedObjectContext& context);
    static QMUserActivity* userActivityWithActivityName(
        const QString& name, const std::optional<qint64>& stepCount, platform::ManagedObjectContext& context);

    // From a legacy file's activity values ("Activity Name", "Step Count",
    // "Ignore Step Count"): null when there is no name and the step count
    // is not marked ignored; otherwise the name (possibly none), the step
    // count (0 when absent) and the flag.
    static QMUserActivity* userActivityFromEntryFile(
        const QMJournalEntryFile& file, platform::ManagedObjectContext& context);

    // The number of distinct non-empty activity names on activities that
    // belong to an entry (of `journal` when given), as saved in the store.
    // Runs on the context's queue and waits; any thread may call it. A fetch
    // error counts as 0.
    static qint64 uniqueActivitiesInUse(QMJournal* journal, platform::ManagedObjectContext& context);

    // "<entry uuid>-activity"; null without an entry or its uuid.
    QString globalIdentifier();
    // activityName (string) and stepCount (number); the ignore flag is not
    // exported.
    QMJSONProps jsonProps() const override;
};
