// The action icons: the theme's icon when it has one, else the program's own SVG drawn in the
// button-text colour.
#include "Quillmark/Windows/QMXActionIcons.h"

#include "QMXKit/Layout/QMXTextScale.h"
#include "Quillmark/Windows/QMXTintedSvgIconEngine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <utility>

namespace {

const QString folder = QStringLiteral(":/icons/actions");

} // namespace

QStringList QMXFallbackActionIconNames()
{
    QStringList names;
    for (const QString& file : QDir(folder).entryList({ QStringLiteral("*.svg") }, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

QIcon QMXFallbackActionIcon(const QString& name, const QColor& colour)
{
    // One icon per name and colour for the process: every window's toolbar
    // and menus ask for the same few, and each copy shares the pictures
    // already drawn.
    static QHash<std::pair<QString, QRgb>, QIcon> made;
    const std::pair<QString, QRgb> key { name, colour.rgba() };
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    QIcon icon;
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray svg = file.readAll();
        svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
        icon = QIcon(new QMXTintedSvgIconEngine(std::move(svg)));
    }
    made.insert(key, icon);
    return icon;
}

QIcon QMXActionIcon(const QString& name)
{
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QMXFallbackActionIcon(name, QGuiApplication::palette().color(QPalette::ButtonText));
}

QSize QMXToolbarIconSize(const QWidget* toolbar)
{
    const QStyle* style = toolbar ? toolbar->style() : nullptr;
    const int metric = style ? style->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, toolbar) : 24;
    const int side = QMXScaled(metric);
    return QSize(side, side);
}
