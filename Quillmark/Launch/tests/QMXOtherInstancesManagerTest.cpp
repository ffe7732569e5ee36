// Two guards on one folder, each as a copy of the application would hold
// it: the running one on the test's thread with its event loop, the later
// one on a thread of its own (as a second process would block on its
// socket), over a real lock and a real local socket.

#include "Quillmark/Launch/QMXOtherInstancesManager.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct LaterCopy {
    bool ranOn = true;
    int exitStatus = -1;
    bool alertShown = false;
    bool tooMuchShown = false;
};

// Sends `line` as another process of the user could and answers the reply.
QByteArray sendLine(const QString& socketPath, const QByteArray& line)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return "no connection";
    socket.write(line);
    socket.flush();
    (void)QTest::qWaitFor(
        [&] {
            return socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState
                || socket.waitForReadyRead(10);
        },
        5000);
    return socket.readAll();
}

// Runs the launch check of a copy of `version` started with `arguments`,
// while the running copy's events are processed.
LaterCopy startLaterCopy(const QString& directory, const QString& version, const QStringList& arguments)
{
    LaterCopy copy;
    std::atomic<bool> done { false };
    std::thread thread([&] {
        QMXOtherInstancesManager later(directory, version);
        later.setExit([&copy](int status) { copy.exitStatus = status; });
        later.setAlreadyRunningAlert([&copy] { copy.alertShown = true; });
        later.setTooMuchHandedOverAlert([&copy] { copy.tooMuchShown = true; });
        copy.ranOn = later.quitIfQuillmarkIsAlreadyRunning(arguments);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    thread.join();
    return copy;
}

class QMXOtherInstancesManagerTest : public ::testing::Test {
protected:
    QMXOtherInstancesManagerTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("instances")) + QStringLiteral("/guard"))
        , running(directory, QStringLiteral("2.9"))
    {
        running.setQuitHandler([this] { ++quits; });
        running.setHandOverHandler([this](const QStringList& handed) { handedOver.append(handed); });
        running.setReopenHandler([this] { ++reopens; });
        running.setAlreadyRunningAlert([] { ADD_FAILURE() << "the running copy showed the alert"; });
    }

    // True once the running copy has acted on a line after the `before`
    // it had heard.
    bool heard(qsizetype before)
    {
        return QTest::qWaitFor([&] { return announcements.count() > before; }, 5000);
    }

    QString directory;
    QMXOtherInstancesManager running;
    QSignalSpy announcements { &running, &QMXOtherInstancesManager::announcementReceived };
    int quits = 0;
    int reopens = 0;
    QStringList handedOver;
};

TEST_F(QMXOtherInstancesManagerTest, the_first_copy_runs_and_listens_in_a_private_folder)
{
    ASSERT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    EXPECT_TRUE(running.isListening());
    const QFileDevice::Permissions permissions = QFileInfo(directory).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(permissions & others, QFileDevice::Permissions()) << "others may reach the socket";
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

TEST_F(QMXOtherInstancesManagerTest, versions_below_2_8_or_none_make_the_running_copy_quit)
{
    ASSERT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    const struct {
        const char* version;
        bool quits;
    } cases[] = {
        { "2.7", true },
        { "2.8", false },
        { "2.10", false },
        { "", true },
        { "2.7.9", true },
        { "3.0", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const int quitsBefore = quits;
        const qsizetype heardBefore = announcements.count();
        const LaterCopy later = startLaterCopy(directory, QString::fromLatin1(c.version), { QStringLiteral("x") });
        EXPECT_FALSE(later.ranOn);
        EXPECT_EQ(later.exitStatus, 0);
        EXPECT_FALSE(later.alertShown) << "a copy that hands something over ends silently";
        ASSERT_TRUE(heard(heardBefore));
        EXPECT_EQ(quits - quitsBefore, c.quits ? 1 : 0);
    }
}

TEST_F(QMXOtherInstancesManagerTest, a_copy_of_the_running_version_counts_as_current_below_2_8)
{
    QMXOtherInstancesManager early(directory + QStringLiteral("-early"), QStringLiteral("1.0.0"));
    early.setQuitHandler([this] { ++quits; });
    QSignalSpy earlyHeard(&early, &QMXOtherInstancesManager::announcementReceived);
    ASSERT_TRUE(early.quitIfQuillmarkIsAlreadyRunning({}));
    const struct {
        const char* version;
        bool quits;
    } cases[] = { { "1.0.0", false }, { "1.2", false }, { "0.9", true }, { "", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const int quitsBefore = quits;
        const qsizetype heardBefore = earlyHeard.count();
        const LaterCopy later = startLaterCopy(
            directory + QStringLiteral("-early"), QString::fromLatin1(c.version), { QStringLiteral("x") });
        EXPECT_EQ(later.exitStatus, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return earlyHeard.count() > heardBefore; }, 5000));
        EXPECT_EQ(quits - quitsBefore, c.quits ? 1 : 0);
    }
}

TEST_F(QMXOtherInstancesManagerTest, a_later_copy_hands_its_url_over_or_brings_the_running_copy_forward_when_bare)
{
    ASSERT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    const QString post = QStringLiteral("quillmark2://post?entry=Hello&tags=a,b");
    const LaterCopy withURL = startLaterCopy(directory, QStringLiteral("2.10"), { post });
    EXPECT_EQ(withURL.exitStatus, 0);
    EXPECT_FALSE(withURL.alertShown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !handedOver.isEmpty(); }, 5000));
    EXPECT_EQ(handedOver, QStringList { post });

    EXPECT_EQ(reopens, 0) << "a copy with a URL only hands it over";

    const qsizetype heardBefore = announcements.count();
    const LaterCopy bare = startLaterCopy(directory, QStringLiteral("2.10"), {});
    EXPECT_FALSE(bare.ranOn);
    EXPECT_EQ(bare.exitStatus, 0);
    EXPECT_FALSE(bare.alertShown) << "the running copy answered";
    ASSERT_TRUE(heard(heardBefore));
    EXPECT_EQ(reopens, 1);
    EXPECT_EQ(handedOver, QStringList { post }) << "a bare copy hands nothing over";
    EXPECT_EQ(quits, 0);
}

