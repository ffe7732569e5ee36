#pragma once
// The kind of build the running binaries come from, and the HTTP headers
// every request to the sync service carries.

#include "qmcorefoundation_export.h"
#include <QMap>
#include <QString>

#include <optional>

class QMCOREFOUNDATION_EXPORT QMBuildConfiguration {
public:
    enum Value { debug, release, retailDemo, unknown };

    constexpr QMBuildConfiguration(Value value)
        : m_value(value)
    {
    }

    // Exactly "debug", "release", "retailDemo" or "unknown"; anything else
    // (also other capitalisation) gives nothing.
    static std::optional<QMBuildConfiguration> fromRawValue(const QString& rawValue);
    // The delivered build is a release build.
    static QMBuildConfiguration current() { return release; }

    Value value() const { return m_value; }
    QString rawValue() const;
    QString description() const { return rawValue(); }

    // "Accept", "User-Agent" and "Device-Info", computed on every call.
    static QMap<QString, QString> defaultHTTPHeaders();

    friend bool operator==(QMBuildConfiguration a, QMBuildConfiguration b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};

QMCOREFOUNDATION_EXPORT size_t qHash(QMBuildConfiguration configuration, size_t seed = 0);

inline const QString QMAcceptHeaderValue = QStringLiteral("vnd.quillmark+json; version=2.0");
