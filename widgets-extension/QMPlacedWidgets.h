#pragma once
// The widgets the user has placed on the desktop: each one's kind, size and
// place, kept in the widget host's own defaults (the key "placedWidgets": a
// list of {"identifier", "kind", "family", "x", "y"}), so they come back
// where they were at the next start. Entries that do not read as a placed
// widget are left out.

#include "widgets/QMWidgetFamily.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QVariantList>

#include <optional>

namespace platform {
class UserDefaults;
}

struct QMPlacedWidget {
    QString identifier;
    QString kind;
    QMWidgetFamily family = QMWidgetFamily::systemSmall;
    // None: the host picks a free place.
    std::optional<QPoint> position;

    bool operator==(const QMPlacedWidget&) const = default;
};

class QMPlacedWidgets {
public:
    explicit QMPlacedWidgets(platform::UserDefaults& defaults);

    QList<QMPlacedWidget> all() const;
    std::optional<QMPlacedWidget> placed(const QString& identifier) const;
    // A new widget with a fresh identifier, not yet placed.
    QMPlacedWidget add(const QString& kind, QMWidgetFamily family);
    // Replaces the widget with the same identifier.
    void update(const QMPlacedWidget& widget);
    void remove(const QString& identifier);

    static QVariantList archived(const QList<QMPlacedWidget>& widgets);
    static QList<QMPlacedWidget> fromArchive(const QVariantList& archive);

    static inline const QString defaultsKey = QStringLiteral("placedWidgets");

private:
    void store(const QList<QMPlacedWidget>& widgets);

    platform::UserDefaults& m_defaults;
};
