#include "QMXKit/Controls/QMXKitAccessibility.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Controls/QMXTextFields.h"

#include <QAccessibleWidget>

namespace {

class KitButtonAccessible : public QAccessibleWidget {
public:
    explicit KitButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        auto* field = qobject_cast<ClickableTextField*>(widget());
        if (field && kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return field->text();
        if (field && kind == QAccessible::Description && widget()->accessibleDescription().isEmpty()
            && !widget()->accessibleName().isEmpty())
            return field->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (auto* button = qobject_cast<QMXMouseTrackingButton*>(widget()))
            button->performClickAction();
        else if (auto* field = qobject_cast<ClickableTextField*>(widget()))
            field->performActionIfPossible();
    }
};

QAccessibleInterface* kitButtonFactory(const QString&, QObject* object)
{
    if (qobject_cast<QMXMouseTrackingButton*>(object) || qobject_cast<ClickableTextField*>(object))
        return new KitButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

namespace QMXKitAccessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&kitButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace QMXKitAccessibility
