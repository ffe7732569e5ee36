// The undo manager: registering actions, their names, groups, undo and redo stacks, and the
// notifications around them.
#include "platform/foundation/UndoManager.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <utility>

namespace platform {

// Only undoing switches to the redo stack. Actions registered during a redo land on the undo
// stack, as ordinary ones do.
std::vector<UndoManager::Group>& UndoManager::targetStack()
{
    return m_undoing ? m_redoStack : m_undoStack;
}

void UndoManager::registerUndo(Action action)
{
    if (!action)
        return;
    std::vector<Group>& stack = targetStack();
    // Inside an open group, or while undo()/redo() collects its opposite,
    // actions join the newest group.
    const bool joinNewest
        = (m_groupingLevel > 0 && m_openGroupStarted) || ((m_undoing || m_redoing) && m_openGroupStarted);
    // Outside a group, registering A then B pushes two groups, undone one at a time. Between begin
    // and end, A pushes a group and sets the flag, and B joins it. A group in which nothing is
    // registered therefore leaves no empty entry on the stack.
    if (!joinNewest || stack.empty()) {
        stack.push_back(Group {});
        if (m_groupingLevel > 0 || m_undoing || m_redoing)
            m_openGroupStarted = true;
    }
    stack.back().actions.push_back(std::move(action));
    // A new change makes the redo groups stale. A redo must not clear them, or redoing one step
    // would lose the steps after it.
    if (!m_undoing && !m_redoing)
        m_redoStack.clear();
}

void UndoManager::setActionName(const QString& name)
{
    std::vector<Group>& stack = targetStack();
    if (!stack.empty())
        stack.back().name = name;
}

QString UndoManager::undoActionName() const
{
    return m_undoStack.empty() ? QString() : m_undoStack.back().name;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().name;
}

void UndoManager::beginUndoGrouping()
{
    // Only the outermost level starts a new group: begin, A, begin, B, end, C, end gives one group
    // of three actions.
    if (m_groupingLevel++ == 0)
        m_openGroupStarted = false;
    NotificationCenter::defaultCenter().post(UndoManagerDidOpenUndoGroupNotification, this);
}

void UndoManager::endUndoGrouping()
{
    if (m_groupingLevel == 0)
        return;
    // Posted before the level drops, so an action registered by an observer during this post still
    // joins the closing group.
    NotificationCenter::defaultCenter().post(UndoManagerWillCloseUndoGroupNotification, this);
    if (--m_groupingLevel == 0)
        m_openGroupStarted = false;
}

bool UndoManager::canUndo() const
{
    return !m_undoStack.empty();
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void UndoManager::run(std::vector<Group>& from, bool undoing)
{
    if (from.empty() || m_undoing || m_redoing)
        return;
    // Moved off the stack before its actions run, because they may register actions or clear the
    // stacks while the loop walks the group.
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
    // The flag tells that the actions registered something. Without it, an undo that registers
    // nothing would put its name on an older unnamed group of the opposite stack.
    if (m_openGroupStarted && !opposite.empty() && opposite.back().name.isEmpty())
        opposite.back().name = group.name;
    flag = false;
    m_openGroupStarted = false;
}

void UndoManager::undo()
{
    // Repeats the guard in run() so that no notification is posted for an undo that does nothing.
    if (m_undoStack.empty() || m_undoing || m_redoing)
        return;
    auto& center = NotificationCenter::defaultCenter();
    center.post(UndoManagerWillUndoChangeNotification, this);
    run(m_undoStack, true);
    center.post(UndoManagerDidUndoChangeNotification, this);
}

void UndoManager::redo()
{
    run(m_redoStack, false);
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_openGroupStarted = false;
}

} // namespace platform
