#pragma once
// A small undo manager: a stack of undo actions and a stack of redo actions.
// An action registered while undoing goes to the redo stack; one registered
// otherwise goes to the undo stack and, unless it comes from a redo, clears
// the redo stack. Actions registered between beginUndoGrouping() and the
// matching endUndoGrouping() undo together. Used on one thread (the thread
// of the objects its actions touch); it takes no lock.
//
// It posts to the default notification centre, with itself as the sender:
// QMUndoManagerDidOpenUndoGroupNotification after every beginUndoGrouping(),
// QMUndoManagerWillCloseUndoGroupNotification before every endUndoGrouping()
// that closes a level, and QMUndoManagerWillUndoChangeNotification /
// QMUndoManagerDidUndoChangeNotification around an undo() that runs a group.

#include <QString>

#include <functional>
#include <vector>

inline const QString QMUndoManagerDidOpenUndoGroupNotification = QStringLiteral("QMUndoManagerDidOpenUndoGroupNotification");
inline const QString QMUndoManagerWillCloseUndoGroupNotification = QStringLiteral("QMUndoManagerWillCloseUndoGroupNotification");
inline const QString QMUndoManagerWillUndoChangeNotification = QStringLiteral("QMUndoManagerWillUndoChangeNotification");
inline const QString QMUndoManagerDidUndoChangeNotification = QStringLiteral("QMUndoManagerDidUndoChangeNotification");

class QMUndoManager {
public:
    using Action = std::function<void()>;

    QMUndoManager() = default;
    QMUndoManager(const QMUndoManager&) = delete;
    QMUndoManager& operator=(const QMUndoManager&) = delete;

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
