// The file configuration: group selection, the notes group, created group and process folders, and
// directory making.
#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Process/Container.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// Checks the configuration through its public functions, against paths worked out separately from
// platform::Container. The tests share the state of one process: the selected group, the single
// shared instance, the environment and the standard defaults. A test that changes the group or the
// environment therefore has to put it back, since others expect the version 2 group. This helper
// only asks for a path without creating the folder, and answers an empty string on failure.
QString groupPath(const QString& group)
{
    const QMResult<QString> path = platform::Container::groupContainerPath(group, false);
    return path ? *path : QString();
}

} // namespace

TEST(QuillmarkConfig, first_use_selects_the_current_group_and_points_the_core_preferences_at_it)
{
    // This call must come before the next line: it runs the class initialisation, while
    // QMXGroupIdentifierInUse() only reads what has been selected.
    EXPECT_EQ(QuillmarkConfig::groupIdentifier(), QMXGroupIdentifierQuillmarkV2);
    EXPECT_EQ(QMXGroupIdentifierInUse(), QMXGroupIdentifierQuillmarkV2);
    EXPECT_EQ(QMXGroupIdentifierQuillmarkV2, QMXDeveloperTeamIdentifier + QStringLiteral(".quillmarkapp2"));
    EXPECT_EQ(QMXGroupIdentifierQuillmarkClassic, QMXDeveloperTeamIdentifier + QStringLiteral(".quillmarkapp"));
    EXPECT_EQ(QMXGroupIdentifierNotes, QMXDeveloperTeamIdentifier + QStringLiteral(".notes"));

    // A preferences object made without a suite now uses the group's suite.
    QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefsAbstract::create<QMPrefs>();
    ASSERT_TRUE(prefs.ok());
    // The suite name comes from the default that the selection set, since none was passed to
    // create().
    EXPECT_EQ((*prefs)->suiteName(), std::optional<QString>(QMXGroupIdentifierQuillmarkV2));
}

TEST(QuillmarkConfig, notes_group_replaces_the_group_until_the_current_one_is_selected_again)
{
    QuillmarkConfig::useGroupForNotes();
    EXPECT_EQ(QuillmarkConfig::groupIdentifier(), QMXGroupIdentifierNotes);
    // The shared instance does not hold on to the group it was made under: the folder follows the
    // selection at the time of the call.
    EXPECT_TRUE(QuillmarkConfig::sharedConfig().groupContainerURL().toLocalFile().endsWith(QMXGroupIdentifierNotes));
    // Needed beyond this test, because the folder test below compares with version 2 paths.
    QuillmarkConfig::useGroupForQuillmark();
    EXPECT_EQ(QuillmarkConfig::groupIdentifier(), QMXGroupIdentifierQuillmarkV2);
    // A new object is made on purpose, to see the default suite as it stands after switching back.
    QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefsAbstract::create<QMPrefs>();
    ASSERT_TRUE(prefs.ok());
    EXPECT_EQ((*prefs)->suiteName(), std::optional<QString>(QMXGroupIdentifierQuillmarkV2));
}

