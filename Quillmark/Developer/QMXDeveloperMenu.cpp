// The Developer menu of the menu bar, added only on a developer's machine.
#include "Quillmark/Developer/QMXDeveloperMenu.h"

#include "Quillmark/Developer/CrashLoggingView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Responder.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// The target of the menu's commands, one per process.
class QMXDeveloperCommands : public QObject, public platform::Responder {
public:
    explicit QMXDeveloperCommands(QObject* parent)
        : QObject(parent)
    {
        // The string must equal the selector given to the menu item in addTo; the item finds its
        // action by this text.
        registerAction(QStringLiteral("showCrashLoggingTest:"),
            [](const platform::ActionSender&) { CrashLoggingWindowController::showShared(); });
    }
};

QMXDeveloperCommands* quillmarkDeveloperCommands()
{
    // The object is a child of qApp and dies with it. The QPointer then reads null instead of
    // dangling, and a later call would make a new one.
    static QPointer<QMXDeveloperCommands> commands;
    if (!commands)
        commands = new QMXDeveloperCommands(qApp);
    return commands;
}

} // namespace

QMenu* QMXDeveloperMenu::addTo(QMenuBar* bar)
{
    const QMPrefs* prefs = QMPrefs::sharedPrefs();
    // With no bar, no preferences or the preference off, nothing is created, so the bar gets no
    // empty title.
    if (!bar || !prefs || !prefs->isDeveloperDevice())
        return nullptr;
    QMenu* menu = bar->addMenu(QMXKitLocalizedString(QStringLiteral("&Developer"), QStringLiteral("Main menu title")));
    menu->setObjectName(QStringLiteral("developerMenu"));
    // The target is passed explicitly, and the menu is the action's parent, so both go together.
    menu->addAction(platform::CommandRouter::makeCommandAction(QStringLiteral("showCrashLoggingTest:"),
        QMXKitLocalizedString(QStringLiteral("Crash Logging Test…"), QStringLiteral("Developer menu item")), {}, menu,
        quillmarkDeveloperCommands()));
    platform::CommandRouter::shared().attachMenu(menu);
    return menu;
}
