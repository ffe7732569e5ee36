// One helper per session, on the test's private session bus: while a copy
// holds the name, the program started again hands "--toggle" over and ends
// at once (a bare start only ends); the main application's quit request
// reaches its single-instance socket, and without a running copy nothing
// waits; the running program ends when the main program's login item
// switches it off over the bus.

#include "AgentMainApplication.h"
#include "AgentSingleInstance.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/LoginItem/LoginItem.h"

#include "platform/testsupport/TestHome.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A connection that reaches no bus, as in a session without one.
QDBusConnection noBus()
{
    // The path does not exist, so connecting fails and the connection returned is not connected.
    return QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/quillmark-no-bus"), QStringLiteral("no-bus"));
}

// The helper program with `arguments` in a session without a bus, on the
// container `home`.
std::unique_ptr<QProcess> startWithoutBus(const QString& home, const QStringList& arguments)
{
    // Starts from the test's own environment and replaces what would lead the program to a real
    // home, display or bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/quillmark-no-bus"));
    // A value set for the test run must not reach this copy, which has to keep running.
    environment.remove(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"));
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment);
    // start() returns before the program is up, so callers wait for its state. Destroying a
    // QProcess kills a program that still runs in it.
    program->start(QStringLiteral(QM_AGENT_PROGRAM), arguments);
    return program;
}

TEST(AgentSingleInstance, without_a_bus_the_lock_keeps_one_copy_and_the_toggle_reaches_it)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("agent-lock"));
    // The folder is what the two copies have in common: without a bus, the later claim can be
    // refused only because both were given the same one.
    AgentSingleInstance running(noBus(), folder);
    ASSERT_EQ(running.claim(), AgentSingleInstance::Claim::Owner);
    EXPECT_FALSE(running.ownsBusName());
    // Attached before the other copy starts, so no signal is missed.
    QSignalSpy toggles(&running, &AgentSingleInstance::toggleRequested);

    // The later copy blocks on its socket as a second process would.
    std::atomic<int> answered { -1 };
    std::thread later([&] {
        AgentSingleInstance second(noBus(), folder);
        if (second.claim() != AgentSingleInstance::Claim::AnotherCopyRuns) {
            // -1 means no answer yet, so each way out of this thread has to store 0 or more;
            // otherwise the wait below would run to its end.
            answered = 2;
            return;
        }
        answered = second.sendToggle() ? 1 : 0;
    });
    // The running copy lives on this thread and answers from its events, which qWaitFor keeps
    // handling. A bare join() would block them and leave the later copy without its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load() >= 0; }, 20000));
    later.join();
    EXPECT_EQ(answered.load(), 1) << "2: the second copy ran too; 0: the toggle was not taken";
    EXPECT_EQ(toggles.size(), 1);

    // Other lines on the socket toggle nothing.
    for (const QByteArray& line : { QByteArray("quit\n"), QByteArray("\n"), QByteArray("toggle now\n") }) {
        // A new connection for each line. "toggle now" shows that a line which merely begins with
        // that word is refused too.
        QLocalSocket socket;
        socket.connectToServer(running.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(line);
        socket.flush();
        // Client and server share this thread. The short waits of 10 ms alternate with qWaitFor's
        // handling of events, in which the server gets to read and reply.
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0 || socket.waitForReadyRead(10); }, 5000));
        EXPECT_TRUE(socket.readAll().startsWith("refused")) << line.toStdString();
    }
    // Still the one toggle from the later copy above.
    EXPECT_EQ(toggles.size(), 1);
}

