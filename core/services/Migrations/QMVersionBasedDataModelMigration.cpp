// A migration tied to a build number: its construction and factory.
#include "core/services/Migrations/QMVersionBasedDataModelMigration.h"

#include "core/services/Migrations/QMBuildNumber.h"

// Ties a migration to a build number by parsing its version text once, at construction; "12" gives
// 12.
QMVersionBasedDataModelMigration::QMVersionBasedDataModelMigration(
    const QString& version, const QString& name, Block block)
    : QMDataModelMigration(name, std::move(block))
{
    const std::optional<qint64> parsed = QMParseBuildNumber(version);
    Q_ASSERT_X(parsed.has_value(), "QMVersionBasedDataModelMigration", "version is not a decimal integer");
    // Where Q_ASSERT_X is compiled out, this fallback keeps an unparsable version from reading an
    // empty optional.
    m_version = parsed.value_or(0);
}

std::shared_ptr<QMVersionBasedDataModelMigration> QMVersionBasedDataModelMigration::create(
    const QString& version, const QString& name, Block block)
{
    // make_shared needs the constructor to be public.
    return std::make_shared<QMVersionBasedDataModelMigration>(version, name, std::move(block));
}
