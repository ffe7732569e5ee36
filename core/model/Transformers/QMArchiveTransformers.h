#pragma once
// The archive transformers of the stored attributes, each allowing exactly
// one top-level class. In-memory values: QTimeZone, CLCircularRegion,
// QMBookDateSelection and QMArchivedWebRevision (QVariant::fromValue).

#include "qmcoremodel_export.h"
#include "core/model/Transformers/QMArchivedValues.h"
#include "core/model/Transformers/QMCreator.h"
#include "core/model/Transformers/QMSecureUnarchiveFromDataTransformer.h"

// The value form is an archived zone (transformedObject and back), but the
// store keeps a zone by its identifier's UTF-8 bytes: a dozen bytes against
// the archive's 145 in every entry row. Columns written before hold the
// keyed archive, which still reads back as the same zone.
class QMCOREMODEL_EXPORT QMTimeZoneValueTransformer : public QMSecureUnarchiveFromDataTransformer {
public:
    QStringList allowedTopLevelClasses() const override { return { QMArchivedTimeZone::archivedClassName }; }

    QMResult<QByteArray> transformedValue(const QVariant& value) const override;
    QMResult<QVariant> reverseTransformedValue(const QByteArray& data) const override;

protected:
    std::shared_ptr<platform::Codable> archivableObject(const QVariant& value) const override;
    QVariant valueOfObject(const std::shared_ptr<platform::Codable>& object) const override;
    QString transformerName() const override { return QStringLiteral("QMTimeZoneValueTransformer"); }
};

class QMCOREMODEL_EXPORT CLCircularRegionArchiveTransformer : public QMSecureUnarchiveFromDataTransformer {
public:
    QStringList allowedTopLevelClasses() const override { return { CLCircularRegion::archivedClassName }; }

protected:
    std::shared_ptr<platform::Codable> archivableObject(const QVariant& value) const override;
    QVariant valueOfObject(const std::shared_ptr<platform::Codable>& object) const override;
    QString transformerName() const override { return QStringLiteral("CLCircularRegionArchiveTransformer"); }
};

class QMCOREMODEL_EXPORT QMBookDateSelectionValueTransformer : public QMSecureUnarchiveFromDataTransformer {
public:
    QStringList allowedTopLevelClasses() const override { return { QMBookDateSelection::archivedClassName }; }
    QStringList archivedTopLevelClassNames() const override
    {
        return { QMBookDateSelection::archivedClassName, QMBookDateSelection::qualifiedArchivedClassName };
    }

protected:
    std::shared_ptr<platform::Codable> archivableObject(const QVariant& value) const override;
    QVariant valueOfObject(const std::shared_ptr<platform::Codable>& object) const override;
    QString transformerName() const override { return QStringLiteral("QMBookDateSelectionValueTransformer"); }
};

class QMCOREMODEL_EXPORT QMWebRevisionUnarchiveFromOriginalTransformer : public QMSecureUnarchiveFromDataTransformer {
public:
    QStringList allowedTopLevelClasses() const override { return { QMArchivedWebRevision::archivedClassName }; }

protected:
    std::shared_ptr<platform::Codable> archivableObject(const QVariant& value) const override;
    QVariant valueOfObject(const std::shared_ptr<platform::Codable>& object) const override;
    QString transformerName() const override { return QStringLiteral("QMWebRevisionUnarchiveFromOriginalTransformer"); }
};

class QMCOREMODEL_EXPORT QMCreatorToData : public QMSecureUnarchiveFromDataTransformer {
public:
    QStringList allowedTopLevelClasses() const override { return { QMCreator::archivedClassName }; }

protected:
    std::shared_ptr<platform::Codable> archivableObject(const QVariant& value) const override;
    QVariant valueOfObject(const std::shared_ptr<platform::Codable>& object) const override;
    QString transformerName() const override { return QStringLiteral("QMCreatorToData"); }
};

// Registers the archived classes with the keyed archive and the six
// transformers with the store under their class names
// ("QMJSONStringValueTransformer", "QMTimeZoneValueTransformer",
// "CLCircularRegionArchiveTransformer", "QMBookDateSelectionValueTransformer",
// "QMWebRevisionUnarchiveFromOriginalTransformer", "QMCreatorToData"). Once per process;
// thread-safe; later calls do nothing. Run before the store opens.
QMCOREMODEL_EXPORT void QMRegisterValueTransformers();
