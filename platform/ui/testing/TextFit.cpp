// Finding visible labels and buttons whose texts need more room than they have.
#include "platform/ui/testing/TextFit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace platform::uitest {

QStringList cutTextsIn(const QWidget* root)
{
    QStringList cut;
    if (!root)
        return cut;
    for (const QWidget* widget : root->findChildren<const QWidget*>()) {
        if (!widget->isVisible() || widget->width() <= 0)
            continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if ((!label || label->text().isEmpty() || !label->pixmap().isNull()) && (!button || button->text().isEmpty()))
            continue;
        const QSize needed = label && label->wordWrap()
            ? QSize(0, label->heightForWidth(label->width()))
            : widget->minimumSizeHint().expandedTo(QSize(0, QFontMetrics(widget->font()).height()));
        if (needed.width() > widget->width() + 1 || needed.height() > widget->height() + 1)
            cut.append(
                QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                    .arg(QString::fromLatin1(widget->metaObject()->className()), label ? label->text() : button->text())
                    .arg(needed.width())
                    .arg(needed.height())
                    .arg(widget->width())
                    .arg(widget->height()));
    }
    return cut;
}

} // namespace platform::uitest
