#pragma once
// The archivable value types the archive transformers store. CLCircularRegion
// and QMArchivedWebRevision hold only what the stored form needs until their
// own subsystems (location, sync) give them behaviour; their archived class
// names and keys are fixed. The book date selection has its own header.

#include "qmcoremodel_export.h"
#include "core/model/Transformers/QMBookDateSelection.h"

#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedArchiver.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

// A time zone archived by identifier ("NSTimeZone", key "NS.name").
class QMCOREMODEL_EXPORT QMArchivedTimeZone : public platform::Codable {
public:
    static inline const QString archivedClassName = QStringLiteral("NSTimeZone");

    explicit QMArchivedTimeZone(QString identifier)
        : m_identifier(std::move(identifier))
    {
    }
    explicit QMArchivedTimeZone(platform::KeyedUnarchiver& unarchiver);

    const QString& identifier() const { return m_identifier; }
    // Invalid when the identifier names no zone this system knows.
    QTimeZone timeZone() const;

    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    QString m_identifier;
};

// A circular geographic region: centre, radius in metres and identifier.
class QMCOREMODEL_EXPORT CLCircularRegion : public platform::Codable {
public:
    static inline const QString archivedClassName = QStringLiteral("CLCircularRegion");

    CLCircularRegion() = default;
    CLCircularRegion(double latitude, double longitude, double radius, QString identifier)
        : m_latitude(latitude)
        , m_longitude(longitude)
        , m_radius(radius)
        , m_identifier(std::move(identifier))
    {
    }
    explicit CLCircularRegion(platform::KeyedUnarchiver& unarchiver);
    CLCircularRegion(const CLCircularRegion&) = default;
    CLCircularRegion& operator=(const CLCircularRegion&) = default;

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    double radius() const { return m_radius; }
    const QString& identifier() const { return m_identifier; }
    // Latitude in [-90, 90], longitude in [-180, 180], radius finite and >= 0.
    bool isValid() const;

    bool operator==(const CLCircularRegion& other) const;

    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    double m_latitude = 0;
    double m_longitude = 0;
    double m_radius = 0;
    QString m_identifier;
};

// The stored form of a sync revision record (QMWebRevision of the web
// records turns itself into and out of it), kept as its JSON dictionary;
// archived as that dictionary's compact JSON under "backingData".
class QMCOREMODEL_EXPORT QMArchivedWebRevision : public platform::Codable {
public:
    static inline const QString archivedClassName = QStringLiteral("QMWebRevision");

    QMArchivedWebRevision() = default;
    explicit QMArchivedWebRevision(QVariantMap jsonDictionary)
        : m_jsonDictionary(std::move(jsonDictionary))
    {
    }
    explicit QMArchivedWebRevision(platform::KeyedUnarchiver& unarchiver);
    QMArchivedWebRevision(const QMArchivedWebRevision&) = default;
    QMArchivedWebRevision& operator=(const QMArchivedWebRevision&) = default;

    const QVariantMap& jsonDictionary() const { return m_jsonDictionary; }

    bool operator==(const QMArchivedWebRevision& other) const { return m_jsonDictionary == other.m_jsonDictionary; }

    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    QVariantMap m_jsonDictionary;
};

Q_DECLARE_METATYPE(CLCircularRegion)
Q_DECLARE_METATYPE(QMArchivedWebRevision)
