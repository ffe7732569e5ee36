#pragma once
// A data-model migration tied to a build number: the version-based scheduler
// of QMDataModelMigrationManager runs it when its version lies after the
// build that last prepared the store and at or before the running build.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"

#include <QList>

class QMCORESERVICES_EXPORT QMVersionBasedDataModelMigration : public QMDataModelMigration {
public:
    // `version` is a fixed decimal integer constant (optionally signed);
    // anything else is a programming error (asserted; reads as 0).
    QMVersionBasedDataModelMigration(const QString& version, const QString& name, Block block);

    static std::shared_ptr<QMVersionBasedDataModelMigration> create(
        const QString& version, const QString& name, Block block);

    qint64 version() const { return m_version; }
    const char* className() const override { return "QMVersionBasedDataModelMigration"; }

private:
    qint64 m_version = 0;
};

using QMVersionBasedDataModelMigrationPtr = std::shared_ptr<QMVersionBasedDataModelMigration>;
using QMVersionBasedDataModelMigrationList = QList<QMVersionBasedDataModelMigrationPtr>;
