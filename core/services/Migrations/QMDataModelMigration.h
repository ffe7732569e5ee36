#pragma once
// A one-shot repair or conversion of stored data, identified in a store by
// its name: once its block has reported success, a "MigrationRecord" of that
// name is saved and the migration does not run again on that store.

#include "qmcoreservices_export.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/QMError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMCORESERVICES_EXPORT QMDataModelMigration {
public:
    // Called exactly once by every block, on every path; an error means "not
    // done": no record, the migration runs again at the next launch.
    using Completion = std::function<void(const std::optional<QMError>& error)>;
    // Receives the operation's private-queue context (author "Migration",
    // automated changes) and moves onto its queue itself wherever it
    // touches managed objects. The context outlives the completion call.
    using Block = std::function<void(QMManagedObjectContext& context, Completion completion)>;
    // When set, its answer alone decides whether the migration is queued;
    // called on the checking context's queue.
    using CustomEligibility
        = std::function<bool(platform::ManagedObjectContext& context, const QMDataModelMigration& migration)>;

    QMDataModelMigration(const QString& name, Block block);
    virtual ~QMDataModelMigration();
    QMDataModelMigration(const QMDataModelMigration&) = delete;
    QMDataModelMigration& operator=(const QMDataModelMigration&) = delete;

    const QString& name() const { return m_name; }
    const Block& block() const { return m_block; }
    const CustomEligibility& customEligibility() const { return m_customEligibility; }
    void setCustomEligibility(CustomEligibility eligibility) { m_customEligibility = std::move(eligibility); }

    // "<ClassName: 0x…> Name: <name>".
    QString description() const;
    virtual const char* className() const { return "QMDataModelMigration"; }

private:
    QString m_name;
    Block m_block;
    CustomEligibility m_customEligibility;
};

using QMDataModelMigrationPtr = std::shared_ptr<QMDataModelMigration>;
