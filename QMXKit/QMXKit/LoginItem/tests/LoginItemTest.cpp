// Login items as XDG autostart entries in a scratch folder, with the
// program's start, quit and running state played by the test.

#include "QMXKit/LoginItem/LoginItem.h"
#include "QMXKit/LoginItem/QMXHelperApplication.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace login_item_test {

// Drives LoginItem through its public methods against real files in a temporary folder, while a
// fake plays the process. The callbacks built by makeItem read and change the fixture's fake: its
// flags decide whether a start or quit succeeds, and its calls list records the order in which
// LoginItem asked. The tests compare the returned bool with the file on disk and with that list.
// Two tests build their environment by hand, one to try a real failing process start and one for
// another identifier.
struct FakeProgram {
    bool running = false;
    bool startWorks = true;
    bool quitWorks = true;
    QStringList calls;
};

// GoogleTest builds a new fixture for each test, so every test begins with an empty folder, a
// stopped program and no recorded calls.
class LoginItemTest : public testing::Test {
protected:
    // The default path holds a space, so the entry is only right when Exec is quoted. The
    // callbacks capture this, so an item must not outlive the fixture.
    LoginItem makeItem(const QString& program = QStringLiteral("/opt/quill mark/bin/QuillmarkAgent"))
    {
        LoginItem::Environment environment;
        // The folder is only named here, not created; writeEntry has to make it.
        environment.autostartDirectory = scratch.path() + QStringLiteral("/autostart");
        environment.executablePath = program;
        environment.isRunning = [this] { return fake.running; };
        environment.start = [this] {
            fake.calls.append(QStringLiteral("start"));
            fake.running = fake.startWorks;
            return fake.startWorks;
        };
        environment.quit = [this] {
            fake.calls.append(QStringLiteral("quit"));
            // A refused quit leaves the program running, which the restart test relies on.
            if (fake.quitWorks)
                fake.running = false;
            return fake.quitWorks;
        };
        // Only records the call: quit has already set running to false, so there is nothing to
        // wait for.
        environment.waitUntilStopped = [this] { fake.calls.append(QStringLiteral("wait")); };
        return LoginItem(kHelperApplicationId, environment);
    }
    QByteArray entryOnDisk(const LoginItem& item) const
    {
        QFile file(item.autostartFilePath());
        // A missing file and an empty one both give an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir scratch;
    FakeProgram fake;
};

} // namespace login_item_test

using namespace login_item_test;

TEST_F(LoginItemTest, enabling_writes_the_entry_and_starts_the_program_once)
{
    LoginItem item = makeItem();
    EXPECT_TRUE(item.autostartFilePath().endsWith(QStringLiteral("/autostart/quillmark-agent.desktop")));
    EXPECT_FALSE(item.existsAsLoginItem());
    ASSERT_TRUE(item.enableAsLoginItem());
    const QByteArray entry = entryOnDisk(item);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/quill mark/bin/QuillmarkAgent\"\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(item.existsAsLoginItem());
    EXPECT_EQ(fake.calls, QStringList({ "start" }));

    // The second call finds the same bytes on disk and a running program, so it neither rewrites
    // the entry nor calls start.
    ASSERT_TRUE(item.enableAsLoginItem());
    EXPECT_EQ(fake.calls, QStringList({ "start" })) << "a running helper is left alone";
    EXPECT_TRUE(QDir(scratch.path() + QStringLiteral("/autostart"))
                    .entryList({ QStringLiteral("*.desktop") }, QDir::Files)
                    .size()
        == 1)
        << "no temporary files stay behind";
}

TEST_F(LoginItemTest, disabling_removes_the_entry_and_stops_a_running_program)
{
    LoginItem item = makeItem();
    ASSERT_TRUE(item.enableAsLoginItem());
    ASSERT_TRUE(item.disableAsLoginItem());
    EXPECT_FALSE(QFile::exists(item.autostartFilePath()));
    EXPECT_FALSE(item.existsAsLoginItem());
    EXPECT_EQ(fake.calls, QStringList({ "start", "quit" }));
    // The file is gone and running is false, so removeEntry answers true and the quit callback is
    // not reached.
    ASSERT_TRUE(item.disableAsLoginItem()) << "nothing to remove is no failure";
    EXPECT_EQ(fake.calls.size(), 2) << "a stopped helper is not asked again";
}

TEST_F(LoginItemTest, restarting_stops_first_and_only_then_starts)
{
    LoginItem item = makeItem();
    // The program runs without an entry. Disabling still succeeds, since a missing file counts as
    // removed, and the entry is first written by the enabling half.
    fake.running = true;
    ASSERT_TRUE(item.restartLoginItem());
    EXPECT_EQ(fake.calls, QStringList({ "quit", "wait", "start" }));
    EXPECT_TRUE(item.existsAsLoginItem());

    fake.calls.clear();
    // The restart above left the program running. Now quit answers false, so disableAsLoginItem
    // fails and restartLoginItem returns before the wait.
    fake.quitWorks = false;
    EXPECT_FALSE(item.restartLoginItem());
    EXPECT_EQ(fake.calls, QStringList({ "quit" })) << "a failed stop is not followed by a start";
}

TEST_F(LoginItemTest, failures_are_answered)
{
    fake.startWorks = false;
    // Here the entry is written and the start fails, which turns the whole answer to false.
    EXPECT_FALSE(makeItem().enableAsLoginItem());
    // The explicit QString() replaces the default path with an empty one, so writeEntry gives up
    // before start is consulted.
    EXPECT_FALSE(makeItem(QString()).enableAsLoginItem()) << "no program, no entry";
}

