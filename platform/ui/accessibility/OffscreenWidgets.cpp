// Widgets kept off screen read as windows that do not show.
#include "platform/ui/accessibility/OffscreenWidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace platform::offscreenwidgets {

namespace {

const char* const offScreenProperty = "platformKeptOffScreen";

bool isKeptOffScreen(const QObject* object)
{
    return object && object->isWidgetType() && object->property(offScreenProperty).toBool();
}

class OffscreenWidgetAccessible final : public QAccessibleWidget {
public:
    explicit OffscreenWidgetAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Window)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.offscreen = true;
        state.focused = false;
        state.active = false;
        return state;
    }
};

// Asked at the widget's own class, before any reading of its base classes.
QAccessibleInterface* offscreenFactory(const QString& className, QObject* object)
{
    if (!isKeptOffScreen(object) || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new OffscreenWidgetAccessible(static_cast<QWidget*>(object));
}

} // namespace

void keepOffScreen(QWidget* widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(&offscreenFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->setProperty(offScreenProperty, true);
    // A reading made before is let go: the next question gets this one.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
    if (read && !dynamic_cast<OffscreenWidgetAccessible*>(read))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(read));
}

} // namespace platform::offscreenwidgets