TEST_F(QMXOtherInstancesManagerTest, a_running_copy_that_does_not_answer_leaves_the_later_copy_with_the_alert)
{
    // The lock is held, as by a copy that hangs, and no one listens.
    ASSERT_TRUE(QDir().mkpath(directory));
    QMResult<platform::FileLock> held
        = platform::FileLock::acquire(QDir(directory).filePath(QStringLiteral("instance.lock")),
            platform::LockMode::Exclusive, platform::LockWait::Try, {}, 0600);
    ASSERT_TRUE(held);
    const QStringList starts[] = { {}, { QStringLiteral("quillmark2://post?entry=Unheard") } };
    for (const QStringList& arguments : starts) {
        SCOPED_TRACE(arguments.isEmpty() ? "bare" : "with a URL");
        const LaterCopy later = startLaterCopy(directory, QStringLiteral("2.10"), arguments);
        EXPECT_FALSE(later.ranOn);
        EXPECT_EQ(later.exitStatus, 0);
        EXPECT_TRUE(later.alertShown) << "the user was not told that nothing happened";
    }
}

TEST_F(QMXOtherInstancesManagerTest, the_socket_file_goes_when_the_running_copy_stops_listening)
{
    ASSERT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    const QString socket = running.socketPath();
    ASSERT_FALSE(socket.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(socket));
    running.stopListening();
    EXPECT_FALSE(running.isListening());
    EXPECT_FALSE(QFileInfo::exists(socket)) << "the socket file stays";
    // A guard that goes takes its socket file with it.
    auto other
        = std::make_unique<QMXOtherInstancesManager>(directory + QStringLiteral("-other"), QStringLiteral("2.9"));
    ASSERT_TRUE(other->quitIfQuillmarkIsAlreadyRunning({}));
    const QString otherSocket = other->socketPath();
    ASSERT_TRUE(QFileInfo::exists(otherSocket));
    other.reset();
    EXPECT_FALSE(QFileInfo::exists(otherSocket)) << "the socket file stays after its guard went";
}

TEST_F(QMXOtherInstancesManagerTest, the_helpers_quit_request_quits_the_normal_way_whatever_else_it_carries)
{
    ASSERT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    const struct {
        const char* line;
        int quits;
    } cases[] = {
        { R"({"quit":true,"path":"/opt/QuillmarkAgent","version":"9.9","arguments":["quillmark://post"]})", 1 },
        { R"({"quit":false,"path":"/opt/QuillmarkAgent","version":"9.9","arguments":[]})", 0 },
        { R"({"quit":"yes","path":"/opt/QuillmarkAgent","version":"9.9","arguments":[]})", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const int before = quits;
        const qsizetype heardBefore = announcements.count();
        QLocalSocket socket;
        socket.connectToServer(running.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(QByteArray(c.line) + '\n');
        socket.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0 || socket.waitForReadyRead(10); }, 5000));
        EXPECT_TRUE(socket.readAll().startsWith("ok"));
        ASSERT_TRUE(heard(heardBefore));
        EXPECT_EQ(quits - before, c.quits);
    }
    EXPECT_TRUE(handedOver.isEmpty()) << "a quit request hands nothing over";
}

