// A widget's links: the widget link and linked parts, the innermost one under a click, and
// focusable parts.
#include "widgets/QMWidgetLinkTarget.h"

#include <QPoint>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kLinkProperty = "qmWidgetLink";

} // namespace

void QMSetWidgetLink(QWidget* widget, const QString& link, const QString& accessibleName)
{
    widget->setProperty(kLinkProperty, link);
    widget->setCursor(Qt::PointingHandCursor);
    widget->setFocusPolicy(Qt::TabFocus);
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
}

std::optional<QString> QMWidgetLinkOf(const QWidget* widget)
{
    const QVariant link = widget ? widget->property(kLinkProperty) : QVariant();
    if (link.typeId() != QMetaType::QString)
        return std::nullopt;
    return link.toString();
}

std::optional<QString> QMWidgetLinkFrom(QWidget* widget, QWidget* root)
{
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        if (std::optional<QString> link = QMWidgetLinkOf(current))
            return link;
        if (current == root)
            break;
    }
    return std::nullopt;
}

std::optional<QString> QMWidgetLinkAt(QWidget* root, const QPoint& position)
{
    // childAt passes over what is transparent for the mouse (texts laid
    // over photos), so the part beneath answers.
    QWidget* hit = root->childAt(position);
    return QMWidgetLinkFrom(hit ? hit : root, root);
}
