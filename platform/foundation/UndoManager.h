#pragma once
// A small undo manager: a stack of undo groups and a stack of redo groups.
// An action registered while undoing goes to the redo stack; one registered
// otherwise goes to the undo stack and, unless it comes from a redo, clears
// the redo stack. Actions registered between beginUndoGrouping() and the
// matching endUndoGrouping() undo together; outside a group each action is
// a group of its own. Used on one thread (the thread of the objects its
// actions touch); it takes no lock.
//
// It posts to the default notification centre, with itself as the sender:
// UndoManagerDidOpenUndoGroupNotification after every beginUndoGrouping(),
// UndoManagerWillCloseUndoGroupNotification before every endUndoGrouping()
// that closes a level, and UndoManagerWillUndoChangeNotification /
// UndoManagerDidUndoChangeNotification around an undo() that runs a group.

#include "platform_foundation_export.h"
#include <QString>

#include <functional>
#include <vector>

namespace platform {

inline const QString UndoManagerDidOpenUndoGroupNotification
    = QStringLiteral("QMUndoManagerDidOpenUndoGroupNotification");
inline const QString UndoManagerWillCloseUndoGroupNotification
    = QStringLiteral("QMUndoManagerWillCloseUndoGroupNotification");
inline const QString UndoManagerWillUndoChangeNotification = QStringLiteral("QMUndoManagerWillUndoChangeNotification");
inline const QString UndoManagerDidUndoChangeNotification = QStringLiteral("QMUndoManagerDidUndoChangeNotification");

class PLATFORM_FOUNDATION_EXPORT UndoManager {
public:
    using Action = std::function<void()>;

    UndoManager() = default;
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Records `action` as the undo of what the caller just did. The target
    // the action works on is captured by the action itself.
    void registerUndo(Action action);
    // Names the group being recorded (the one undo() would run next when
    // no group is open); ignored when nothing has been registered.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupingLevel; }

    bool canUndo() const;
    bool canRedo() const;
    // Runs the newest undo group (its actions newest first); what they
    // register becomes the redo group. Nothing when canUndo() is false.
    void undo();
    // Runs the newest redo group; what it registers becomes an undo group.
    void redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    void removeAllActions();

private:
    struct Group {
        std::vector<Action> actions;
        QString name;
    };
    std::vector<Group>& targetStack();
    void run(std::vector<Group>& from, bool undoing);

    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    int m_groupingLevel = 0;
    bool m_openGroupStarted = false;
    bool m_undoing = false;
    bool m_redoing = false;
};

} // namespace platform
