// Plain widgets reported focused to screen readers only when they are the
// focus widget, not when their focus proxy is.
#include "platform/ui/accessibility/AccessibleFocus.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>

namespace platform::accessiblefocus {

namespace {

class PlainWidgetAccessible final : public QAccessibleWidget {
public:
    explicit PlainWidgetAccessible(QWidget* widget)
        : QAccessibleWidget(widget)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = isFocusWidget(widget());
        return state;
    }
};

// Asked after the more particular classes of an object found no reader of
// their own, at the step where Qt would read it as a bare widget. A widget
// Qt is destroying is left to Qt (it is by then a bare QWidget, whose own
// reading Qt guards): only objects still of a class derived from QWidget,
// and the viewports of live scroll areas, are read here.
QAccessibleInterface* plainWidgetFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const bool subclass = object->metaObject() != &QWidget::staticMetaObject;
    const auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
    const bool viewport = area && area->viewport() == widget;
    if (!subclass && !viewport)
        return nullptr;
    return new PlainWidgetAccessible(widget);
}

} // namespace

bool isFocusWidget(const QWidget* widget)
{
    return widget && widget == QApplication::focusWidget();
}

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&plainWidgetFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace platform::accessiblefocus
