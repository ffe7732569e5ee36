// The application's end of the shared data model: gone, with its services'
// queued work done, by the time the call returns.

#include "Quillmark/QMXDataModelExit.h"

#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "QMCore/DataModel/QMDataModel.h"
#include "QMCore/Search/QMSearchMaintainer.h"
#include "QMCore/Store/QMManagedObjectContext.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

TEST(QMXDataModelExit, the_shared_data_model_ends_with_the_work_queued_on_its_services_done)
{
    kittest::skipKitDataModelBackgroundWork();
    // The services start as in the application, not as in a test host.
    QMDataModel::setTestingProcessCheck([] { return false; });
    const QUrl store = QUrl::fromLocalFile(testsupport::makeScratchDirectory(QStringLiteral("exit-store"))
                                           + QStringLiteral("/Quillmark.sqlite"));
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
    EXPECT_TRUE(dataModel.expired()) << "the data model was left for the process's exit";
    EXPECT_TRUE(indexed.load()) << "work queued on a service's context was dropped or left running";
    QMXEndSharedDataModel(); // nothing shared any more: nothing to do
    kittest::releaseKitDataModel();
}
