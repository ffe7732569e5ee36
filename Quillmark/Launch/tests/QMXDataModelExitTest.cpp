// The application's end of the shared data model: gone, with its services'
// queued work done, by the time the call returns; the net services stopped
// before it, so a quit during a sync loses no save and leaves no store work
// running after the end.

#include "Quillmark/Launch/QMXDataModelExit.h"

#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

QUrl scratchStore(const QString& name)
{
    return QUrl::fromLocalFile(testsupport::makeScratchDirectory(name) + QStringLiteral("/Quillmark.sqlite"));
}

// A service at work like a sync pass: it saves one template after another
// on a context of its own until stopped, and its stop completes once the
// save under way is written. Each save notes whether the data model was
// still shared when it began.
class SavingService : public QMNetService, public std::enable_shared_from_this<SavingService> {
public:
    explicit SavingService(platform::PersistentStoreCoordinator& coordinator)
        : m_context(platform::ManagedObjectContextConcurrencyType::PrivateQueue)
    {
        m_context.setPersistentStoreCoordinator(&coordinator);
    }
    ~SavingService() override
    {
        m_stopRequested = true;
        if (m_worker.joinable())
            m_worker.join();
    }

    void begin()
    {
        m_worker = std::thread([this] {
            while (!m_stopRequested) {
                const bool shared = QMDataModel::sharedDataModel() != nullptr;
                m_context.performAndWait([&] {
                    QMTemplate::insertInManagedObjectContext(&m_context)->setTitle(QStringLiteral("Draft"));
                    saveIfPossible(m_context);
                });
                ++m_saves;
                if (!shared)
                    ++m_savesAfterEnd;
                // A sync's saves come a moment apart, as a server's answers do.
                testsupport::letTimePass(std::chrono::milliseconds(1));
            }
            Completion stopped;
            {
                std::lock_guard lock(m_mutex);
                stopped = std::move(m_stopCompletion);
            }
            if (stopped)
                stopped();
        });
    }
    int saves() const { return m_saves.load(); }
    int savesAfterEnd() const { return m_savesAfterEnd.load(); }

    void start(const QMWebSession&, Completion completion) override { completion(); }
    void stop(Completion completion) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopCompletion = std::move(completion);
        }
        m_stopRequested = true;
    }
    void reset(Completion completion) override { completion(); }
    QString description() const override { return QStringLiteral("SavingService"); }

protected:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    QMManagedObjectContext m_context;
    std::thread m_worker;
    std::mutex m_mutex;
    Completion m_stopCompletion;
    std::atomic<bool> m_stopRequested { false };
    std::atomic<int> m_saves { 0 };
    std::atomic<int> m_savesAfterEnd { 0 };
};

} // namespace

TEST(QMXDataModelExit, the_shared_data_model_ends_with_the_work_queued_on_its_services_done)
{
    kittest::skipKitDataModelBackgroundWork();
    // The services start as in the application, not as in a test host.
    QMDataModel::setTestingProcessCheck([] { return false; });
    const QUrl store = scratchStore(QStringLiteral("exit-store"));
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(store, true).ok());
    std::weak_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    ASSERT_FALSE(dataModel.expired());
    QMSearchMaintainer* maintainer = dataModel.lock()->searchMaintainer();
    ASSERT_NE(maintainer, nullptr);
    // Work a save of the application would have queued for the index.
    std::atomic<bool> indexed = false;
    maintainer->updateContext().perform([&indexed] { indexed = true; });

    QMXEndSharedDataModel();

    EXPECT_EQ(QMDataModel::sharedDataModel(), nullptr);
    EXPECT_TRUE(indexed.load()) << "work queued on a service's context was dropped or left running";
    // A block the preparation left on another queue may hold the data model
    // for a moment after the end; it must let go soon, never at the exit.
    (void)platform::runMainQueueUntil([&] { return dataModel.expired(); }, std::chrono::seconds(10));
    EXPECT_TRUE(dataModel.expired()) << "the data model was left for the process's exit";
    QMXEndSharedDataModel(); // nothing shared any more: nothing to do
    kittest::releaseKitDataModel();
}

TEST(QMXDataModelExit, a_quit_during_a_sync_stops_the_net_services_first_and_loses_no_save)
{
    kittest::skipKitDataModelBackgroundWork();
    QMDataModel::setTestingProcessCheck([] { return false; });
    const QUrl store = scratchStore(QStringLiteral("exit-during-sync"));
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(store, true).ok());
    std::weak_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    ASSERT_FALSE(dataModel.expired());

    // The application's net services, with a sync at work among them.
    std::shared_ptr<QMNetServices> services
        = QMNetServices::create(dataModel.lock()->coordinator(), QUrl(QStringLiteral("https://sync.example.com")));
    auto syncing = std::make_shared<SavingService>(dataModel.lock()->coordinator());
    services->registerService(syncing);
    QMNetServices::setQuillmarkServices(services);
    std::weak_ptr<QMNetServices> released = services;
    services.reset();
    syncing->begin();
    ASSERT_TRUE(testsupport::waitUntil([&] { return syncing->saves() >= 3; }));

    QMXEndSharedDataModel();

    EXPECT_EQ(QMDataModel::sharedDataModel(), nullptr);
    EXPECT_EQ(QMBaseNetServices::sharedNetServices(), nullptr);
    EXPECT_TRUE(released.expired()) << "the net services outlived the data model";
    const int saves = syncing->saves();
    EXPECT_EQ(syncing->savesAfterEnd(), 0) << "store work ran after the data model ended";
    syncing.reset();

    // Every save made before the quit is in the store.
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(store, true).ok());
    std::shared_ptr<QMDataModel> reopened = QMDataModel::sharedDataModel();
    ASSERT_NE(reopened, nullptr);
    qint64 stored = -1;
    reopened->mainContext().performAndWait([&] {
        QMResult<qint64> counted = reopened->mainContext().countForFetchRequest(QMTemplate::fetchRequest());
        stored = counted ? *counted : -1;
    });
    EXPECT_EQ(stored, saves);
    reopened.reset();
    QMXEndSharedDataModel();
    kittest::releaseKitDataModel();
}
