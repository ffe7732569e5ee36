// The widget bundle: the four widgets in their order, each reading the
// store through the bundle's context provider, and the store access behind
// it opening only an existing store, once, waiting for a missing one to
// appear instead of trying again at every request.

#include "widgets-extension/QMWidgetStoreAccess.h"
#include "widgets-extension/QMWidgetsExtension.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/tests/LogCapture.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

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
    EXPECT_EQ(access.createContext(), nullptr);
    ASSERT_TRUE(answered.wait(60000));
    EXPECT_EQ(access.problem(), QString()) << "no store yet is nothing to complain about";
    EXPECT_TRUE(access.waitsForStore());
    // Every widget asks at each redraw: a request while the store is
    // missing does not try again (that kept a core busy and the log full).
    for (int request = 0; request < 50; ++request)
        EXPECT_EQ(access.createContext(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(answered.size(), 1) << "a request tried the missing store again";
    QDirIterator stores(qEnvironmentVariable("QUILLMARK_HOME"), { QStringLiteral("Quillmark.sqlite") }, QDir::Files,
        QDirIterator::Subdirectories);
    EXPECT_FALSE(stores.hasNext()) << "no store is created";
    EXPECT_EQ(log.messages().filter(QStringLiteral("There is no store for the widgets yet")).size(), 1);
    EXPECT_TRUE(log.messages().filter(QStringLiteral("Unable to open the store for widgets")).isEmpty());

    // The application makes the store; the next request finds it.
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(QMXDataModel::dataStoreURL(), true).ok());
    platform::ManagedObjectContext* context = access.createContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context, &QMXDataModel::sharedDataModel()->mainContext());
    EXPECT_EQ(access.createContext(), context);
    QMDataModel::setSharedDataModel(nullptr);
}

TEST(QMWidgetsExtensionTest, a_missing_store_is_opened_once_it_appears_even_in_folders_made_later)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("widget-store-watch"));
    const QString store = scratch + QStringLiteral("/Group/Data/Documents/Quillmark.sqlite");
    int openings = 0;
    const QMWidgetStoreAccess::Opening opening = [&openings, store](QMWidgetStoreAccess::Completion done) {
        ++openings;
        done(QFileInfo::exists(store) ? std::nullopt
                                      : std::optional<QMError>(QMError(QMErrorDomain, QMXMissingStoreFileError)));
    };
    // The retry timer never comes due here: only the watch can find the store.
    QMWidgetStoreAccess access(opening, std::chrono::hours(1), store);
    QSignalSpy answered(&access, &QMWidgetStoreAccess::changed);
    access.tryNow();
    ASSERT_TRUE(answered.wait(60000));
    ASSERT_TRUE(access.waitsForStore());

    // The application makes the folders one by one, then the store.
    for (const char* folder : { "/Group", "/Group/Data", "/Group/Data/Documents" }) {
        ASSERT_TRUE(QDir().mkdir(scratch + QString::fromLatin1(folder)));
        QCoreApplication::processEvents(); // the watch moves down as each folder appears
    }
    EXPECT_EQ(openings, 1) << "a folder appearing is not the store appearing";
    QFile made(store);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access.waitsForStore(); }, 60000))
        << "the store that appeared was not seen";
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(access.problem(), QString());
}

} // namespace
