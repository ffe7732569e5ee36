// The alert that says an entry's text could not take what was brought to it, and why.
#include "QMXKit/MediaViews/QMXEntryBodyRefusalAlert.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include <QWidget>

QString QMXEntryBodyRefusalAlert::nothingAddedTitle()
{
    return QMXKitLocalizedString(QStringLiteral("Nothing was added to this entry"),
        QStringLiteral("Title of the alert of media or a template an unreadable entry refused"));
}

QString QMXEntryBodyRefusalAlert::mergeRefusedTitle()
{
    return QMXKitLocalizedString(QStringLiteral("These entries can\u2019t be merged"),
        QStringLiteral("Title of the alert of a merge refused for an unreadable entry"));
}

// The refusal is logged before the window is looked at, so it leaves a trace even when no alert
// can be shown. `window` may be any widget inside a window: its top-level window is used.
QPointer<platform::Alert> QMXEntryBodyRefusalAlert::show(QWidget* window, const QString& title, const QMError& refusal)
{
    QMXLogError("%@: %@", title, refusal.localizedDescription());
    if (!window)
        return nullptr;
    auto* alert = new platform::Alert(window->window());
    alert->setObjectName(QStringLiteral("entryBodyRefusalAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(title);
    alert->setInformativeText(refusal.localizedDescription());
    alert->addButton(QMXKitLocalizedString(QStringLiteral("OK"), QStringLiteral("Button to dismiss alert")));
    // The alert frees itself when closed; the guarded pointer, taken before it is displayed, then
    // reads null for the caller.
    QPointer<platform::Alert> shown(alert);
    alert->displayForWindow(window->window());
    return shown;
}

bool QMXEntryBodyRefusalAlert::refusesAdditions(QMEntry* entry, QWidget* window)
{
    // No entry and an entry whose body may change both end as an empty optional, and so as false.
    const std::optional<QMError> refusal = entry ? entry->bodyChangeRefusal() : std::nullopt;
    if (!refusal)
        return false;
    // Without a window this only logs, and the answer is still true: the caller must not add
    // anything.
    show(window, nothingAddedTitle(), *refusal);
    return true;
}