TEST_F(QMXOtherInstancesManagerTest, lines_that_are_no_announcement_are_dropped_and_the_running_copy_goes_on)
{
    ASSERT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    const QByteArray cut = R"({"version":"2.9","path":"/q","arguments":[")"
        + QByteArray(QMXOtherInstancesManager::maximumAnnouncementBytes, 'a') + "\"]}\n";
    const struct {
        const char* label;
        QByteArray line;
    } cases[] = {
        { "an empty line", "\n" },
        { "garbage", "garbage\n" },
        { "JSON that is no object", "[\"2.7\"]\n" },
        { "no version",
            R"({"path":"/q","arguments":["quillmark2://post?entry=x"]})"
            "\n" },
        { "a version that is a number",
            R"({"version":2.7,"path":"/q","arguments":[]})"
            "\n" },
        { "no path",
            R"({"version":"2.7","arguments":[]})"
            "\n" },
        { "arguments that are no list",
            R"({"version":"2.9","path":"/q","arguments":"x"})"
            "\n" },
        { "an argument that is no text",
            R"({"version":"2.9","path":"/q","arguments":[1]})"
            "\n" },
        { "a line longer than an announcement", cut },
        { "more than an announcement without a line break",
            QByteArray(QMXOtherInstancesManager::maximumAnnouncementBytes + 10, 'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qsizetype heardBefore = announcements.count();
        EXPECT_TRUE(sendLine(running.socketPath(), c.line).startsWith("refused"));
        ASSERT_TRUE(heard(heardBefore));
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(handedOver.isEmpty());
        EXPECT_TRUE(running.isListening());
    }
    // The running copy still takes a real announcement.
    const QString post = QStringLiteral("quillmark2://post?entry=after");
    const LaterCopy later = startLaterCopy(directory, QStringLiteral("2.9"), { post });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !handedOver.isEmpty(); }, 5000));
    EXPECT_EQ(handedOver, QStringList { post });
    EXPECT_FALSE(later.alertShown);
}

TEST_F(QMXOtherInstancesManagerTest, a_copy_with_more_arguments_than_an_announcement_holds_refuses_them_whole)
{
    ASSERT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    QStringList files;
    for (int i = 0; i < 6000; ++i)
        files.append(QStringLiteral("/home/someone/") + QString(200, QLatin1Char('f')) + QString::number(i));
    const LaterCopy later = startLaterCopy(directory, QStringLiteral("2.9"), files);
    EXPECT_FALSE(later.ranOn);
    EXPECT_EQ(later.exitStatus, 0);
    EXPECT_TRUE(later.tooMuchShown);
    // A part handed over would have come before the next copy's announcement.
    const QString post = QStringLiteral("quillmark2://post?entry=next");
    const LaterCopy next = startLaterCopy(directory, QStringLiteral("2.9"), { post });
    EXPECT_FALSE(next.alertShown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handedOver.isEmpty(); }, 5000));
    EXPECT_EQ(handedOver, QStringList { post }) << "a part was handed over";
    EXPECT_EQ(quits, 0) << "a cut announcement quit the running copy";
}

TEST(QMXOtherInstancesManagerHome, a_container_below_a_home_of_200_characters_still_hands_over)
{
    const QString home = testsupport::makeScratchDirectory(QStringLiteral("home")) + QLatin1Char('/');
    const QString directory = home + QString(qMax<qsizetype>(1, 200 - home.size()), QLatin1Char('h'))
        + QStringLiteral("/.local/share/quillmark/Instances/com.fernwright.quillmark");
    QMXOtherInstancesManager running(directory, QStringLiteral("2.9"));
    QStringList handedOver;
    running.setHandOverHandler([&](const QStringList& handed) { handedOver.append(handed); });
    running.setQuitHandler([] { ADD_FAILURE() << "quit"; });
    ASSERT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    ASSERT_TRUE(running.isListening()) << running.socketPath().toStdString();
    const QString post = QStringLiteral("quillmark2://post?entry=long%20home");
    const LaterCopy later = startLaterCopy(directory, QStringLiteral("2.9"), { post });
    EXPECT_EQ(later.exitStatus, 0);
    EXPECT_FALSE(later.alertShown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !handedOver.isEmpty(); }, 5000));
    EXPECT_EQ(handedOver, QStringList { post });
}

TEST_F(QMXOtherInstancesManagerTest, the_lock_passes_on_once_the_running_copy_is_gone)
{
    {
        QMXOtherInstancesManager first(directory, QStringLiteral("2.9"));
        ASSERT_TRUE(first.quitIfQuillmarkIsAlreadyRunning({}));
    }
    // A socket file left behind does not keep the next copy from running.
    EXPECT_TRUE(running.quitIfQuillmarkIsAlreadyRunning({}));
    EXPECT_TRUE(running.isListening());
}

TEST(QMXOtherInstancesManager, compares_versions_by_their_numbers)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        { "2.10", "2.8", 1 },
        { "2.8", "2.8", 0 },
        { "2.7", "2.8", -1 },
        { "2.08", "2.8", 0 },
        { "2.8.1", "2.8", 1 },
        { "10.0", "9.9", 1 },
        { "2.8b", "2.8", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(
            QMXOtherInstancesManager::compareVersionsNumerically(QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
            c.order);
        EXPECT_EQ(
            QMXOtherInstancesManager::compareVersionsNumerically(QString::fromLatin1(c.b), QString::fromLatin1(c.a)),
            -c.order);
    }
}

} // namespace
