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
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

TEST(AgentSingleInstance, a_second_start_hands_the_toggle_over_and_ends)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the test runs on a private session bus";
    AgentSingleInstance running(bus);
    ASSERT_EQ(running.claim(), AgentSingleInstance::Claim::Owner);
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second-copy"));
    {
        AgentSingleInstance second(other);
        EXPECT_EQ(second.claim(), AgentSingleInstance::Claim::AnotherCopyRuns);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("second-copy"));

    QSignalSpy toggles(&running, &AgentSingleInstance::toggleRequested);
    const struct {
        QStringList arguments;
        int toggles;
    } cases[] = { { { QStringLiteral("--toggle") }, 1 }, { {}, 0 } };
    for (const auto& c : cases) {
        toggles.clear();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), testsupport::makeScratchDirectory(QStringLiteral("agent")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess copy;
        copy.setProcessEnvironment(environment);
        copy.start(QStringLiteral(QM_AGENT_PROGRAM), c.arguments);
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy.state() == QProcess::NotRunning; }, 60000))
            << "the second copy did not end";
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
        QTest::qWait(50);
        EXPECT_EQ(toggles.size(), c.toggles) << c.arguments.join(' ').toStdString();
    }
}

TEST(AgentSingleInstance, the_running_program_ends_when_switched_off_over_the_bus)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the test runs on a private session bus";
    // The kit's own calls, as the main program makes them.
    const LoginItem::Environment helper = LoginItem::environmentForBundleID(kHelperApplicationId);
    ASSERT_FALSE(helper.isRunning()) << "no helper runs before the test starts one";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), testsupport::makeScratchDirectory(QStringLiteral("agent")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QM_AGENT_PROGRAM));
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.isRunning() || program.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(helper.isRunning());

    ASSERT_TRUE(helper.quit());
    const bool ended = QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000);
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
    EXPECT_FALSE(AgentMainApplication::askToQuit(path)) << "no copy runs";

    QLocalServer server;
    ASSERT_TRUE(server.listen(path));
    QByteArray received;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, [&received, socket] {
            received += socket->readAll();
            if (received.endsWith('\n')) {
                socket->write("ok\n");
                socket->flush();
            }
        });
    });
    bool answered = false;
    // The request blocks while it waits; the server answers from this
    // thread's events, so it runs on another thread.
    std::thread asking([&] { answered = AgentMainApplication::askToQuit(path); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.endsWith('\n'); }, 10000));
    QTest::qWait(100);
    asking.join();
    EXPECT_TRUE(answered);
    const nlohmann::json request = nlohmann::json::parse(received.toStdString());
    EXPECT_EQ(request.value("quit", false), true);
    EXPECT_FALSE(request.contains("arguments")) << "nothing is handed over";
}

} // namespace
