// A named one-shot data-model migration: its construction, destruction and description.
#include "core/services/Migrations/QMDataModelMigration.h"

QMDataModelMigration::QMDataModelMigration(const QString& name, Block block)
    : m_name(name)
    , m_block(std::move(block))
{
    // Checks the member, since the parameter has been moved from by now. A migration without a
    // block could never call its completion.
    Q_ASSERT(m_block);
}

QMDataModelMigration::~QMDataModelMigration() = default;

QString QMDataModelMigration::description() const
{
    // The name is filled in last, so a "%1" inside it is not replaced.
    return QStringLiteral("<%1: 0x%2> Name: %3")
        .arg(QString::fromLatin1(className()))
        .arg(quintptr(this), 0, 16)
        .arg(m_name);
}