TEST(AgentSingleInstance, without_a_bus_a_second_program_ends_bare_or_with_toggle)
{
    const QString home = testsupport::makeScratchDirectory(QStringLiteral("agent-no-bus"));
    // This copy and the later ones get the same home, and so the same lock.
    std::unique_ptr<QProcess> first = startWithoutBus(home, {});
    // The first copy holds the lock once its socket is there.
    const QString socket
        = AgentSingleInstance(noBus(), home + QStringLiteral("/Instances/") + kHelperApplicationId).socketPath();
    // Also stops waiting when the program ends, so a failed start is reported soon, with what the
    // program wrote, and not after a minute.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(socket) || first->state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(first->state(), QProcess::Running) << first->readAllStandardError().toStdString();

    for (const QStringList& arguments : { QStringList {}, QStringList { QStringLiteral("--toggle") } }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        std::unique_ptr<QProcess> later = startWithoutBus(home, arguments);
        const bool ended = QTest::qWaitFor([&] { return later->state() == QProcess::NotRunning; }, 60000);
        // A copy that keeps running is killed and waited for, so that it does not live on into the
        // next round.
        if (!ended) {
            later->kill();
            later->waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << "a second helper ran";
        EXPECT_EQ(later->exitCode(), 0);
        // The exit code alone does not tell whether the toggle was taken, so the program's error
        // output is searched as well.
        EXPECT_FALSE(later->readAllStandardError().contains("did not answer the toggle"));
    }
    // Asks the first copy to end and kills it if it is still there after 20 seconds.
    first->terminate();
    if (!first->waitForFinished(20000))
        first->kill();
}

TEST(AgentSingleInstance, a_second_start_hands_the_toggle_over_and_ends)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the test runs on a private session bus";
    AgentSingleInstance running(bus);
    ASSERT_EQ(running.claim(), AgentSingleInstance::Claim::Owner);
    // The bus gives a name to a connection, not to an object. On the shared connection the second
    // instance would meet its own name, so it needs a connection of its own to count as another
    // copy.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second-copy"));
    {
        AgentSingleInstance second(other);
        EXPECT_EQ(second.claim(), AgentSingleInstance::Claim::AnotherCopyRuns);
    }
    // The block above has destroyed the second instance by now, before its connection is closed.
    QDBusConnection::disconnectFromBus(QStringLiteral("second-copy"));

    QSignalSpy toggles(&running, &AgentSingleInstance::toggleRequested);
    const struct {
        QStringList arguments;
        int toggles;
    } cases[] = { { { QStringLiteral("--toggle") }, 1 }, { {}, 0 } };
    for (const auto& c : cases) {
        // The spy keeps what it has recorded, so each case counts from zero.
        toggles.clear();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each copy gets a fresh home that it does not share with the running instance, so the two
        // meet on the bus alone.
        environment.insert(
            QStringLiteral("QUILLMARK_HOME"), testsupport::makeScratchDirectory(QStringLiteral("agent")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess copy;
        copy.setProcessEnvironment(environment);
        copy.start(QStringLiteral(QM_AGENT_PROGRAM), c.arguments);
        // The running instance answers the copy's call from this thread's events. A blocking wait
        // for the process would hold that answer back, while qWaitFor keeps handling events.
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy.state() == QProcess::NotRunning; }, 60000))
            << "the second copy did not end";
        // Checked besides the exit code, because the code means nothing after a crash.
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
        // The copy's toggle call waits for its answer, which follows the
        // signal: a copy that ended has toggled all it will.
        EXPECT_EQ(toggles.size(), c.toggles) << c.arguments.join(' ').toStdString();
    }
}

TEST(AgentSingleInstance, the_running_program_ends_when_switched_off_over_the_bus)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the test runs on a private session bus";
    // The kit's own calls, as the main program makes them.
    const LoginItem::Environment helper = LoginItem::environmentForBundleID(kHelperApplicationId);
    // With another helper already there, the wait below could end before this test's own program
    // is up.
    ASSERT_FALSE(helper.isRunning()) << "no helper runs before the test starts one";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), testsupport::makeScratchDirectory(QStringLiteral("agent")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QM_AGENT_PROGRAM));
    // Ends on success or on an early death of the program; the two assertions that follow tell
    // which it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.isRunning() || program.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(helper.isRunning());

    // A true result speaks for the request, not for the program's end, which is waited for next.
    ASSERT_TRUE(helper.quit());
    const bool ended = QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000);
    // Killed here so that a helper which ignored the request does not stay on the bus for later
    // tests.
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the helper did not quit when asked";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(helper.isRunning()) << "the bus name went down with the program";
}

TEST(AgentMainApplication, the_quit_request_reaches_the_running_copy_and_nothing_waits_without_one)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("instances"));
    const QString path = folder + QStringLiteral("/instance.socket");
    // Nothing listens on the path yet, so the request has to come back with false.
    EXPECT_FALSE(AgentMainApplication::askToQuit(path)) << "no copy runs";

    // Plays the running main application: it listens on the same path and takes one line.
    QLocalServer server;
    ASSERT_TRUE(server.listen(path));
    QByteArray received;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, [&received, socket] {
            received += socket->readAll();
            // A socket may deliver the line in pieces, so they are gathered and the answer goes
            // out once the newline has come.
            if (received.endsWith('\n')) {
                socket->write("ok\n");
                socket->flush();
            }
        });
    });
    // A plain bool is enough: it is written before the other thread ends and read after join(),
    // which orders the two. The flag polled meanwhile is atomic.
    bool answered = false;
    std::atomic<bool> asked = false;
    // The request blocks while it waits; the server answers from this
    // thread's events, so it runs on another thread.
    std::thread asking([&] {
        answered = AgentMainApplication::askToQuit(path);
        asked = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.endsWith('\n'); }, 10000));
    // Goes on handling events until the request returns, so that the server's answer can leave
    // this thread; join() alone would stop them.
    const bool returned = QTest::qWaitFor([&] { return asked.load(); }, 20000);
    asking.join();
    ASSERT_TRUE(returned) << "the request never came back";
    EXPECT_TRUE(answered);
    const nlohmann::json request = nlohmann::json::parse(received.toStdString());
    // The default of false makes a request without the key fail here.
    EXPECT_EQ(request.value("quit", false), true);
    EXPECT_FALSE(request.contains("arguments")) << "nothing is handed over";
}

} // namespace
