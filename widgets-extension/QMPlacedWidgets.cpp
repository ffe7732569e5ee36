// The placed widgets kept under "placedWidgets" in the host's defaults: read, added, updated and
// removed.
#include "widgets-extension/QMPlacedWidgets.h"

#include "platform/defaults/UserDefaults.h"

#include <QUuid>
#include <QVariantMap>

namespace {

// Keeps the placed widgets as a list of plain maps under one defaults key. No copy is held in
// memory: lookups decode the stored list anew, and add(), update() and remove() read it, change it
// and write it back whole through store(). An entry that fromArchive() skips is therefore gone
// from the defaults after the next such write. The order of the list is kept, with new widgets at
// the end.
std::optional<int> integer(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // A string is refused even if it holds digits, and a missing key fails the conversion. The
    // range is tested before narrowing to int: 1'000'000 passes, 1'000'001 does not.
    if (!ok || value.typeId() == QMetaType::QString || number < -1'000'000 || number > 1'000'000)
        return std::nullopt;
    return int(number);
}

} // namespace

QMPlacedWidgets::QMPlacedWidgets(platform::UserDefaults& defaults)
    : m_defaults(defaults)
{
}

QVariantList QMPlacedWidgets::archived(const QList<QMPlacedWidget>& widgets)
{
    QVariantList list;
    for (const QMPlacedWidget& widget : widgets) {
        QVariantMap map { { QStringLiteral("identifier"), widget.identifier }, { QStringLiteral("kind"), widget.kind },
            { QStringLiteral("family"), QMWidgetFamilyName(widget.family) } };
        // Both coordinates are written or neither; a widget without a place has no "x" and "y" at
        // all.
        if (widget.position) {
            map.insert(QStringLiteral("x"), widget.position->x());
            map.insert(QStringLiteral("y"), widget.position->y());
        }
        list.append(map);
    }
    return list;
}

QList<QMPlacedWidget> QMPlacedWidgets::fromArchive(const QVariantList& archive)
{
    QList<QMPlacedWidget> widgets;
    for (const QVariant& element : archive) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = element.toMap();
        const QString identifier = map.value(QStringLiteral("identifier")).toString();
        const QString kind = map.value(QStringLiteral("kind")).toString();
        const std::optional<QMWidgetFamily> family
            = QMWidgetFamilyFromName(map.value(QStringLiteral("family")).toString());
        // One unreadable entry is passed over and the rest of the list is still read.
        if (identifier.isEmpty() || kind.isEmpty() || !family)
            continue;
        QMPlacedWidget widget { identifier, kind, *family, std::nullopt };
        const std::optional<int> x = integer(map, QStringLiteral("x"));
        const std::optional<int> y = integer(map, QStringLiteral("y"));
        // A single readable coordinate counts as no place, but the widget itself is kept.
        if (x && y)
            widget.position = QPoint(*x, *y);
        widgets.append(widget);
    }
    return widgets;
}

QList<QMPlacedWidget> QMPlacedWidgets::all() const
{
    return fromArchive(m_defaults.arrayForKey(defaultsKey));
}

std::optional<QMPlacedWidget> QMPlacedWidgets::placed(const QString& identifier) const
{
    for (const QMPlacedWidget& widget : all()) {
        if (widget.identifier == identifier)
            return widget;
    }
    return std::nullopt;
}

QMPlacedWidget QMPlacedWidgets::add(const QString& kind, QMWidgetFamily family)
{
    // Without a position, so whoever shows the widget has to find a place and store it with
    // update().
    QMPlacedWidget widget { QUuid::createUuid().toString(QUuid::WithoutBraces), kind, family, std::nullopt };
    QList<QMPlacedWidget> widgets = all();
    widgets.append(widget);
    store(widgets);
    return widget;
}

// An identifier that is not in the list adds nothing; the list is then written back as it was
// read.
void QMPlacedWidgets::update(const QMPlacedWidget& widget)
{
    QList<QMPlacedWidget> widgets = all();
    for (QMPlacedWidget& existing : widgets) {
        if (existing.identifier == widget.identifier)
            existing = widget;
    }
    store(widgets);
}

void QMPlacedWidgets::remove(const QString& identifier)
{
    QList<QMPlacedWidget> widgets = all();
    widgets.removeIf([&](const QMPlacedWidget& widget) { return widget.identifier == identifier; });
    store(widgets);
}

void QMPlacedWidgets::store(const QList<QMPlacedWidget>& widgets)
{
    m_defaults.setObjectForKey(archived(widgets), defaultsKey);
    // Written out at once rather than left for later.
    m_defaults.synchronize();
}