TEST(QuillmarkConfig, group_folders_are_created_where_the_layout_says)
{
    QuillmarkConfig& config = QuillmarkConfig::sharedConfig();
    const QString group = groupPath(QMXGroupIdentifierQuillmarkV2);
    const QString classic = groupPath(QMXGroupIdentifierQuillmarkClassic);
    // Must stop the test: with an empty group the expected paths would lie outside the container,
    // and the loop below removes those folders with all their contents.
    ASSERT_FALSE(group.isEmpty());

    // Each accessor is wrapped in a function so that it runs inside the loop, after its folder has
    // been removed, and not while the table is built.
    const struct {
        const char* name;
        std::function<QUrl()> folder;
        QString expected;
    } cases[] = {
        { "groupContainerURL", [&] { return config.groupContainerURL(); }, group },
        { "groupDataDirectoryURL", [&] { return config.groupDataDirectoryURL(); }, group + "/Data/Documents" },
        { "groupLogsDirectoryURL", [&] { return config.groupLogsDirectoryURL(); },
            *platform::Container::stateRoot(false) + QLatin1Char('/') + QMXGroupIdentifierQuillmarkV2 + "/Logs" },
        { "groupPrefsDirectoryURL", [&] { return config.groupPrefsDirectoryURL(); }, group + "/Data/Preferences" },
        { "backupRootURL", [&] { return config.backupRootURL(); }, group + "/Data/Backup" },
        { "groupJournalAutoImportDefaultDirectoryURL",
            [&] { return config.groupJournalAutoImportDefaultDirectoryURL(); },
            group + "/Data/Auto Import/Default Journal.quillmark" },
        { "groupJournalAutoImportProcessingDirectoryURL",
            [&] { return config.groupJournalAutoImportProcessingDirectoryURL(); },
            group + "/Data/Auto Import/.processing.quillmark" },
        { "v1GroupContainerURL", [&] { return config.v1GroupContainerURL(); }, classic },
        { "v1GroupPrefsDirectoryURL", [&] { return config.v1GroupPrefsDirectoryURL(); },
            classic + "/Data/Preferences" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Removing the folder first shows that the accessor makes it. The first entry removes the
        // whole group container, so later entries must also make missing parents such as "Data".
        QDir(entry.expected).removeRecursively();
        const QUrl url = entry.folder();
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(url.toLocalFile(), entry.expected);
        EXPECT_TRUE(QFileInfo(entry.expected).isDir());
    }
}

// Tells apart three behaviours: folders made on request, the sync folder that is only named, and
// the image cache that lies below the cache root.
TEST(QuillmarkConfig, process_folders_follow_the_container_and_only_the_sync_folder_waits)
{
    QuillmarkConfig& config = QuillmarkConfig::sharedConfig();
    const QUrl support = config.supportDirectoryURL();
    ASSERT_FALSE(support.isEmpty());
    EXPECT_TRUE(QFileInfo(support.toLocalFile()).isDir());
    EXPECT_TRUE(support.toLocalFile().endsWith(QStringLiteral("/Library/Application Support")));

    const QUrl sync = config.syncWorkingDirectoryURL();
    EXPECT_EQ(sync.toLocalFile(), support.toLocalFile() + QStringLiteral("/Sync"));
    // Only the support folder has been made by now; whoever uses the sync folder has to create it.
    EXPECT_FALSE(QFileInfo::exists(sync.toLocalFile()));

    const QUrl documents = config.dataDirectoryURL();
    EXPECT_TRUE(QFileInfo(documents.toLocalFile()).isDir());
    EXPECT_TRUE(documents.toLocalFile().endsWith(QStringLiteral("/Documents")));

    // The image cache is made again when lost: it lives with the caches.
    const QUrl images = config.imageCacheDirectoryURL();
    EXPECT_TRUE(QFileInfo(images.toLocalFile()).isDir());
    // The expected root comes from the container itself, so the check holds wherever the test home
    // lies.
    const QMResult<QString> caches = platform::Container::cacheRoot(false);
    ASSERT_TRUE(caches.ok());
    EXPECT_TRUE(images.toLocalFile().startsWith(*caches + QLatin1Char('/'))) << images.toLocalFile().toStdString();
    EXPECT_TRUE(images.toLocalFile().endsWith(QStringLiteral("/Images")));

    // Every other per-process folder lies in the process's own home.
    const QString home = config.appContainerURL().toLocalFile();
    ASSERT_FALSE(home.isEmpty());
    // The slash at the end of the prefix keeps a sibling such as "<home>2" from counting as inside
    // the home.
    for (const QUrl& url : { support, documents })
        EXPECT_TRUE(url.toLocalFile().startsWith(home + QLatin1Char('/'))) << url.toLocalFile().toStdString();
}

TEST(QuillmarkConfig, ensure_directory_makes_missing_parents_and_accepts_an_existing_folder)
{
    QuillmarkConfig& config = QuillmarkConfig::sharedConfig();
    const QString base = config.groupContainerURL().toLocalFile() + QStringLiteral("/ensure-test");
    // Clears what an interrupted run may have left, so the next call really has to make the base,
    // "a" and "b".
    QDir(base).removeRecursively();
    EXPECT_TRUE(config.ensureDirectoryAtPath(base + QStringLiteral("/a/b")));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a/b")).isDir());
    // The same call again, now with the folder present, must still answer true.
    EXPECT_TRUE(config.ensureDirectoryAtPath(base + QStringLiteral("/a/b")));

    // A plain file used as a parent makes creation fail whatever the user's rights, which a
    // write-protected folder would not do for root.
    QFile blocker(base + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(config.ensureDirectoryAtPath(base + QStringLiteral("/file/below")));
    QDir(base).removeRecursively();
}

TEST(QuillmarkConfig, web_inspector_switch_reads_the_environment_as_a_boolean_string)
{
    // Kept in a variable because the pointers from constData() are used throughout the test and
    // must not outlive their bytes.
    const QByteArray name = QMXAllowWebInspectorVariable.toLatin1();
    const QByteArray saved = qgetenv(name.constData());
    // Only the first non-blank character counts, so "false" is off because of its "f" and "9" is
    // on as a digit from 1 to 9. The rows that switch on stand before the last four that switch
    // off, so the "0" row also checks that a "1" already stored is removed.
    const struct {
        const char* value; // nullptr: unset
        bool expected;
    } cases[] = {
        { nullptr, false },
        { "YES", true },
        { "yes", true },
        { "true", true },
        { "T", true },
        { "1", true },
        { "9", true },
        { "  Y", true },
        { "0", false },
        { "NO", false },
        { "false", false },
        { "", false },
    };
    platform::UserDefaults& standard = platform::UserDefaults::standard();
    for (const auto& entry : cases) {
        // A null pointer cannot be traced as text, so the unset case gets a label of its own.
        SCOPED_TRACE(entry.value ? entry.value : "(unset)");
        if (entry.value)
            qputenv(name.constData(), entry.value);
        else
            qunsetenv(name.constData());
        EXPECT_EQ(QuillmarkConfig::shouldAllowWebInspector(), entry.expected);
        QuillmarkConfig::applyWebInspectorSwitch();
        // When off, the key must be absent, not stored as "0" or false: an invalid QVariant is
        // expected.
        EXPECT_EQ(standard.objectForKey(QMXWebKitDeveloperExtrasKey),
            entry.expected ? QVariant(QStringLiteral("1")) : QVariant());
    }
    // A null array means that the variable was unset before, which differs from being set to an
    // empty value, so it is unset again.
    if (saved.isNull())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), saved);
}

