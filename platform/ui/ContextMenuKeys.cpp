#include "platform/ui/ContextMenuKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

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
    QContextMenuEvent event(QContextMenuEvent::Keyboard, position, widget->mapToGlobal(position),
                            QApplication::keyboardModifiers());
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace platform
