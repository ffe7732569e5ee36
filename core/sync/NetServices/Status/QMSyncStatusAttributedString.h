#pragma once
// A sync status as attributed text for labels: a red dot with an 8-point
// gap when the user must act, then the status word in the sync-status
// colour. The summary forms read the shared net services' status board.
//
// Main thread only (the board guards itself while the summary is derived).

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"

#include "platform/text/AttributedString.h"

#include <QColor>
#include <QImage>

#include <optional>

// The colour of sync-status text: the palette's detail-text colour.
QMCORESYNC_EXPORT QColor QMSyncStatusColor();

// The 12 by 12 point red dot that tells the user to act (drawn at twice
// the point size for sharp high-density screens).
QMCORESYNC_EXPORT QImage QMSyncStatusRedDotImage();

// [dot attachment 12x12, gap attachment 8x0 — both only when showRedDot]
// + simpleDescription in QMSyncStatusColor(). The dot character carries
// "Action Required" as its tool tip (what a screen reader would say).
QMCORESYNC_EXPORT platform::AttributedString QMSyncStatusAttributedStringForStatus(
    const QMNetServicesStatusValue& status);

// The summary status of the shared net services; "unknown" when none are
// set up yet.
QMCORESYNC_EXPORT QMNetServicesStatusValue QMSyncStatusSummaryStatus();
QMCORESYNC_EXPORT platform::AttributedString QMSyncStatusSummaryAttributedString();
// Only when the summary status needs the user: a fatal error, paused or
// disabled sync; none otherwise.
QMCORESYNC_EXPORT std::optional<platform::AttributedString> QMSyncStatusActionRequiredOnlyAttributedString(
    const QMNetServicesStatusValue& status);
QMCORESYNC_EXPORT std::optional<platform::AttributedString> QMSyncStatusSummaryActionRequiredOnlyAttributedString();
