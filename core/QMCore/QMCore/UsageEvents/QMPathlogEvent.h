#pragma once
// The event record the analytics front end builds and sends, and the
// dictionary builders that assemble event properties.

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

struct QMPathlogEvent {
    QString name;
    // Absent when the event has no properties.
    std::optional<QMap<QString, QString>> properties;

    bool operator==(const QMPathlogEvent&) const = default;
};

// A key and a value that may be absent (an invalid QVariant).
using QMDictionaryPair = std::pair<QString, QVariant>;

// A dictionary of every pair, in list order, whose value is present; later
// keys replace earlier ones. `_mdictof` is the same for callers that go on
// changing the result.
QVariantMap _dictof(const std::vector<QMDictionaryPair>& pairs);
QVariantMap _mdictof(const std::vector<QMDictionaryPair>& pairs);
