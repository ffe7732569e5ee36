// Context menus from the Menu key and Shift+F10: the keyboard event sent, and opened on a list's
// current row.
#include "platform/ui/ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

bool isShiftF10(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers
        = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return event.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

class ContextMenuKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress)
            m_lastInputWasKey = false;
        else if (type == QEvent::KeyPress)
            m_lastInputWasKey = true;
        // The X11 platform sends the Menu key's context-menu event before the
        // key press itself: the menu it opens is the keyboard's too.
        else if (type == QEvent::ContextMenu
            && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            m_lastInputWasKey = true;
        if (type == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(watched))
                menuShown(menu);
            return false;
        }
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isShiftF10(*key))
            return false;
        // The key is ours, not a shortcut's.
        if (type == QEvent::ShortcutOverride) {
            key->accept();
            return false;
        }
        QWidget* focused = QApplication::focusWidget();
        ContextMenuKeys::open(focused ? focused : static_cast<QWidget*>(watched));
        return true;
    }

private:
    // A menu opened from the keyboard starts at its first item, so a screen
    // reader says where the keys are before an arrow is pressed.
    void menuShown(QMenu* menu)
    {
        if (!m_lastInputWasKey)
            return;
        // Once the menu is on screen: a reader ignores news of an unmapped
        // window. A menu the menu bar opened from the keyboard has its first
        // item already, told as it was chosen: told again, a reader would
        // hear it twice.
        QTimer::singleShot(0, menu, [menu] {
            if (!menu->isVisible() || menu->activeAction())
                return;
            // As the Down key would: the first item that can be chosen, and a
            // submenu there stays closed until asked for.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &down);
        });
    }

    bool m_lastInputWasKey = false;
};

} // namespace

void ContextMenuKeys::install()
{
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new ContextMenuKeyFilter(qApp);
    qApp->installEventFilter(installed);
}

bool ContextMenuKeys::open(QWidget* widget)
{
    if (!widget || !widget->isEnabled())
        return false;
    // Where Qt puts the Menu key's menu.
    const QPoint position = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(
        QContextMenuEvent::Keyboard, position, widget->mapToGlobal(position), QApplication::keyboardModifiers());
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

bool ContextMenuKeys::openOnCurrentRow(QAbstractItemView* list)
{
    if (!list)
        return false;
    QModelIndex row = list->currentIndex();
    if (!row.isValid() && list->selectionModel() && list->selectionModel()->hasSelection()) {
        QModelIndexList selected = list->selectionModel()->selectedIndexes();
        std::sort(selected.begin(), selected.end());
        row = selected.first();
    }
    QWidget* cell = row.isValid() ? list->indexWidget(row) : nullptr;
    return cell && open(cell);
}

} // namespace platform
