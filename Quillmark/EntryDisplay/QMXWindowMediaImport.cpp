// Media brought into an entry through a window: the pasteboard handler bound to it, with tracking
// and alerts.
#include "Quillmark/EntryDisplay/QMXWindowMediaImport.h"

#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ModalResponse.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

namespace QMXWindowMediaImport {

namespace {

// Starts an import of media into an entry, then settles whether the entry takes over the media's
// date and place. loadAttachments wraps file URLs as results for loadPasteboardResults, whose
// handler reports an attachment back through entryMetadataHandler. From there
// askUserToUseInfoFromMedia finds a place, asynchronously when the attachment has one, and
// alertFor applies the metadata at once, shows a sheet or does nothing. Both the silent path and
// the sheet's first button end in applyAttachmentMetadata. The callbacks hold the controller
// weakly, so once it is gone no question is asked.
const QString kPromptScreen = QStringLiteral("useAttachmentMetadataPrompt");
const QString kPromptYes = QStringLiteral("useAttachmentMetadataPrompt_yes");
const QString kPromptNo = QStringLiteral("useAttachmentMetadataPrompt_no");

// Gives null both for an empty pointer and for an object of another class, so one check covers "no
// usable place".
QMLocation* asLocation(const std::shared_ptr<platform::ManagedObject>& object)
{
    return dynamic_cast<QMLocation*>(object.get());
}

// Declared ahead because askUserToUseInfoFromMedia calls it above its definition. `location` is a
// bare pointer; `keepAlive` carries the shared ownership of it, when the caller has one, until the
// sheet is answered.
platform::Alert* alertFor(platform::WindowController* controller, QMAttachment* attachment, QMLocation* location,
    std::shared_ptr<platform::ManagedObject> keepAlive);

} // namespace

QWidget* importWindow(platform::WindowController* controller)
{
    // The controller's loaded window wins even while hidden; the visibility test below is for the
    // fallback only.
    if (controller && controller->windowIfLoaded())
        return controller->windowIfLoaded();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // topLevelWidgets() lists hidden widgets too, so a showing one is preferred. If none
        // shows, the first of the list is taken, and null comes back only when the application has
        // no top-level widget.
        if (window->isWindow() && !window->isHidden())
            return window;
    }
    return windows.isEmpty() ? nullptr : windows.front();
}

void loadPasteboardResults(platform::WindowController* controller, const QList<QMXPasteboardResult>& results,
    QMEntry* entry, std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController)
{
    QWidget* window = importWindow(controller);
    if (!window)
        return;
    const std::shared_ptr<QMXPasteboardAttachmentHandler> handler = QMXPasteboardAttachmentHandler::make(window, entry);
    QPointer<platform::WindowController> weakController(controller);
    // The callback may run after the controller has gone; the QPointer then reads null and the
    // question is skipped. It is set before the insert below, so that an attachment reported
    // during the insert is not missed.
    handler->entryMetadataHandler = [weakController](QMAttachment* attachment) {
        if (weakController)
            askUserToUseInfoFromMedia(weakController, attachment);
    };
    handler->insertAttachmentPasteboardResults(
        results, QMLoggedMediaSource::pasteboard(), std::move(progressController));
}

void loadAttachments(platform::WindowController* controller, const QList<QUrl>& urls, QMEntry* entry,
    std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController)
{
    QList<QMXPasteboardResult> results;
    results.reserve(urls.size());
    for (const QUrl& url : urls)
        results.append(QMXPasteboardResult::withURL(url, std::nullopt));
    loadPasteboardResults(controller, results, entry, std::move(progressController));
}

void askUserToUseInfoFromMedia(platform::WindowController* controller, QMAttachment* attachment)
{
    if (!attachment)
        return;
    QMLocation* location = attachment->location();
    // Nothing to look up, so the question goes out at once, on the date alone.
    if (!location) {
        alertApplyMetadataIfNecessary(controller, attachment, nullptr);
        return;
    }
    QPointer<platform::WindowController> weakController(controller);
    // Without a geocoder's answer the attachment's own place is still
    // offered, as a copy for the entry.
    std::shared_ptr<platform::ManagedObject> ownPlace = location->copy();
    location->fetchDetailsWithCompletion([weakController, attachment, ownPlace](QMDetachedObject found) {
        // A missing answer and an answer that is no location both fail the cast, and the copy made
        // before the lookup takes over.
        std::shared_ptr<platform::ManagedObject> place = asLocation(found) ? found : ownPlace;
        // The alert is user interface, so the answer moves to the main queue first. `place` goes
        // along twice: as the bare location and as its owner.
        platform::DispatchQueue::main().async([weakController, attachment, place] {
            if (weakController)
                alertFor(weakController, attachment, asLocation(place), place);
        });
    });
}

platform::Alert* alertApplyMetadataIfNecessary(
    platform::WindowController* controller, QMAttachment* attachment, QMLocation* location)
{
    return alertFor(controller, attachment, location, nullptr);
}

