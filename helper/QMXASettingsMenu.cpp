// The helper's settings menu: its items, the next reminder and reminder titles refreshed on
// showing, location, the main application and quitting.
#include "QMXASettingsMenu.h"

#include "AgentDateFormatting.h"
#include "AgentMainApplication.h"
#include "ReminderAlarm.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Builds the menu once in the constructor, stores a tag in the data of each item, and reads live
// state again whenever the menu is about to show. Clicks run the clicked methods, which change the
// reminder manager and alarm or the shared preferences, or open a quillmark2 link for the main
// application. The two quit steps live in function-local statics handed out by reference, so
// setQuitHandlers replaces them for every menu in the process.
std::function<void()>& quitMainApplicationHandler()
{
    static std::function<void()> handler = [] { AgentMainApplication::askToQuit(); };
    return handler;
}

std::function<void()>& quitHelperHandler()
{
    // The exit is posted, not called, so the click that asked for it returns first. A direct exit
    // also has no effect while no event loop runs; a posted one waits for the loop.
    static std::function<void()> handler = [] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    return handler;
}

} // namespace

// Both handlers are written on each call, and an empty function puts the default back: passing f
// and nullptr installs f for the main application and restores the posted exit for the helper.
void QMXASettingsMenu::setQuitHandlers(std::function<void()> quitMainApplication, std::function<void()> quitHelper)
{
    quitMainApplicationHandler()
        = quitMainApplication ? std::move(quitMainApplication) : [] { AgentMainApplication::askToQuit(); };
    quitHelperHandler() = quitHelper ? std::move(quitHelper) : [] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
}

QMXASettingsMenu::QMXASettingsMenu(ReminderAlarm* alarm, QWidget* parent)
    : QMenu(parent)
    , m_reminderAlarm(alarm)
{
    addItem(NextReminderTag, nullptr);
    addItem(ToggleRemindersTag, &QMXASettingsMenu::clickedToggleReminders);
    addSeparator();
    QAction* location = addItem(AddLocationTag, &QMXASettingsMenu::clickedAddLocation);
    location->setCheckable(true);
    // Setting the check from code emits toggled, not triggered, so this does not run
    // clickedAddLocation and flip the preference.
    location->setChecked(QMXPrefs::sharedPrefs().addLocationAutomatically());
    addSeparator();
    addItem(OpenTag, &QMXASettingsMenu::clickedOpenQuillmark);
    addItem(PreferencesTag, &QMXASettingsMenu::clickedShowPreferences);
    addSeparator();
    addItem(QuitTag, &QMXASettingsMenu::clickedQuitMenuApp);
    connect(this, &QMenu::aboutToShow, this, &QMXASettingsMenu::update);
}

QAction* QMXASettingsMenu::addItem(int tag, void (QMXASettingsMenu::*action)())
{
    QAction* item = addAction(localizedMenuItemTemplateForTag(tag));
    item->setData(tag);
    if (action)
        connect(item, &QAction::triggered, this, action);
    else
        item->setEnabled(false); // nothing to do: shown greyed
    return item;
}

QAction* QMXASettingsMenu::itemWithTag(int tag) const
{
    // Separators carry no tag and their data would read as 0, so they are skipped by kind. An
    // unknown tag gives null; update() relies on its three tags having been added by the
    // constructor.
    for (QAction* item : actions())
        if (!item->isSeparator() && item->data().toInt() == tag)
            return item;
    return nullptr;
}

bool QMXASettingsMenu::remindersEnabled() const
{
    // The alarm pointer turns null when the alarm is destroyed, so it is tested before its
    // manager; without either, reminders count as off.
    return m_reminderAlarm && m_reminderAlarm->manager() && m_reminderAlarm->manager()->remindersAreEnabled();
}

