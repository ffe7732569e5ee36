#pragma once
// JSON property descriptors: how one property of a stored object is written
// to and read from its JSON dictionary (QMManagedObject's
// dictionaryForJSONExport and updateUsingJSONDictionary).
//
// Export answers std::nullopt ("nothing": the key is left out). Import turns
// a JSON value into the stored value, where an invalid QVariant is "none";
// a value of the wrong JSON type imports as none. Descriptors are immutable
// once built and may be shared between tables and threads.
//
// Dates use one format in every process: "yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'"
// in UTC, Gregorian, POSIX locale; fractions of seconds are dropped.

#include "qmcoremodel_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ManagedObject;
}

// The base descriptor: exports the value at the key path unchanged and
// imports JSON null as none and anything else unchanged.
class QMCOREMODEL_EXPORT QMJSONProp {
public:
    explicit QMJSONProp(QString valueKeyPath, bool readOnly = false);
    virtual ~QMJSONProp();

    static std::shared_ptr<QMJSONProp> propWithKeyPath(const QString& keyPath);
    static std::shared_ptr<QMJSONProp> propWithReadOnlyKeyPath(const QString& keyPath);

    const QString& valueKeyPath() const { return m_valueKeyPath; }
    // A read-only descriptor exports but never imports.
    bool readOnly() const { return m_readOnly; }

    // The value at the key path of `object`.
    QVariant valueFromObj(platform::ManagedObject* object) const;
    virtual std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const;
    // The value at the key path when it holds `expectClass`, else nothing.
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object, QMetaType expectClass) const;

    QVariant realValueFromJSONValue(const QVariant& value) const { return realValueFromJSONValue(value, nullptr); }
    // `parent` is the object being imported into (may be null).
    virtual QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const;
    // Writes realValueFromJSONValue(value, object) under the key path, used
    // as a single key, through the object's key-value setter; nothing for a
    // read-only descriptor.
    virtual void jsonImportIntoObj(platform::ManagedObject* object, const QVariant& value) const;

    // Whether `value` is JSON null (or absent).
    static bool isJSONNull(const QVariant& value);
    // The shared date format's text of `date` (UTC, whole seconds).
    static QString stringFromDate(const QDateTime& date);
    // The date `text` names in the shared format; invalid when it names none.
    static QDateTime dateFromString(const QString& text);

private:
    QString m_valueKeyPath;
    bool m_readOnly = false;
};

// Non-empty strings; imports a string unchanged, otherwise the value's string
// form (numbers, Booleans) when it has one.
class QMCOREMODEL_EXPORT QMJSONPropStr : public QMJSONProp {
public:
    using QMJSONProp::QMJSONProp;
    static std::shared_ptr<QMJSONPropStr> propWithKeyPath(const QString& keyPath);
    static std::shared_ptr<QMJSONPropStr> propWithReadOnlyKeyPath(const QString& keyPath);
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;
};

// Finite numbers only; imports numbers unchanged, anything else as none.
class QMCOREMODEL_EXPORT QMJSONPropNum : public QMJSONProp {
public:
    using QMJSONProp::QMJSONProp;
    static std::shared_ptr<QMJSONPropNum> propWithKeyPath(const QString& keyPath);
    static std::shared_ptr<QMJSONPropNum> propWithReadOnlyKeyPath(const QString& keyPath);
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;
};

// Always exports true or false (false for a missing value or a non-number);
// imports numbers unchanged, else the value's Boolean form when it has one.
class QMCOREMODEL_EXPORT QMJSONPropBool : public QMJSONProp {
public:
    using QMJSONProp::QMJSONProp;
    static std::shared_ptr<QMJSONPropBool> propWithKeyPath(const QString& keyPath);
    static std::shared_ptr<QMJSONPropBool> propWithReadOnlyKeyPath(const QString& keyPath);
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;
};

// Dates as text in the shared format.
class QMCOREMODEL_EXPORT QMJSONPropDate : public QMJSONProp {
public:
    using QMJSONProp::QMJSONProp;
    static std::shared_ptr<QMJSONPropDate> propWithKeyPath(const QString& keyPath);
    static std::shared_ptr<QMJSONPropDate> propWithReadOnlyKeyPath(const QString& keyPath);
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;
};

// Time zones (QTimeZone) as their identifier.
class QMCOREMODEL_EXPORT QMJSONPropTimezone : public QMJSONProp {
public:
    using QMJSONProp::QMJSONProp;
    static std::shared_ptr<QMJSONPropTimezone> propWithKeyPath(const QString& keyPath);
    static std::shared_ptr<QMJSONPropTimezone> propWithReadOnlyKeyPath(const QString& keyPath);
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;
};

// URLs (QUrl) as their absolute string.
class QMCOREMODEL_EXPORT QMJSONPropURL : public QMJSONProp {
public:
    using QMJSONProp::QMJSONProp;
    static std::shared_ptr<QMJSONPropURL> propWithKeyPath(const QString& keyPath);
    static std::shared_ptr<QMJSONPropURL> propWithReadOnlyKeyPath(const QString& keyPath);
    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;
};

// Export and import given as blocks. Without an export block nothing is
// exported; without a real-value block every value imports as none; with an
// import block that block does the whole import (a read-only descriptor
// still imports nothing).
class QMCOREMODEL_EXPORT QMJSONPropBlock : public QMJSONProp {
public:
    using ExportBlock = std::function<std::optional<QVariant>(platform::ManagedObject* object)>;
    using RealValueBlock = std::function<QVariant(const QVariant& jsonValue)>;
    using ImportBlock = std::function<void(platform::ManagedObject* object, const QVariant& jsonValue)>;

    using QMJSONProp::QMJSONProp;
    static std::shared_ptr<QMJSONPropBlock> propWithKeyPath(const QString& keyPath);
    static std::shared_ptr<QMJSONPropBlock> propWithReadOnlyKeyPath(const QString& keyPath);

    ExportBlock exportBlock;
    RealValueBlock realValueBlock;
    ImportBlock importBlock;

    std::optional<QVariant> jsonExportValueFromObj(platform::ManagedObject* object) const override;
    using QMJSONProp::realValueFromJSONValue;
    QVariant realValueFromJSONValue(const QVariant& value, platform::ManagedObject* parent) const override;
    void jsonImportIntoObj(platform::ManagedObject* object, const QVariant& value) const override;
};
