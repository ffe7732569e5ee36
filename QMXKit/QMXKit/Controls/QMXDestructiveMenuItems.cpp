// Destructive menu items: their mark, and their red in the menus that draw it.
#include "QMXKit/Controls/QMXDestructiveMenuItems.h"

#include "platform/ui/Contrast.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace {
constexpr char destructiveProperty[] = "qm_destructive";
}

void QMXMarkDestructive(QAction* action)
{
    if (action)
        action->setProperty(destructiveProperty, true);
}

bool QMXIsDestructive(const QAction* action)
{
    return action && action->property(destructiveProperty).toBool();
}

QColor QMXDestructiveTextColour(const QPalette& palette)
{
    // Styles paint a menu on its window or base colour, or a shade of one
    // (Fusion lightens the base a little): a margin above 4.5:1 keeps the
    // shade readable too.
    return platform::readableOn(
        QColor(0xe0, 0x1b, 0x24), { palette.color(QPalette::Window), palette.color(QPalette::Base) }, 5.2);
}

QMXMenuWithDestructiveItems::QMXMenuWithDestructiveItems(QWidget* parent)
    : QMenu(parent)
{
}

void QMXMenuWithDestructiveItems::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    if (!QMXIsDestructive(action) || !action->isEnabled())
        return;
    const QColor red = QMXDestructiveTextColour(option->palette);
    for (const QPalette::ColorRole role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText })
        option->palette.setColor(role, red);
}
