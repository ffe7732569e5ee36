// The widget bundle: the four widgets in their order, each reading the
// store through the bundle's context provider, and the store access behind
// it opening only an existing store, once, trying again after a failure.

#include "widgets-extension/QMWidgetStoreAccess.h"
#include "widgets-extension/QMWidgetsExtension.h"

#include "QMCore/Store/tests/LogCapture.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QSignalSpy>

#include <chrono>

namespace {

TEST(QMWidgetsExtensionTest, the_bundle_lists_four_widgets_each_with_the_context_provider)
{
    int calls = 0;
    const QMWidgetsExtension bundle([&calls]() -> platform::ManagedObjectContext* {
        ++calls;
        return nullptr;
    });
    const QList<QMWidgetConfiguration> widgets = bundle.body();
    QStringList kinds;
    for (const QMWidgetConfiguration& widget : widgets)
        kinds.append(widget.kind);
    EXPECT_EQ(kinds,
        (QStringList { QStringLiteral("com.fernwright.quillmark.widget.dailyPrompt"),
            QStringLiteral("com.fernwright.quillmark.widget.onThisDay"),
            QStringLiteral("com.fernwright.quillmark.widget.streak"),
            QStringLiteral("com.fernwright.quillmark.widget.today") }));
    // Each widget's snapshot asks the one provider.
    for (const QMWidgetConfiguration& widget : widgets) {
        const int before = calls;
        bool answered = false;
        widget.snapshot({ QMWidgetFamily::systemSmall, {} }, [&answered](QMWidgetTimelineItem) { answered = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return calls > before; })) << widget.kind.toStdString();
    }
}

TEST(QMWidgetsExtensionTest, the_context_opens_only_an_existing_store_and_is_the_same_each_time)
{
    QMDataModel::setSharedDataModel(nullptr);
    storeside::LogCapture log;
    QMWidgetStoreAccess access(QMWidgetStoreAccess::sharedStoreOpening(), std::chrono::hours(1));
    QSignalSpy answered(&access, &QMWidgetStoreAccess::changed);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(access.createContext(), nullptr);
        ASSERT_TRUE(answered.size() >= attempt || answered.wait(60000)) << "attempt " << attempt;
        EXPECT_EQ(access.problem(), QString()) << "no store yet is nothing to complain about";
    }
    QDirIterator stores(qEnvironmentVariable("QUILLMARK_HOME"), { QStringLiteral("Quillmark.sqlite") }, QDir::Files,
        QDirIterator::Subdirectories);
    EXPECT_FALSE(stores.hasNext()) << "no store is created";
    EXPECT_EQ(log.messages().filter(QStringLiteral("Unable to open the store for widgets: ")).size(), 2)
        << "every request tries again";

    // The application makes the store; the next request finds it.
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(QMXDataModel::dataStoreURL(), true).ok());
    platform::ManagedObjectContext* context = access.createContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context, &QMXDataModel::sharedDataModel()->mainContext());
    EXPECT_EQ(access.createContext(), context);
    QMDataModel::setSharedDataModel(nullptr);
}

} // namespace