TEST(QuillmarkConfig, legacy_properties_start_as_an_empty_file_and_tell_the_native_sync_method)
{
    QuillmarkConfig& config = QuillmarkConfig::sharedConfig();
    const QString file = config.v1GroupPrefsDirectoryURL().toLocalFile() + QStringLiteral("/quillmark.plist");
    PersistentPropertyList* list = config.v1GroupProperties();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(QFileInfo::exists(file));
    // The second call must answer the same object. The loop below depends on this: it writes
    // through this pointer, and the configuration reads the value back from the cached list.
    EXPECT_EQ(config.v1GroupProperties(), list);

    // The number 42 would turn into the non-empty text "42", so that row shows that the stored
    // type counts and not just the text.
    const struct {
        QVariant value;
        bool native;
    } cases[] = {
        { QVariant(), false },
        { QVariant(QString()), false },
        { QVariant(42), false },
        { QVariant(QStringLiteral("journal-1")), true },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.value.toString().toStdString());
        list->setValue(entry.value, QMXV1NativeSyncJournalIDKey);
        EXPECT_EQ(config.v1SyncMethodWasNativeQuillmark(), entry.native);
    }
    // The list writes its changes to the file, so the last row's "journal-1" would otherwise
    // remain in the legacy group.
    list->removeObjectForKey(QMXV1NativeSyncJournalIDKey);
}
