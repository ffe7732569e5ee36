// The application's migrations: registration order, the estimated review date, and removing the
// backup folder.
#include "Quillmark/Launch/QMXMigrations.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Reminders/RemindersManager.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Migrations/QMDataModelMigrationManager.h"
#include "core/entities/Reminders/QMReminder.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/defaults/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>

namespace migrationstest {

TEST(QMXMigrations, two_named_migrations_are_registered_in_order_and_the_builds_have_theirs)
{
    QStringList names;
    for (const QMDataModelMigrationPtr& migration : QMXMigrations::namedMigrations())
        names.append(migration->name());
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("osxMigrationToMoveMigrationsToNames"), QStringLiteral("Estimate last review date") }));
    QStringList versioned;
    for (const QMVersionBasedDataModelMigrationPtr& migration : QMXMigrations::versionBasedMigrations())
        versioned.append(migration->name() + QLatin1Char('@') + QString::number(migration->version()));
    EXPECT_EQ(versioned,
        (QStringList { QStringLiteral("resetDoneCountMigration@225"), QStringLiteral("deleteBackups@1101"),
            QStringLiteral("migrate reminders@1110") }));
}

TEST(QMXMigrations, the_last_review_date_is_estimated_from_five_days_of_use)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const QDate today(2026, 6, 20);
    struct Case {
        qint64 days;
        QDateTime stored;
        std::optional<QDate> expected;
    };
    const QDateTime earlier(QDate(2025, 1, 2), QTime(9, 0));
    const QList<Case> cases {
        { 4, QDateTime(), std::nullopt },
        { 5, QDateTime(), today },
        { 12, QDateTime(), today.addDays(-7) },
        { 12, earlier, QDate(2025, 1, 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        prefs.setLastReviewRequestDate(c.stored);
        prefs.setDistinctDaysWithSessionsCount(c.days);
        QMXMigrations::estimateLastReviewDate(prefs, today);
        if (c.expected)
            EXPECT_EQ(prefs.lastReviewRequestDate().date(), *c.expected);
        else
            EXPECT_FALSE(prefs.lastReviewRequestDate().isValid());
    }
    prefs.setLastReviewRequestDate(QDateTime());
}

TEST(QMXMigrations, the_backup_folder_goes_with_everything_in_it_and_a_missing_root_is_only_logged)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString backup = scratch.filePath(QStringLiteral("Data/Backup"));
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/2019")));
    QFile old(backup + QStringLiteral("/2019/journal.zip"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_TRUE(QMXMigrations::deleteBackups(QUrl::fromLocalFile(backup)));
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(QMXMigrations::deleteBackups(QUrl::fromLocalFile(backup))) << "nothing to remove is fine";
    EXPECT_FALSE(QMXMigrations::deleteBackups(std::nullopt));
}

TEST(QMXMigrations, a_reminder_with_a_template_text_gets_a_template_and_the_others_are_left_alone)
{
    QMTestStore store;
    RemindersManager& manager = RemindersManager::sharedManager();
    auto withText = std::make_shared<QMReminder>();
    withText->setMessage(QStringLiteral("Evening pages"));
    withText->setTemplateString(QStringLiteral("# Today\n- one good thing"));
    auto without = std::make_shared<QMReminder>();
    without->setMessage(QStringLiteral("Stretch"));
    ASSERT_TRUE(manager.setReminders({ withText, without }));
    store.mainContext().performAndWait([&] { QMXMigrations::migrateReminders(store.mainContext()); });

    const QList<QMTemplate*> templates = QMTemplate::sortedUserCreatedTemplates(nullptr, store.mainContext());
    ASSERT_EQ(templates.size(), 1);
    EXPECT_EQ(templates.first()->title(), QStringLiteral("Evening pages"));
    EXPECT_TRUE(templates.first()->richTextJSON().contains(QStringLiteral("one good thing")));
    const std::optional<QMReminderList> stored = manager.reminders();
    ASSERT_TRUE(stored && stored->size() == 2);
    EXPECT_EQ(stored->at(0)->templateIdentifier(), templates.first()->uuid());
    EXPECT_EQ(stored->at(0)->templateString(), QStringLiteral("# Today\n- one good thing")) << "the text stays";
    EXPECT_TRUE(stored->at(1)->templateIdentifier().isEmpty());
    ASSERT_TRUE(manager.setReminders({}));
}

TEST(QMXMigrations, only_the_builds_between_the_previous_and_this_one_run)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    struct Case {
        QString previous;
        QString current;
        bool resetsCount;
        bool removesBackups;
    };
    const QList<Case> cases {
        { QStringLiteral("224"), QStringLiteral("225"), true, false },
        { QStringLiteral("225"), QStringLiteral("1110"), false, true },
        { QStringLiteral("1110"), QStringLiteral("1110"), false, false },
        { QStringLiteral("abc"), QStringLiteral("1200"), false, false },
    };
    const QString backup = QuillmarkConfig::sharedConfig().backupRootURL().toLocalFile();
    ASSERT_FALSE(backup.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE((c.previous + QStringLiteral(" to ") + c.current).toStdString());
        QMTestStore store;
        prefs.setEntrySaveCount(9);
        ASSERT_TRUE(QDir().mkpath(backup));
        std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
        std::atomic<bool> done { false };
        std::optional<QMError> failure;
        QMDataModelMigrationManager::scheduleVersionBasedMigrations(QMXMigrations::versionBasedMigrations(), c.previous,
            c.current, *context, [&](const std::optional<QMError>& error) {
                failure = error;
                done = true;
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
        EXPECT_FALSE(failure);
        EXPECT_EQ(prefs.entrySaveCount() == 0, c.resetsCount);
        EXPECT_EQ(!QFileInfo::exists(backup), c.removesBackups);
    }
}

TEST(QMXMigrations, an_upgrade_turns_the_old_interval_setting_into_reminders_once)
{
    RemindersManager& manager = RemindersManager::sharedManager();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    defaults.setObjectForKey(16, QStringLiteral("RemindersFrequency"));
    defaults.setObjectForKey(2, QStringLiteral("RemindersInterval"));
    defaults.setObjectForKey(QDateTime(QDate(2015, 6, 1), QTime(7, 15), zone), QStringLiteral("RemindersBaseDate"));
    defaults.setObjectForKey(QStringLiteral("Europe/Berlin"), QStringLiteral("RemindersBaseDateTimezone"));
    const auto runFrom = [](const QString& previous) {
        QMTestStore store;
        std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
        std::atomic<bool> done { false };
        QMDataModelMigrationManager::scheduleVersionBasedMigrations(QMXMigrations::versionBasedMigrations(), previous,
            QStringLiteral("1200"), *context, [&](const std::optional<QMError>&) { done = true; });
        return QTest::qWaitFor([&] { return done.load(); }, 20000);
    };
    struct Case {
        const char* name;
        std::optional<QMReminderList> before;
        QString previous;
        int reminders; // -1: no list stored
    };
    const auto kept = std::make_shared<QMReminder>();
    kept->setMessage(QStringLiteral("Kept"));
    const QList<Case> cases {
        { "an old build with no list", std::nullopt, QStringLiteral("900"), 1 },
        { "an old build with a list already", QMReminderList { kept }, QStringLiteral("900"), 1 },
        { "a build after the change", std::nullopt, QStringLiteral("1150"), -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMXPrefs::sharedPrefs().setObjectForPropertySelector(QVariant(), QStringLiteral("savedReminders"));
        if (c.before) {
            ASSERT_TRUE(manager.setReminders(*c.before));
        }
        ASSERT_EQ(manager.reminders().has_value(), c.before.has_value());
        ASSERT_TRUE(runFrom(c.previous));
        const std::optional<QMReminderList> stored = manager.reminders();
        ASSERT_EQ(stored ? int(stored->size()) : -1, c.reminders);
        if (c.before)
            EXPECT_EQ(stored->first()->message(), QStringLiteral("Kept")) << "a stored list is left as it is";
        else if (stored) {
            EXPECT_EQ(stored->first()->hour(), 7);
            EXPECT_EQ(stored->first()->minute(), 15);
            EXPECT_EQ(stored->first()->recurrence(), 85) << "every second day: Monday, Wednesday, Friday, Sunday";
        }
    }
    for (const char* key :
        { "RemindersFrequency", "RemindersInterval", "RemindersBaseDate", "RemindersBaseDateTimezone" })
        defaults.removeObjectForKey(QString::fromLatin1(key));
    ASSERT_TRUE(manager.setReminders({}));
}

} // namespace migrationstest
