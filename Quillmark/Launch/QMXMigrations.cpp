// Registering the application's own data-model migrations, named and version-based, before the
// store opens.
#include "Quillmark/Launch/QMXMigrations.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Reminders/QMXReminderMigrator1_to_2.h"
#include "QMXKit/Reminders/RemindersManager.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/services/Migrations/QMDataModelMigrationManager.h"
#include "core/entities/Reminders/QMReminder.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/WallClock.h"

#include <QDir>

namespace {

// Supplies the application's data-model migrations and the work behind them. configureMigrations
// adds the named list to a manager; the build-numbered list built here is not added there, but is
// scheduled from inside the first named migration with the stored and current bundle versions.
// Every migration receives a completion, which it calls itself or passes on. Preferences, the
// backup folder's address and the reminders come from shared objects, while new templates go into
// the context the migration is given.
QMVersionBasedDataModelMigrationList makeVersionBasedMigrations()
{
    QMVersionBasedDataModelMigrationList migrations;
    migrations.append(
        QMVersionBasedDataModelMigration::create(QStringLiteral("225"), QStringLiteral("resetDoneCountMigration"),
            [](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
                QMXPrefs::sharedPrefs().setEntrySaveCount(0);
                completion(std::nullopt);
            }));
    migrations.append(QMVersionBasedDataModelMigration::create(QStringLiteral("1101"), QStringLiteral("deleteBackups"),
        [](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
            const QUrl root = QuillmarkConfig::sharedConfig().backupRootURL();
            // An empty address becomes nullopt, so deleteBackups logs the failure instead of
            // working on an empty path. Its result is not used: the completion gets std::nullopt
            // whether or not the folder went, so a leftover folder does not hold up the
            // migrations.
            QMXMigrations::deleteBackups(root.isEmpty() ? std::nullopt : std::optional<QUrl>(root));
            completion(std::nullopt);
        }));
    migrations.append(QMVersionBasedDataModelMigration::create(QStringLiteral("1110"),
        QStringLiteral("migrate reminders"),
        [](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
            // The block given to perform may run after this lambda has returned, so it captures a
            // pointer to the context and its own copy of the completion, not references to the
            // parameters.
            QMManagedObjectContext* target = &context;
            context.perform([target, completion] {
                // Settings older than the reminders list hold one interval.
                QMXReminderMigrator1_to_2::migrateRemindersIfNeededFromPreferences(platform::UserDefaults::standard());
                // Comes after the preferences step, because it reads the list from
                // RemindersManager and would otherwise miss a reminder made from the old single
                // interval. The completion follows both.
                QMXMigrations::migrateReminders(*target);
                completion(std::nullopt);
            });
        }));
    return migrations;
}

} // namespace

QMVersionBasedDataModelMigrationList QMXMigrations::versionBasedMigrations()
{
    return makeVersionBasedMigrations();
}

QList<QMDataModelMigrationPtr> QMXMigrations::namedMigrations()
{
    QList<QMDataModelMigrationPtr> migrations;
    migrations.append(std::make_shared<QMDataModelMigration>(QStringLiteral("osxMigrationToMoveMigrationsToNames"),
        [](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
            const QString current
                = platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
            const QString stored = QMXPrefs::sharedPrefs().previousBundleVersion();
            // With no stored version both ends of the range are the current build. The test is
            // isNull, so a stored but empty string is still passed on as the previous version.
            const QString previous = stored.isNull() ? current : stored;
            // The completion is moved into the scheduler, so this migration must not call it as
            // well.
            QMDataModelMigrationManager::scheduleVersionBasedMigrations(
                makeVersionBasedMigrations(), previous, current, context, std::move(completion));
        }));
    migrations.append(std::make_shared<QMDataModelMigration>(QStringLiteral("Estimate last review date"),
        [](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
            estimateLastReviewDate(QMXPrefs::sharedPrefs(), platform::WallClock::today());
            completion(std::nullopt);
        }));
    return migrations;
}

void QMXMigrations::configureMigrations(QMDataModelMigrationManager& manager)
{
    for (const QMDataModelMigrationPtr& migration : namedMigrations())
        manager.addMigration(migration);
}

void QMXMigrations::configureMigrations()
{
    configureMigrations(QMDataModelMigrationManager::sharedManager());
}

void QMXMigrations::estimateLastReviewDate(QMXPrefs& prefs, const QDate& today)
{
    if (prefs.lastReviewRequestDate().isValid())
        return;
    const qint64 days = prefs.distinctDaysWithSessionsCount();
    if (days < 5)
        return;
    // Five days of use give today, and each further day moves the date one back: 12 days give 5 -
    // 12 = -7, a week ago. Noon is used as the time; a count too large for a valid date stores a
    // null QDateTime.
    const QDate estimated = today.addDays(5 - days);
    prefs.setLastReviewRequestDate(estimated.isValid() ? QDateTime(estimated, QTime(12, 0)) : QDateTime());
}

bool QMXMigrations::deleteBackups(const std::optional<QUrl>& backupRoot)
{
    if (!backupRoot) {
        QMXLogError("Error deleting backups. Couldn't create backup root url.");
        return false;
    }
    QDir folder(backupRoot->toLocalFile());
    // A folder that is already gone counts as success, so running this again is harmless.
    if (!folder.exists())
        return true;
    // removeRecursively carries on past an entry it cannot delete, so false can mean that part of
    // the contents is already gone.
    if (!folder.removeRecursively()) {
        QMXLogError("%@",
            QStringLiteral("Error deleting backups: the folder ") + folder.path()
                + QStringLiteral(" could not be removed"));
        return false;
    }
    return true;
}

void QMXMigrations::migrateReminders(QMManagedObjectContext& context)
{
    RemindersManager& manager = RemindersManager::sharedManager();
    std::optional<QMReminderList> reminders = manager.reminders();
    if (!reminders)
        return;
    bool changed = false;
    for (const std::shared_ptr<QMReminder>& reminder : *reminders) {
        // Reminders without template text have nothing to convert and stay in the list as they
        // are.
        if (!reminder || reminder->templateString().isEmpty())
            continue;
        QMMarkdownToAttributedStringRenderer renderer;
        const QMMarkdownToAttributedStringRenderer::TextRef text = renderer.renderMarkdown(reminder->templateString());
        QMTemplate* aTemplate = QMTemplate::insertInManagedObjectContext(&context);
        aTemplate->setRichTextJSON(
            QMEditorRichTextSerialization::JSONString(text ? *text : platform::AttributedString()));
        aTemplate->setTitle(reminder->message());
        // The list holds shared pointers, so this changes the very reminder that setReminders
        // writes back below.
        reminder->setTemplateIdentifier(aTemplate->uuid());
        changed = true;
    }
    if (!changed)
        return;
    // The new templates are saved before the list is written, so that the identifiers in it are
    // not stored ahead of the templates they name.
    saveIfPossible(context);
    manager.setReminders(*reminders);
}
