#pragma once
// The shipped model's store at a path with history and remote-change
// notifications, as every process of the system opens it: the host of a
// history replay and the store of tests that write from a second process.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/History/QMHistoryReplayHost.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <gtest/gtest.h>

#include <memory>

class QMHistoryStoreStack : public QMHistoryReplayHost {
public:
    QMHistoryStoreStack(const QString& path, QString bundleIdentifier)
        : m_coordinator(QMTestStore::model())
        , m_bundleIdentifier(std::move(bundleIdentifier))
    {
        QMRegisterValueTransformers();
        const auto added = m_coordinator.addPersistentStore(platform::SQLiteStoreType, path,
            { { platform::NSPersistentHistoryTrackingKey, true },
                { platform::NSPersistentStoreRemoteChangeNotificationPostOptionKey, true } });
        EXPECT_TRUE(added.ok()) << (added.ok() ? std::string() : added.error().description().toStdString());
        m_mainContext = contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::MainQueue);
    }

    platform::PersistentStoreCoordinator& coordinator() override { return m_coordinator; }
    platform::ManagedObjectContext& mainContext() override { return *m_mainContext; }
    std::unique_ptr<QMManagedObjectContext> contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType type) override
    {
        auto context = std::make_unique<QMManagedObjectContext>(type);
        context->setPersistentStoreCoordinator(&m_coordinator);
        return context;
    }
    QString mainBundleIdentifier() const override { return m_bundleIdentifier; }

private:
    platform::PersistentStoreCoordinator m_coordinator;
    std::unique_ptr<QMManagedObjectContext> m_mainContext;
    QString m_bundleIdentifier;
};