namespace {

// Has three outcomes: the metadata is applied silently, a sheet asks, or nothing happens. Null is
// returned for the first and the last alike, so the caller can't tell them apart by it.
platform::Alert* alertFor(platform::WindowController* controller, QMAttachment* attachment, QMLocation* location,
    std::shared_ptr<platform::ManagedObject> keepAlive)
{
    if (!attachment)
        return nullptr;
    const QDateTime date = attachment->date();
    QMEntry* entry = attachment->entry();
    // Both dates must be valid to skip the question. For an entry at 12:00:00, media from 12:19:59
    // is applied here, while media from 12:20:00 goes on to the sheet.
    if (date.isValid() && entry && entry->creationDate().isValid()
        && isCloseEnoughToEntryDate(entry->creationDate(), date)) {
        applyAttachmentMetadata(location, attachment, date);
        return nullptr;
    }
    const PromptTexts texts = promptTextsForMomentType(attachment->momentType());
    const QString informative = mediaInfoDescription(location, date);
    QWidget* window = controller ? controller->windowIfLoaded() : nullptr;
    // An empty description means there is neither a date nor a place to offer. Unlike
    // importWindow, no other window steps in when the controller's is not loaded.
    if (informative.isEmpty() || !window)
        return nullptr;
    // Tracked only after the checks above, so that a question never shown is not counted.
    QMEventTrackingManager::trackScreenViewed(kPromptScreen);
    auto* alert = new platform::Alert(window);
    // The alert deletes itself when it closes, so the pointer returned below is only borrowed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(texts.message);
    alert->setInformativeText(informative);
    // The applying button must be added first: the response handler takes AlertFirstButtonReturn
    // as consent.
    alert->addButton(texts.firstButton);
    // Leaving the entry as it is cancels the question: Escape chooses it.
    alert->setEscapeButton(alert->addButton(QMMainLocalizedString(QStringLiteral("Leave Unchanged"))));
    // `keepAlive` is not used in the body; capturing it keeps the place alive for as long as the
    // handler exists.
    alert->beginSheetModal(window, [location, attachment, date, keepAlive](platform::ModalResponse response) {
        handleUseAttachmentMetadataPromptResponse(static_cast<int>(response), location, attachment, date);
    });
    return alert;
}

} // namespace

bool isCloseEnoughToEntryDate(const QDateTime& entryDate, const QDateTime& mediaDate)
{
    if (!entryDate.isValid() || !mediaDate.isValid())
        return false;
    // Whole minutes, truncated towards zero.
    const qint64 minutes = entryDate.secsTo(mediaDate) / 60;
    // The absolute value makes the limit the same on both sides: 1199 seconds before the entry
    // truncates to -19 and is close, 1200 seconds gives -20 and is not.
    return std::llabs(minutes) < closeEnoughMinutes;
}

// Each kind of media has its own whole sentence as the key, so no translation has to fit a word
// into a gap.
PromptTexts promptTextsForMomentType(const QString& momentType)
{
    if (momentType == QMEmbeddedURLTypeImage)
        return { QMMainLocalizedString(
                     QStringLiteral("Update this entry's date and location using information from this photo?")),
            QMMainLocalizedString(QStringLiteral("Use Photo Information")) };
    if (momentType == QMEmbeddedURLTypeVideo)
        return { QMMainLocalizedString(
                     QStringLiteral("Update this entry's date and location using information from this video?")),
            QMMainLocalizedString(QStringLiteral("Use Video Information")) };
    if (momentType == QMEmbeddedURLTypeAudio)
        return { QMMainLocalizedString(
                     QStringLiteral("Update this entry's date and location using information from this audio file?")),
            QMMainLocalizedString(QStringLiteral("Use Audio Information")) };
    // Every other moment type, an empty one included, gets the neutral wording.
    return { QMMainLocalizedString(
                 QStringLiteral("Update this entry's date and location using information from this file?")),
        QMMainLocalizedString(QStringLiteral("Use File Information")) };
}

// Returns an empty string when the date is invalid and the place has no text; alertFor relies on
// that to stay silent.
QString mediaInfoDescription(QMLocation* location, const QDateTime& date)
{
    QString text;
    if (date.isValid()) {
        QMLocalizedDateFormatter formatter;
        formatter.setDateStyle(QMLocalizedDateFormatter::Style::mediumStyle);
        formatter.setTimeStyle(QMLocalizedDateFormatter::Style::mediumStyle);
        if (location) {
            // The place's own zone comes first, then one worked out from its coordinate, so the
            // time reads as it did where the media was taken. Without a location the formatter
            // keeps its default zone.
            const std::optional<QTimeZone> own = location->timeZone();
            formatter.setTimeZone(
                own ? own : std::optional<QTimeZone>(TimeZoneFallback::timeZoneForCoordinate(location->coordinate())));
        }
        text = formatter.stringFromDate(date);
    }
    if (location) {
        const QString place = QMLocationFormatter().stringForObjectValue(location);
        if (!place.isEmpty()) {
            // The line break goes only between two parts, so a place alone does not start with an
            // empty line.
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += place;
        }
    }
    return text;
}

void applyAttachmentMetadata(QMLocation* location, QMAttachment* attachment, const QDateTime& date)
{
    QMEntry* entry = attachment ? attachment->entry() : nullptr;
    if (!entry)
        return;
    // A missing place or an invalid date leaves the entry's own value as it was.
    if (location)
        entry->cancelFetchAndSetLocation(location);
    if (date.isValid())
        entry->setCreationDate(date);
    // Comes last, so that the lookup starts from the new place and date.
    entry->fetchWeatherIfPossible();
}

void handleUseAttachmentMetadataPromptResponse(
    int response, QMLocation* location, QMAttachment* attachment, const QDateTime& date)
{
    // Any response but the first button counts as a refusal, Escape included, and leaves the entry
    // untouched.
    if (response == static_cast<int>(platform::AlertFirstButtonReturn)) {
        QMEventTrackingManager::trackButtonTapped(kPromptYes);
        applyAttachmentMetadata(location, attachment, date);
    } else {
        QMEventTrackingManager::trackButtonTapped(kPromptNo);
    }
}

} // namespace QMXWindowMediaImport
