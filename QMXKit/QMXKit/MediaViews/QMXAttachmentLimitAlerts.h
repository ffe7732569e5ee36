#pragma once
// The alerts that tell the user which media an import left out as too
// large (PDF files over the size limit, videos over the length limit),
// listing their names, and the kit's Cancel button that confirmation
// alerts add after their own buttons.
//
// Main thread only.

#include "platform/ui/Alert.h"

#include <QPointer>
#include <QStringList>

class QPushButton;

namespace QMXAttachmentLimitAlerts {

// A button titled Cancel (localised); its response is not the action's.
QPushButton* addCancelButton(platform::Alert& alert);

// Made and, with a window, shown: as a sheet on a visible window, else
// application-modal. Without a window nothing is shown. The alert is
// returned (owned by the window; null without one) so callers can see it.
QPointer<platform::Alert> maxPDFSizeAlert(QWidget* window, const QStringList& fileNames);
QPointer<platform::Alert> maxVideoLengthAlert(QWidget* window, const QStringList& fileNames);

// The message of each alert.
QString maxPDFSizeMessage();
QString maxVideoLengthMessage();
// "- name\n" for each name; empty for none.
QString informativeTextForNames(const QStringList& fileNames);

// The current limit (the preference videoMaxLengthSeconds) for display.
QString titleForCurrentlySelectedLength();
// "No Limit" for -1, seconds up to 30, whole minutes (halves up) from 31.
QString titleForMaxLength(qint64 seconds);

} // namespace QMXAttachmentLimitAlerts
