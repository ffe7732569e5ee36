// The defaults files: private binary property lists, corrupt files, retried failed writes, replaced
// files noticed, and removed domains.
#include "platform/defaults/UserDefaults.h"
#include "platform/defaults/tests/HelperProcess.h"
#include "platform/defaults/tests/WaitFor.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include <sys/stat.h>

using namespace platform;
using defaults_test::uniqueSuiteName;
using defaults_test::waitFor;

namespace {

// Compares what a suite reports with what lies on disk, by reading, replacing, damaging or
// deleting the suite's file behind its back. A write through the suite is expected in the file as
// soon as the call returns, so it is checked at once. A change made to the file from outside
// reaches the suite in its own time, so the tests poll for it with waitFor. Each test uses its own
// suite name and so its own file.
QString suitePath(const QString& suiteName)
{
    return QDir(Container::preferencesDirectory().value()).filePath(suiteName + ".plist");
}

QVariantMap readSuiteFile(const QString& suiteName)
{
    auto map = PropertyList::readDictionaryFile(suitePath(suiteName));
    EXPECT_TRUE(map.ok()) << qPrintable(map.ok() ? QString() : map.error().description());
    // A failed read is recorded as a test failure and then treated as an empty map, so the
    // caller's comparison still runs without touching a value that is not there.
    return map.ok() ? map.value() : QVariantMap();
}

TEST(UserDefaultsFile, values_live_in_a_private_binary_property_list_in_the_preferences_directory)
{
    const QString name = uniqueSuiteName(QStringLiteral("file"));
    auto suite = UserDefaults::suite(name);
    suite->setObjectForKey(QStringLiteral("v"), QStringLiteral("k"));

    auto bytes = AtomicFile::read(suitePath(name));
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(PropertyList::formatOf(bytes.value()), PropertyListFormat::Binary);
    EXPECT_EQ(readSuiteFile(name), (QVariantMap { { "k", QStringLiteral("v") } }));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(suitePath(name)).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only the owner may read the user's settings";
}

TEST(UserDefaultsFile, corrupt_file_reads_as_empty_and_the_next_write_replaces_it_cleanly)
{
    const QString name = uniqueSuiteName(QStringLiteral("corrupt"));
    // Written before the suite is opened, so the very first load meets the damage. The bytes start
    // like a binary property list, so looking at the beginning alone would not reveal it.
    ASSERT_TRUE(AtomicFile::write(suitePath(name), QByteArray("bplist00 this is not really a plist")).ok());
    auto suite = UserDefaults::suite(name);
    EXPECT_TRUE(suite->persistentDomainForName(name).isEmpty());
    EXPECT_FALSE(suite->objectForKey(QStringLiteral("anything")).isValid());

    suite->setInteger(7, QStringLiteral("fresh"));
    EXPECT_EQ(readSuiteFile(name), (QVariantMap { { "fresh", 7 } }));

    // A file that turns corrupt later also reads as empty instead of failing.
    ASSERT_TRUE(AtomicFile::write(suitePath(name), QByteArray("<?xml version=\"1.0\"?><plist><dict><key>")).ok());
    EXPECT_TRUE(waitFor([&] { return !suite->objectForKey(QStringLiteral("fresh")).isValid(); }));
    // A property list whose root is not a dictionary is no domain either.
    auto array = PropertyList::write(QVariantList { 1, 2 }, PropertyListFormat::Binary);
    ASSERT_TRUE(AtomicFile::write(suitePath(name), array.value()).ok());
    // Does not wait for the array file to be noticed: the write itself has to cope with it.
    // "again" standing alone afterwards shows that neither the array nor the earlier "fresh" came
    // back.
    suite->setBool(true, QStringLiteral("again"));
    EXPECT_EQ(readSuiteFile(name), (QVariantMap { { "again", true } }));
}

TEST(UserDefaultsFile, a_failed_write_keeps_the_value_in_memory_and_is_retried)
{
    const QString name = uniqueSuiteName(QStringLiteral("unwritable"));
    // A directory where the file should be makes every replacement fail.
    ASSERT_TRUE(QDir().mkpath(suitePath(name)));
    auto suite = UserDefaults::suite(name);
    // The setter returns nothing, so the failure shows only in synchronize returning false;
    // meanwhile the value is served from memory.
    suite->setObjectForKey(QStringLiteral("pending"), QStringLiteral("k"));
    EXPECT_EQ(suite->stringForKey(QStringLiteral("k")), QStringLiteral("pending"));
    EXPECT_FALSE(suite->synchronize());
    // The reload that belongs to synchronize must not throw away a value that has not reached the
    // disk.
    EXPECT_EQ(suite->stringForKey(QStringLiteral("k")), QStringLiteral("pending"));

    // Frees the path. The next synchronize then writes the pending key although nobody sets it
    // again.
    ASSERT_TRUE(QDir(suitePath(name)).removeRecursively());
    EXPECT_TRUE(suite->synchronize());
    EXPECT_EQ(readSuiteFile(name), (QVariantMap { { "k", QStringLiteral("pending") } }));
}

TEST(UserDefaultsFile, a_replaced_file_is_noticed_without_any_read_and_announced_as_external)
{
    const QString name = uniqueSuiteName(QStringLiteral("replaced"));
    auto suite = UserDefaults::suite(name);
    suite->setObjectForKey(QStringLiteral("mine"), QStringLiteral("a"));

    std::mutex mutex;
    QVariant seenValue;
    std::atomic<bool> observed { false };
    QStringList notifiedKeys;
    bool external = false;
    std::atomic<bool> notified { false };
    // With an empty executor both callbacks run on the thread that noticed the change, so the
    // plain variables are guarded by the mutex. Each atomic flag is set after the data it stands
    // for, which lets the wait below poll without taking the lock.
    auto keyToken = suite->observeKey(QStringLiteral("b"), {}, [&](const QVariant& v) {
        std::lock_guard lock(mutex);
        seenValue = v;
        observed = true;
    });
    auto noteToken = NotificationCenter::defaultCenter().addObserver(
        UserDefaultsDidChangeNotification, suite.get(), {}, [&](const Notification& n) {
            std::lock_guard lock(mutex);
            notifiedKeys = n.userInfo.value(UserDefaultsChangedKeysKey).toStringList();
            external = n.userInfo.value(UserDefaultsChangeIsExternalKey).toBool();
            notified = true;
        });

    // Another writer replaces the file: "a" unchanged, "b" added.
    ASSERT_TRUE(PropertyList::writeFile(
        suitePath(name), QVariantMap { { "a", QStringLiteral("mine") }, { "b", 42 } }, PropertyListFormat::Binary)
                    .ok());
    // The two callbacks are independent, so both flags are awaited before either result is
    // checked.
    ASSERT_TRUE(waitFor([&] { return observed.load() && notified.load(); }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seenValue.toLongLong(), 42);
    EXPECT_EQ(notifiedKeys, QStringList { "b" }) << "only keys whose value changed are announced";
    EXPECT_TRUE(external);
    EXPECT_EQ(suite->integerForKey(QStringLiteral("b")), 42);
}

TEST(UserDefaultsFile, removing_a_persistent_domain_deletes_its_file)
{
    const QString name = uniqueSuiteName(QStringLiteral("delete"));
    auto suite = UserDefaults::suite(name);
    suite->setBool(true, QStringLiteral("x"));
    ASSERT_TRUE(QFileInfo::exists(suitePath(name)));
    suite->removePersistentDomainForName(name);
    EXPECT_FALSE(QFileInfo::exists(suitePath(name)));
    // The suite object stays usable after its file is gone. The next write creates a new file
    // holding y alone; x must not return from memory.
    suite->setBool(true, QStringLiteral("y"));
    EXPECT_EQ(readSuiteFile(name), (QVariantMap { { "y", true } }));
}

} // namespace

TEST(UserDefaultsFile, a_write_that_changes_nothing_leaves_the_file_alone)
{
    const QString name = uniqueSuiteName(QStringLiteral("unchanged"));
    auto suite = UserDefaults::suite(name);
    // The file is replaced whole on every write: a new inode tells a rewrite.
    const auto inode = [&]() -> ino_t {
        struct stat st { };
        // A missing file gives 0, so one number tells both whether the file exists and whether it
        // is still the same one.
        return ::stat(QFile::encodeName(suitePath(name)).constData(), &st) == 0 ? st.st_ino : 0;
    };

    suite->removeObjectForKey(QStringLiteral("never-set"));
    EXPECT_EQ(inode(), ino_t(0)) << "removing what is not there writes no file";

    suite->setObjectForKey(QStringLiteral("v"), QStringLiteral("k"));
    const ino_t first = inode();
    // The cases need a real file to start from; with 0 here, "not rewritten" would also hold if
    // nothing had ever been written.
    ASSERT_NE(first, ino_t(0));
    // The cases run in order and build on each other: k is "v" at first, then 7, then "w". Moving
    // one changes what the next has to replace. The step from "v" to 7 counts as a change of type
    // as well as of value.
    const struct {
        const char* name;
        std::function<void()> write;
        bool rewritten;
    } cases[] = {
        { "the same value again", [&] { suite->setObjectForKey(QStringLiteral("v"), QStringLiteral("k")); }, false },
        { "removing an absent key", [&] { suite->removeObjectForKey(QStringLiteral("other")); }, false },
        { "a number where a text was", [&] { suite->setObjectForKey(7, QStringLiteral("k")); }, true },
        { "another value", [&] { suite->setObjectForKey(QStringLiteral("w"), QStringLiteral("k")); }, true },
    };
    // Moves along with the cases, so each is judged against the file the previous one left and not
    // against the first file.
    ino_t before = first;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        entry.write();
        const ino_t after = inode();
        EXPECT_EQ(after != before, entry.rewritten);
        before = after;
    }
    // Confirms that the rewrites stored the last value, and that removing "other" left no trace.
    EXPECT_EQ(readSuiteFile(name), (QVariantMap { { "k", QStringLiteral("w") } }));
}
