#pragma once
// Counts of the shared store that usage events report. Each count runs on a
// private context of its own, synchronously; a failed count, or a process
// without a store, counts 0.

#include <QtGlobal>

namespace QMAnalyticsStoreTotals {

qint64 entries();
// Journals neither local-only, hidden nor placeholders of encrypted ones.
qint64 journals();
qint64 attachments();
// Entries made from a template, outside the Trash.
qint64 templateEntries();
// The user's own templates (neither suggested nor placeholders).
qint64 templates();
qint64 images();
qint64 videos();
qint64 audios();
bool signedIn();

} // namespace QMAnalyticsStoreTotals
