#pragma once
// The alert of a change an entry's text refused (QMEntry::bodyChangeRefusal):
// media, a template or a merge that would have had to write a body this
// version cannot read. It says what was not done and why; nothing else
// happens.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"
#include "platform/ui/Alert.h"

#include <QPointer>
#include <QString>

class QMEntry;

namespace QMXEntryBodyRefusalAlert {

// "Nothing was added to this entry".
QMXKIT_EXPORT QString nothingAddedTitle();
// "These entries can’t be merged".
QMXKIT_EXPORT QString mergeRefusedTitle();

// Made and, with a window, shown (as a sheet on a visible window, else
// application-modal) with `title` and the refusal's sentence; null without
// a window. Owned by the window.
QMXKIT_EXPORT QPointer<platform::Alert> show(QWidget* window, const QString& title, const QMError& refusal);

// Shows the alert with nothingAddedTitle() and answers true when `entry`'s
// body may not change; false (nothing shown) otherwise or without an entry.
QMXKIT_EXPORT bool refusesAdditions(QMEntry* entry, QWidget* window);

} // namespace QMXEntryBodyRefusalAlert
