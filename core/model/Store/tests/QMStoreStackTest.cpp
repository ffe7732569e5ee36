// The shared store stack: the slot the data model installs itself in, and
// the test-host check that code below the data model asks.

#include "core/model/Store/QMStoreStack.h"

#include "core/services/DataModel/QMDataModel.h"

#include "StoreSideTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A stack that is not a data model; the slot never calls into it.
class QMStoreStackTestStack : public QMStoreStack {
public:
    platform::PersistentStoreCoordinator& coordinator() override { return m_coordinator; }
    platform::ManagedObjectContext& mainContext() override { return m_context; }
    std::unique_ptr<QMManagedObjectContext> contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType) override
    {
        return nullptr;
    }

private:
    platform::PersistentStoreCoordinator m_coordinator { storeside::sampleModel() };
    platform::ManagedObjectContext m_context { platform::ManagedObjectContextConcurrencyType::MainQueue };
};

// Empties the process's slot and test-host check for one test and puts
// back what was there.
class QMStoreStackTest : public ::testing::Test {
protected:
    // The exchange empties the slot and hands its former owner's pointer over in one step, so a
    // stack installed before this test stays alive in m_saved while the test runs.
    void SetUp() override { m_saved = QMStoreStack::exchangeShared(nullptr); }
    void TearDown() override
    {
        // An empty function takes the installed check away, so an answer forced by one test can't
        // reach the next.
        QMStoreStack::setTestingProcessCheck({});
        QMStoreStack::exchangeShared(std::move(m_saved));
    }

private:
    // Null when the slot was already empty, in which case TearDown leaves it empty too.
    std::shared_ptr<QMStoreStack> m_saved;
};

TEST_F(QMStoreStackTest, the_slot_answers_what_it_replaces_and_releases_only_its_own_stack)
{
    auto first = std::make_shared<QMStoreStackTestStack>();
    auto second = std::make_shared<QMStoreStackTestStack>();
    EXPECT_EQ(QMStoreStack::shared(), nullptr);

    // The return value is the stack that was in the slot before the call, so the first install
    // answers null and the second one answers first.
    EXPECT_EQ(QMStoreStack::exchangeShared(first), nullptr);
    EXPECT_EQ(QMStoreStack::shared(), first);
    EXPECT_EQ(QMDataModel::sharedDataModel(), nullptr) << "a stack that is no data model";

    EXPECT_EQ(QMStoreStack::exchangeShared(second), first);
    // The pointer is compared with the current occupant. With second installed, asking to release
    // first does nothing and answers null, so a stack that goes away late can't evict its
    // successor.
    EXPECT_EQ(QMStoreStack::releaseSharedIf(first.get()), nullptr);
    EXPECT_EQ(QMStoreStack::shared(), second) << "another stack stays";
    EXPECT_EQ(QMStoreStack::releaseSharedIf(second.get()), second);
    EXPECT_EQ(QMStoreStack::shared(), nullptr);
}

TEST_F(QMStoreStackTest, the_shared_data_model_is_the_shared_stack)
{
    auto dataModel = std::make_shared<QMDataModel>();
    QMDataModel::setSharedDataModel(dataModel);
    EXPECT_EQ(QMStoreStack::shared(), dataModel);
    EXPECT_EQ(QMDataModel::sharedDataModel(), dataModel);
    QMDataModel::setSharedDataModel(nullptr);
    EXPECT_EQ(QMStoreStack::shared(), nullptr);
}

TEST_F(QMStoreStackTest, the_test_host_check_is_the_installed_one_else_the_process_check)
{
    // Read before this test installs a check, so it is the answer to expect again once the check
    // is cleared.
    const bool byProcess = QMStoreStack::isTestHost();
    // Both answers are tried because one of them equals byProcess and would pass even if the
    // installed check were ignored.
    for (const bool answer : { true, false }) {
        QMStoreStack::setTestingProcessCheck([answer] { return answer; });
        EXPECT_EQ(QMStoreStack::isTestHost(), answer);
        EXPECT_EQ(QMDataModel::isTestHost(), answer);
    }
    // Cleared through QMDataModel although it was installed through QMStoreStack, which shows that
    // both names reach the same check.
    QMDataModel::setTestingProcessCheck({});
    EXPECT_EQ(QMStoreStack::isTestHost(), byProcess);
}

} // namespace
