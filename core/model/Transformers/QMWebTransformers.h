#pragma once
// The wire forms of the web service's values, as value transformers
// registered under fixed names (QMWebTransformers::registerTransformers,
// run when the core loads). Each allows the reverse direction; input a
// direction cannot convert, and no value, give no value. In-memory values:
// QDateTime, QByteArray, QUrl, float, QMUUID (or QUuid), QTimeZone,
// CLCircularRegion and a QVariantMap for the region's dictionary. The
// number transformer is QMWebNumberToStringTransformer.

#include "qmcoremodel_export.h"
#include "core/model/Transformers/QMValueTransformer.h"

#include <QString>
#include <QStringList>

// "QMWebDateToString": "yyyy-MM-ddTHH:mm:ss+00:00" in GMT; read back with
// any offset ("+02:00", "-0500" or "Z").
class QMCOREMODEL_TESTING_EXPORT QMWebDateToStringTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebDateToString"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

// "QMWebDataToBase64": base64 without line breaks; characters outside the
// alphabet are skipped when read.
class QMCOREMODEL_TESTING_EXPORT QMWebDataToBase64Transformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebDataToBase64"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

// "QMWebURLToString": a URL and its absolute text.
class QMCOREMODEL_TESTING_EXPORT QMWebURLToStringTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebURLToString"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

// "QMWebFahrenheitToCelsius": (F - 32) x 5/9 forward, C x 1.8 + 32 back,
// computed in double precision from a single-precision value and kept in
// single precision.
class QMCOREMODEL_TESTING_EXPORT QMWebFahrenheitToCelsiusTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebFahrenheitToCelsius"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

// "QMWebDateToTimestampNumber": a date and its whole milliseconds since
// 1970-01-01 GMT (a 64-bit integer).
class QMCOREMODEL_TESTING_EXPORT QMWebDateToTimestampNumberTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebDateToTimestampNumber"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

// "QMUUIDToString": an identifier and its text (32 digits for a QMUUID);
// read back as a QMUUID from either form, with a warning for text that
// names none.
class QMCOREMODEL_TESTING_EXPORT QMWebUUIDToStringTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMUUIDToString"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

// "QMWebTimeZoneToString": a time zone and its identifier.
class QMCOREMODEL_TESTING_EXPORT QMWebTimeZoneToStringTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebTimeZoneToString"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

// "QMWebDictToRegion": {"center": {"latitude", "longitude"}, "radius"}
// (metres) and a circular region with the empty identifier.
class QMCOREMODEL_TESTING_EXPORT QMWebDictToRegionTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebDictToRegion"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

// "QMWebDateToISO8601String": "yyyy-MM-ddTHH:mm:ss.zzzZ" in GMT; text
// without fractional seconds reads as no value.
class QMCOREMODEL_TESTING_EXPORT QMWebDateToISO8601StringTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebDateToISO8601String"); }
    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;
};

class QMCOREMODEL_TESTING_EXPORT QMWebTransformers {
public:
    // Registers one of each web transformer under its name, in the order
    // date, base64, number, URL, temperature, timestamp, identifier, time
    // zone, region, ISO 8601. Once per process; thread-safe.
    static void registerTransformers();
    // The ten names, in that order.
    static QStringList names();
};
