#pragma once
// The alerts that tell the user which media an import left out as too
// large (PDF files over the size limit, videos over the length limit),
// listing their names, and the kit's Cancel button that confirmation
// alerts add after their own buttons.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Alert.h"

#include <QPointer>
#include <QStringList>

class QPushButton;

namespace QMXAttachmentLimitAlerts {

// A button titled Cancel (localised); its response is not the action's.
QMXKIT_EXPORT QPushButton* addCancelButton(platform::Alert& alert);

// Made and, with a window, shown: as a sheet on a visible window, else
// application-modal. Without a window nothing is shown. The alert is
// returned (owned by the window; null without one) so callers can see it.
QMXKIT_EXPORT QPointer<platform::Alert> maxPDFSizeAlert(QWidget* window, const QStringList& fileNames);
QMXKIT_EXPORT QPointer<platform::Alert> maxVideoLengthAlert(QWidget* window, const QStringList& fileNames);

// The message of each alert.
QMXKIT_EXPORT QString maxPDFSizeMessage();
QMXKIT_EXPORT QString maxVideoLengthMessage();
// "- name\n" for each name; empty for none.
QMXKIT_EXPORT QString informativeTextForNames(const QStringList& fileNames);

// The current limit (the preference videoMaxLengthSeconds) for display.
QMXKIT_EXPORT QString titleForCurrentlySelectedLength();
// "No Limit" for -1, seconds up to 30, whole minutes (halves up) from 31.
QMXKIT_EXPORT QString titleForMaxLength(qint64 seconds);

} // namespace QMXAttachmentLimitAlerts
