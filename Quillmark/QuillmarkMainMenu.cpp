/*
 * Builds the File and Edit menus of a menu bar from actions of the command router. Each item has a
 * command name, a localized title and a standard shortcut, with its menu as parent; both menus are
 * then attached to the router.
 */
#include "Quillmark/QuillmarkMainMenu.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "platform/ui/CommandRouter.h"

#include <QMenu>
#include <QMenuBar>

namespace {

QString menuText(const char* text)
{
    // The titles are read as UTF-8 because some, such as "Find…", hold characters outside ASCII.
    return QMXKitLocalizedString(QString::fromUtf8(text), QStringLiteral("Main menu item"));
}

} // namespace

void QuillmarkMainMenu::populate(QMenuBar* menuBar)
{
    using platform::CommandRouter;
    QMenu* file = menuBar->addMenu(menuText("&File"));
    file->addAction(CommandRouter::makeCommandAction(
        QStringLiteral("handleNewEntry:"), menuText("New Entry"), QKeySequence::New, file));
    file->addSeparator();
    file->addAction(CommandRouter::makeCommandAction(
        QStringLiteral("performClose:"), menuText("Close"), QKeySequence::Close, file));
    file->addAction(CommandRouter::makeCommandAction(
        QStringLiteral("terminate:"), menuText("Quit Quillmark"), QKeySequence::Quit, file));

    QMenu* edit = menuBar->addMenu(menuText("&Edit"));
    edit->addAction(CommandRouter::makeCommandAction(
        QStringLiteral("performFindPanelAction:"), menuText("Find…"), QKeySequence::Find, edit));
    edit->addSeparator();
    edit->addAction(CommandRouter::makeCommandAction(
        QStringLiteral("showPreferences:"), menuText("Preferences…"), QKeySequence::Preferences, edit));

    // The menus are attached once they hold their items.
    CommandRouter::shared().attachMenu(file);
    CommandRouter::shared().attachMenu(edit);
}
