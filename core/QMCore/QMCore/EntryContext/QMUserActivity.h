#pragma once
// A stored "UserActivity" record.

#include "_QMUserActivity.h"

#include <QVariantMap>

#include <optional>

class QMJournalEntryFile;

class QMUserActivity : public _QMUserActivity {
public:
    // From a legacy file's activity values ("Activity Name", "Step Count",
    // "Ignore Step Count"); null without values.
    static QMUserActivity* userActivityFromEntryFile(const QMJournalEntryFile& file,
                                                     platform::ManagedObjectContext& context);
};
