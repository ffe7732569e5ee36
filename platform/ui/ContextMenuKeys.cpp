#include "platform/ui/ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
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
