#pragma once
// The command router: every user command is a selector text ("copy:",
// "newEntry:"); menu items, toolbar buttons, command-strip buttons and key
// bindings are views of commands, so they can never disagree. A command
// without a target goes to the first object of the current chain that
// responds to it: the key window's responder chain, then the main window's
// (when a sheet or popover is key), then the application delegate. A menu
// validates its items each time it is about to show; toolbars validate
// theirs whenever the focus, the active window or a command may have changed
// what is enabled.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/Responder.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace platform {

class PLATFORM_UI_EXPORT CommandRouter : public QObject {
    Q_OBJECT
public:
    static CommandRouter& shared();
    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    // The active window; null when the application has none.
    static QWidget* keyWindow();
    // The window the user works in: the key window, or the window that a key
    // sheet, popover or dialog belongs to.
    static QWidget* mainWindow();
    // The objects an untargeted command visits, in order.
    static QList<QObject*> currentChain();

    // Where the command would go: `target` itself when it responds, else
    // (without a target) the first object of the current chain that
    // responds; null when no one does.
    QObject* targetForAction(const QString& action, QObject* target = nullptr) const;
    // Performs the command there; false when no one took it. Does not ask
    // for validation: programs send what they mean to send.
    bool sendAction(const QString& action, QObject* target = nullptr, const ActionSender& sender = {});
    // Whether the command is enabled now: someone responds and does not
    // refuse it. `item` is the menu item or toolbar action asking.
    bool validate(const QString& action, QObject* target = nullptr, QAction* item = nullptr) const;

    // A QAction for a command; triggering it validates and then sends the
    // command (to `target` when given, else untargeted) with the action as
    // sender. The shortcut is a window shortcut of whatever window holds it.
    static QAction* makeCommandAction(const QString& selector, const QString& title, const QKeySequence& shortcut = {},
        QObject* parent = nullptr, QObject* target = nullptr);
    // The selector of a command action; empty for any other action.
    static QString selectorOf(const QAction* action);
    static QObject* targetOf(const QAction* action);

    // Validates the menu's command actions (and its submenus') each time it
    // is about to show. Once it has closed they are enabled again, so their
    // shortcuts reach the trigger, which validates before it sends.
    void attachMenu(QMenu* menu);
    // Keeps the command actions of a toolbar (or any widget that shows
    // actions) validated.
    void attachToolBar(QWidget* bar);
    // Validates these actions now.
    void validateActions(const QList<QAction*>& actions);
    // Asks for a toolbar validation after the current event.
    void setNeedsValidation();
    void validateToolBarsNow();

signals:
    // After a command went out: whether someone performed it.
    void actionSent(const QString& action, bool performed);

private:
    void trigger(QAction* action);

    QList<QPointer<QWidget>> m_toolBars;
    bool m_validationPending = false;
};

} // namespace platform
