// Menus with handler items and tab-aligned value columns such as "Words\t1,024".
#include "QMXKit/Extensions/QMXMenuAdditions.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPalette>

namespace {

// Builds menu items and handles titles split by a tab into name and value. The measuring functions
// give the widths from which a caller can choose a tab stop. Formatting then stores the location
// and colour, in that order, as a two-element list under this property, and the reader rebuilds
// the attributed title from it, so both must change together. The text itself is read from the
// item each time, so a later rename shows up.
const char* const menuFormattedTitleProperty = "qmx_formattedTitle";

} // namespace

QAction* QMXAddMenuItemWithBlock(
    QMenu* menu, const QString& title, const QString& keyEquivalent, std::function<void(QAction* item)> handler)
{
    auto* item = menu->addAction(title);
    // Only the first character counts: "n" becomes Ctrl+N.
    if (!keyEquivalent.isEmpty())
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + keyEquivalent.left(1).toUpper()));
    if (handler) {
        // The item is also the connection's context, so the handler goes away with it and the
        // captured pointer is not used after its deletion.
        QObject::connect(item, &QAction::triggered, item, [item, handler = std::move(handler)] { handler(item); });
    }
    return item;
}

QFont QMXMenuFont()
{
    return QApplication::font("QMenu");
}

double QMXMenuItemTitleTextWidth(const QAction* item)
{
    if (!item)
        return 0;
    const QFontMetricsF metrics(QMXMenuFont());
    const QString title = item->text();
    // Only the first tab separates the parts.
    const qsizetype tab = title.indexOf(u'\t');
    if (tab < 0)
        return metrics.horizontalAdvance(title);
    // Past a tab stop at 1 the value follows right after the name.
    return metrics.horizontalAdvance(title.left(tab)) + metrics.horizontalAdvance(title.mid(tab + 1));
}

double QMXMinMenuTextWidth(const QMenu* menu)
{
    double widest = 0;
    if (!menu)
        return widest;
    for (const QAction* item : menu->actions())
        widest = std::max(widest, QMXMenuItemTitleTextWidth(item));
    return widest;
}

void QMXFormatMenuItemTitle(QAction* item, double location, const std::optional<QColor>& color)
{
    if (!item)
        return;
    // The palette colour is resolved now and stored, so a later palette change does not reach an
    // item already formatted.
    const QColor foreground = color.value_or(QApplication::palette("QMenu").color(QPalette::Text));
    item->setProperty(menuFormattedTitleProperty, QVariantList { location, foreground });
    item->setFont(QMXMenuFont());
}

platform::AttributedString QMXFormattedMenuItemTitle(const QAction* item)
{
    const QVariantList format = item ? item->property(menuFormattedTitleProperty).toList() : QVariantList();
    // A null item and one never formatted both give an empty list and end here.
    if (format.size() != 2)
        return {};
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Left;
    style.tabStops = { platform::TextTab { platform::TextAlignment::Right, format.at(0).toDouble() } };
    return platform::AttributedString(item->text(),
        { { platform::AttributeName::font, item->font() },
            { platform::AttributeName::paragraphStyle, QVariant::fromValue(style) },
            { platform::AttributeName::foregroundColor, format.at(1).value<QColor>() } });
}