TEST_F(LoginItemTest, a_program_that_does_not_start_leaves_no_entry_behind)
{
    // As a tree built without the helper: the real start of a program that is not there.
    const QString missing = scratch.path() + QStringLiteral("/bin/QuillmarkAgent");
    // The first start assigns false to the flag and returns that value. The second launches a path
    // inside the scratch folder where no file exists, so startDetached itself answers false.
    const struct {
        const char* name;
        std::function<bool()> start;
    } starts[] = { { "played", [this] { return fake.startWorks = false; } },
        { "real", [missing] { return QProcess::startDetached(missing, {}); } } };
    for (const auto& c : starts) {
        SCOPED_TRACE(c.name);
        LoginItem::Environment environment;
        environment.autostartDirectory = scratch.path() + QStringLiteral("/autostart");
        environment.executablePath = missing;
        // Reporting a stopped program makes toggleAsLoginItem go on to the start; with true it
        // would skip it and keep the entry.
        environment.isRunning = [] { return false; };
        environment.start = c.start;
        LoginItem item(kHelperApplicationId, environment);
        EXPECT_FALSE(item.enableAsLoginItem());
        EXPECT_FALSE(QFile::exists(item.autostartFilePath())) << "the session would start a program that is not there";
        EXPECT_FALSE(item.existsAsLoginItem());
    }
}

TEST_F(LoginItemTest, an_entry_that_cannot_be_written_starts_nothing)
{
    // A file stands where the autostart folder should be.
    QFile blocker(scratch.path() + QStringLiteral("/autostart"));
    // mkpath cannot make a folder where a regular file has that name, so writeEntry fails and the
    // start is never reached.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem item = makeItem();
    EXPECT_FALSE(item.enableAsLoginItem());
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_FALSE(item.existsAsLoginItem());
}

TEST_F(LoginItemTest, an_entry_counts_only_when_it_runs_a_program_and_is_on)
{
    LoginItem item = makeItem();
    // This test enables nothing, so the folder must be made before the files below can be opened.
    QDir().mkpath(scratch.path() + QStringLiteral("/autostart"));
    // Each false row breaks one condition of existsAsLoginItem: no Exec, hidden, switched off, or
    // an Exec in a group the parser skips. The first row has no X-GNOME-Autostart-enabled key and
    // still counts as on.
    const struct {
        const char* entry;
        bool exists;
    } cases[] = {
        { "[Desktop Entry]\nType=Application\nExec=/usr/bin/QuillmarkAgent\n", true },
        { "[Desktop Entry]\nType=Application\n", false },
        { "[Desktop Entry]\nExec=/usr/bin/QuillmarkAgent\nHidden=true\n", false },
        { "[Desktop Entry]\nExec=/usr/bin/QuillmarkAgent\nX-GNOME-Autostart-enabled=false\n", false },
        { "[Other Group]\nExec=/usr/bin/QuillmarkAgent\n", false },
    };
    for (const auto& c : cases) {
        QFile file(item.autostartFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.entry);
        // Closing flushes the bytes, which existsAsLoginItem then reads through a file object of
        // its own.
        file.close();
        EXPECT_EQ(item.existsAsLoginItem(), c.exists) << c.entry;
    }
}

TEST(LoginItemEntry, exec_quotes_what_the_format_would_expand)
{
    // In the entry "b" becomes \"b\", $HOME becomes \$HOME and 100% becomes 100%%, all inside one
    // outer pair of quotes. The expected literal below adds the escapes of C++ on top.
    const QByteArray entry = LoginItem::autostartEntry(QStringLiteral("/home/a \"b\"/$HOME/100%/QuillmarkAgent"));
    EXPECT_TRUE(entry.contains("Exec=\"/home/a \\\"b\\\"/\\$HOME/100%%/QuillmarkAgent\"\n")) << entry.toStdString();
}

TEST_F(LoginItemTest, an_item_of_another_program_writes_its_own_name_into_its_own_file)
{
    LoginItem::Environment environment;
    environment.autostartDirectory = scratch.path() + QStringLiteral("/autostart");
    environment.executablePath = QStringLiteral("/opt/quillmark/libexec/QMWidgetsExtension");
    environment.name = QStringLiteral("Quillmark Widgets");
    environment.comment = QStringLiteral("Quillmark's widgets on the desktop");
    // The program is the one asking: it runs while it wants the item.
    bool wanted = true;
    // start and quit stay unset: enabling needs no start while the program reports that it runs.
    // The lambda refers to the local flag, so the item must not be used beyond this scope.
    environment.isRunning = [&wanted] { return wanted; };
    LoginItem item(QStringLiteral("com.fernwright.quillmark-mac.widgets"), environment);
    ASSERT_TRUE(item.enableAsLoginItem());
    EXPECT_TRUE(
        item.autostartFilePath().endsWith(QStringLiteral("/autostart/com.fernwright.quillmark-mac.widgets.desktop")));
    const QByteArray entry = entryOnDisk(item);
    EXPECT_TRUE(entry.contains("\nName=Quillmark Widgets\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nComment=Quillmark's widgets on the desktop\n"));
    EXPECT_TRUE(entry.contains("/opt/quillmark/libexec/QMWidgetsExtension"));
    // The word would appear if the default name of Environment had reached the entry.
    EXPECT_FALSE(entry.contains("Helper"));
    // With the flag still true, disabling would look for a quit callback, find none and answer
    // false.
    wanted = false;
    ASSERT_TRUE(item.disableAsLoginItem());
    EXPECT_FALSE(QFile::exists(item.autostartFilePath()));
}
