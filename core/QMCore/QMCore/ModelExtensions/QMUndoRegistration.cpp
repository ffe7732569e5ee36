/*
 * Records closures in groups on two stacks and runs them back. registerUndo() puts an action on
 * the stack that targetStack() picks, and run() executes a group while a flag steers whatever its
 * actions register to the opposite stack; this is how a redo comes to exist. One flag,
 * m_openGroupStarted, tells both explicit grouping and a running undo or redo whether their group
 * has been created yet.
 */
#include "QMCore/ModelExtensions/QMUndoRegistration.h"

#include "platform/foundation/NotificationCenter.h"

#include <utility>

std::vector<QMUndoManager::Group>& QMUndoManager::targetStack()
{
    // During a redo the target is the undo stack, just as for a fresh action; only an undo diverts
    // to the redo stack.
    return m_undoing ? m_redoStack : m_undoStack;
}

void QMUndoManager::registerUndo(Action action)
{
    if (!action)
        return;
    std::vector<Group>& stack = targetStack();
    // Inside an open group, or while undo()/redo() collects its opposite,
    // actions join the newest group.
    const bool joinNewest = (m_groupingLevel > 0 && m_openGroupStarted) || ((m_undoing || m_redoing) && m_openGroupStarted);
    // Outside a grouping each action gets its own group. Begin, A, B, end, C leaves {A, B} and
    // {C}: the first undo runs C, the second B and then A.
    if (!joinNewest || stack.empty()) {
        stack.push_back(Group{});
        if (m_groupingLevel > 0 || m_undoing || m_redoing)
            m_openGroupStarted = true;
    }
    stack.back().actions.push_back(std::move(action));
    // Only a fresh action invalidates the redo stack; actions registered by a redo must keep the
    // groups still waiting there.
    if (!m_undoing && !m_redoing)
        m_redoStack.clear();
}

void QMUndoManager::setActionName(const QString& name)
{
    std::vector<Group>& stack = targetStack();
    if (!stack.empty())
        stack.back().name = name;
}

QString QMUndoManager::undoActionName() const
{
    return m_undoStack.empty() ? QString() : m_undoStack.back().name;
}

QString QMUndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().name;
}

void QMUndoManager::beginUndoGrouping()
{
    // Only the outermost level starts afresh, so nested groupings join the outer group. No group
    // is pushed until an action arrives, so an empty grouping leaves nothing to undo.
    if (m_groupingLevel++ == 0)
        m_openGroupStarted = false;
    platform::NotificationCenter::defaultCenter().post(QMUndoManagerDidOpenUndoGroupNotification, this);
}

void QMUndoManager::endUndoGrouping()
{
    if (m_groupingLevel == 0)
        return;
    // Posted before the level drops, so observers still see the grouping as open.
    platform::NotificationCenter::defaultCenter().post(QMUndoManagerWillCloseUndoGroupNotification, this);
    if (--m_groupingLevel == 0)
        m_openGroupStarted = false;
}

bool QMUndoManager::canUndo() const
{
    return !m_undoStack.empty();
}

bool QMUndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void QMUndoManager::run(std::vector<Group>& from, bool undoing)
{
    // An action that calls undo() or redo() while a group runs has no effect.
    if (from.empty() || m_undoing || m_redoing)
        return;
    // Taken off the stack before it runs, so an action that alters the stacks, such as through
    // removeAllActions(), cannot destroy the group being executed.
    Group group = std::move(from.back());
    from.pop_back();
    bool& flag = undoing ? m_undoing : m_redoing;
    flag = true;
    m_openGroupStarted = false;
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it)
        (*it)();
    // The opposite group gets the name of the group it reverses unless an
    // action named it.
    std::vector<Group>& opposite = undoing ? m_redoStack : m_undoStack;
    // If the actions registered nothing, the flag is still false and the newest opposite group is
    // an older one, which must keep its name.
    if (m_openGroupStarted && !opposite.empty() && opposite.back().name.isEmpty())
        opposite.back().name = group.name;
    flag = false;
    m_openGroupStarted = false;
}

void QMUndoManager::undo()
{
    // Checks the same conditions as run(), so that no notifications go out for an undo that would
    // run nothing.
    if (m_undoStack.empty() || m_undoing || m_redoing)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(QMUndoManagerWillUndoChangeNotification, this);
    run(m_undoStack, true);
    center.post(QMUndoManagerDidUndoChangeNotification, this);
}

void QMUndoManager::redo()
{
    run(m_redoStack, false);
}

void QMUndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_openGroupStarted = false;
}
