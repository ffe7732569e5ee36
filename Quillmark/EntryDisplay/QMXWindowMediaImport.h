#pragma once
// Media brought into an entry through a window (files opened with the
// application, dropped on it or chosen in the entry pane): the kit's
// pasteboard attachment handler does the import, bound to the window; these
// drive it and offer the entry the date and place of the media. Media taken
// less than 20 minutes (in whole minutes) from the entry's time gives the
// entry its date and place without asking; otherwise a sheet asks, naming
// the date and the place.
//
// Any window controller can load media this way. Main thread only.

#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class QMAttachment;
class QMEntry;
class QMLocation;

namespace platform {
class Alert;
class WindowController;
}

namespace QMXWindowMediaImport {

inline constexpr int closeEnoughMinutes = 20;

// The window imports are bound to: the controller's, else the
// application's first top-level window.
QWidget* importWindow(platform::WindowController* controller);

void loadPasteboardResults(platform::WindowController* controller, const QList<QMXPasteboardResult>& results,
    QMEntry* entry, std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController);
// Each file without a type, in order.
void loadAttachments(platform::WindowController* controller, const QList<QUrl>& urls, QMEntry* entry,
    std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController);

// Asks (or applies at once) for the attachment's date and place; the place
// is the attachment's location completed with its place details.
void askUserToUseInfoFromMedia(platform::WindowController* controller, QMAttachment* attachment);
// The question itself, with the place already known (or none). The alert
// shown, if any, is returned.
platform::Alert* alertApplyMetadataIfNecessary(
    platform::WindowController* controller, QMAttachment* attachment, QMLocation* location);

// Whether media taken at `mediaDate` lies close enough to the entry's time
// to take its metadata unasked: fewer than 20 whole minutes either way.
bool isCloseEnoughToEntryDate(const QDateTime& entryDate, const QDateTime& mediaDate);

struct PromptTexts {
    QString message;
    QString firstButton;
};
// The question and its first button for an attachment's moment type.
PromptTexts promptTextsForMomentType(const QString& momentType);
// The date (in the place's zone) and the place's text, one per line.
QString mediaInfoDescription(QMLocation* location, const QDateTime& date);

// The place, the date, then a weather lookup for them, on the attachment's
// entry.
void applyAttachmentMetadata(QMLocation* location, QMAttachment* attachment, const QDateTime& date);
// The answer of the sheet: the first button applies.
void handleUseAttachmentMetadataPromptResponse(
    int response, QMLocation* location, QMAttachment* attachment, const QDateTime& date);

} // namespace QMXWindowMediaImport
