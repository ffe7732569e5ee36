// The kit's ready-made alerts and the guard shown before editing a read-only entry.
#include "QMXKit/Alerts/QMXAlert.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include <QWidget>

namespace {

// Builds alerts from localized texts and returns them unshown, without a parent, so the caller has
// to show and delete them. The read-only guard is such a caller: it builds its alert, shows it as
// a sheet or modally, and records consent on the entry. Titles are added in list order, and that
// order carries meaning, as the guard takes the first button for consent.
platform::Alert* kitAlert(const QString& message, const QString& informative, const QStringList& buttons)
{
    auto* alert = new platform::Alert();
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    for (const QString& title : buttons)
        alert->addButton(title);
    return alert;
}

// Shared by the media and export alerts, so one translation serves both.
QString okButtonTitle()
{
    return QMXKitLocalizedString(QStringLiteral("OK"), QStringLiteral("OK button to dismiss a photo insertion error."));
}

} // namespace

platform::Alert* QMXAlert::alertForInvalidPhotoFile()
{
    return kitAlert(QMXKitLocalizedString(QStringLiteral("Invalid media file"),
                        QStringLiteral("Alert message for attempt to insert an invalid photo.")),
        QMXKitLocalizedString(QStringLiteral("The selected media file could not be read. Please choose another."),
            QStringLiteral("Alert details on what do do about the attempt to insert an invalid photo.")),
        { okButtonTitle() });
}

platform::Alert* QMXAlert::alertForExportError()
{
    return kitAlert(QMXKitLocalizedString(
                        QStringLiteral("Export Problem"), QStringLiteral("Alert message for problem during export.")),
        QMXKitLocalizedString(QStringLiteral("The export could not be completed."),
            QStringLiteral("Alert details on the export attempt.")),
        { okButtonTitle() });
}

platform::Alert* QMXAlert::alertForTrashedEntryWhileRecordingVideo()
{
    return kitAlert(QMXKitLocalizedString(QStringLiteral("Entry Trashed"),
                        QStringLiteral("Title of alert informing the user that an entry was trashed")),
        QMXKitLocalizedString(QStringLiteral("The original entry was trashed while recording was in progress. A new "
                                             "entry has been created for your recording."),
            QStringLiteral(
                "Alert message informing the user that an entry was trashed while a video was being recorded.")),
        { QMXKitLocalizedString(QStringLiteral("Ok"), QStringLiteral("Confirmation button")) });
}

// "Edit Anyway" must stay first: the guard compares the response with AlertFirstButtonReturn.
platform::Alert* QMXAlert::alertForUneditableEntryWithMessage(const QString& message)
{
    return kitAlert(QMXKitLocalizedString(QStringLiteral("Are you sure you want to edit this entry?"),
                        QStringLiteral("Alert message for confirming user wants to edit an entry.")),
        message,
        { QMXKitLocalizedString(QStringLiteral("Edit Anyway"),
              QStringLiteral("Edit the entry, even though we have warned the user about a problem.")),
            QMXKitLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Cancel the current action.")) });
}

// False means that nothing stands in the way of editing: no entry, one that is not read-only, or
// one already overridden. True means that this attempt is held back, even if the user has just
// agreed; the consent is kept on the entry, so the next call returns false.
bool QMXAlert::displayAlertForUneditableEntryIfNeeded(QMEntry* entry, QWidget* window)
{
    if (!entry || !entry->isReadOnly() || entry->overrideFeatureFlagEditability)
        return false;
    // No override is possible, so there is nothing to ask: the edit is held back without an alert.
    if (!entry->allowsEditableStatusOverride())
        return true;
    QString message;
    // The text comes through a callback and is used on the next line, so the callback has to run
    // before this call returns.
    entry->nonEditabilityUserMessage([&](const QString& text) { message = text; });
    platform::Alert* alert = alertForUneditableEntryWithMessage(message);
    // Any response other than the first button leaves the entry as it was.
    const auto answer = [entry](platform::ModalResponse response) {
        if (response == platform::AlertFirstButtonReturn)
            entry->overrideFeatureFlagEditability = true;
    };
    // A sheet needs a visible window to hang from. This path returns before the user has answered,
    // so the answer is handled in the callback.
    if (window && window->isVisible()) {
        alert->beginSheetModal(window, [alert, answer](platform::ModalResponse response) {
            answer(response);
            // The alert is still delivering its response here, so its deletion waits for the event
            // loop.
            alert->deleteLater();
        });
    } else {
        // runModal() returns only after the answer, so the alert can be deleted directly.
        answer(alert->runModal());
        delete alert;
    }
    return true;
}