QString QMXASettingsMenu::localizedMenuItemTemplateForTag(int tag) const
{
    const bool on = remindersEnabled();
    switch (tag) {
    case NextReminderTag: {
        if (!on)
            return QMMainLocalizedString(QStringLiteral("Reminders: Off"),
                QStringLiteral("Menu item indicating that reminders are disabled. Non-interactive."));
        const QString format = QMMainLocalizedString(QStringLiteral("Next Reminder: %@"),
            QStringLiteral("Menu item indicating the date/time of the next reminder. Non-interactive."));
        // Holds a value only if the alarm exists, which is why the alarm can be used below without
        // another test. With no date the title becomes "Next Reminder: None".
        std::optional<QDateTime> next;
        if (m_reminderAlarm)
            next = m_reminderAlarm->nextAlarmDate();
        // No enabled reminder has a next time.
        const QString when = next ? agentRelativeShortDateTime(*next, m_reminderAlarm->currentDate())
                                  : QMMainLocalizedString(QStringLiteral("None"),
                                      QStringLiteral("Stands for the date of the next reminder when there is none."));
        return QString(format).replace(QStringLiteral("%@"), when);
    }
    case ToggleRemindersTag:
        // The title names what a click will do, so it is the opposite of the current state.
        return on ? QMMainLocalizedString(
                   QStringLiteral("Disable Reminders"), QStringLiteral("Menu item that disables reminders"))
                  : QMMainLocalizedString(
                      QStringLiteral("Enable Reminders"), QStringLiteral("Menu item that enables reminders"));
    case AddLocationTag:
        return QMMainLocalizedString(QStringLiteral("Add Location"),
            QStringLiteral("Menu item that adds the users current location to an entry"));
    case OpenTag:
        return QMMainLocalizedString(
            QStringLiteral("Open Quillmark"), QStringLiteral("Menu item that opens the main Quillmark app"));
    case PreferencesTag:
        return QMMainLocalizedString(
            QStringLiteral("Preferences..."), QStringLiteral("Menu item that opens a preferences window"));
    case QuitTag:
        return QMMainLocalizedString(
            QStringLiteral("Quit Quillmark"), QStringLiteral("Menu item that quits the Quillmark app"));
    default:
        return QString();
    }
}

void QMXASettingsMenu::update()
{
    // Hides QWidget::update(), which is not virtual: a call through a QWidget pointer still asks
    // for a repaint and leaves the titles alone.
    itemWithTag(NextReminderTag)->setText(localizedMenuItemTemplateForTag(NextReminderTag));
    itemWithTag(ToggleRemindersTag)->setText(localizedMenuItemTemplateForTag(ToggleRemindersTag));
    itemWithTag(AddLocationTag)->setChecked(QMXPrefs::sharedPrefs().addLocationAutomatically());
}

void QMXASettingsMenu::clickedToggleReminders()
{
    if (!m_reminderAlarm || !m_reminderAlarm->manager())
        return;
    // Read before the switch, since it decides below whether the alarm stops or is reset and
    // started. The titles follow at the next showing.
    const bool wasOn = m_reminderAlarm->manager()->remindersAreEnabled();
    m_reminderAlarm->manager()->setRemindersAreEnabled(!wasOn);
    if (wasOn) {
        m_reminderAlarm->stop();
    } else {
        m_reminderAlarm->reset();
        m_reminderAlarm->start();
    }
}

void QMXASettingsMenu::clickedAddLocation()
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // The preference decides, not the check mark, which Qt has already flipped by now. If the
    // preference was turned on elsewhere while the menu stood open unchecked, the click turns it
    // off and the mark is set back to match.
    const bool on = !prefs.addLocationAutomatically();
    prefs.setAddLocationAutomatically(on);
    itemWithTag(AddLocationTag)->setChecked(on);
    if (on && m_menuDelegate)
        m_menuDelegate->locationSettingsUpdated();
}

void QMXASettingsMenu::clickedOpenQuillmark()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("quillmark2://open")));
}

void QMXASettingsMenu::clickedShowPreferences()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("quillmark2://preferences")));
}

void QMXASettingsMenu::clickedQuitMenuApp()
{
    // The main application is asked first; by default the helper's own exit is only posted after
    // that.
    quitMainApplicationHandler()();
    quitHelperHandler()();
}
