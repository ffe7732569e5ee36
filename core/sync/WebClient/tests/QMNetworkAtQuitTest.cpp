// A request still waited for when the application ends is cancelled, so the
// process can end: the wait neither outlives the network's thread nor holds
// up the quit.
#include "core/sync/WebClient/QMNetwork.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

constexpr char kChildVariable[] = "QM_NETWORK_AT_QUIT_CHILD";

// A server that takes connections (the kernel's backlog does) and never
// answers them.
int silentServer(quint16* port)
{
    const int socketFD = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (socketFD < 0 || ::bind(socketFD, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(socketFD, 8) != 0 || ::getsockname(socketFD, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    *port = ntohs(address.sin_port);
    return socketFD;
}

// Outlives the application object, as a queue's owner destroyed at exit
// does: its destructor waits for the request.
struct WaitingAtExit {
    int server = -1;
    std::unique_ptr<QMNetwork> network;
    std::thread waiting;
    bool cancelled = false;

    ~WaitingAtExit()
    {
        if (waiting.joinable())
            waiting.join();
        network.reset();
        if (server >= 0)
            ::close(server);
        // What the parent reads: the wait ended, and as a cancellation.
        ::fprintf(stderr, cancelled ? "request cancelled at exit\n" : "request ended otherwise at exit\n");
    }
};

} // namespace

TEST(QMNetworkAtQuitChild, waits_for_a_request_the_server_never_answers)
{
    if (qgetenv(kChildVariable).isEmpty())
        GTEST_SKIP() << "the half QMNetworkAtQuit runs in a process of its own";
    static WaitingAtExit atExit;
    quint16 port = 0;
    atExit.server = silentServer(&port);
    ASSERT_GE(atExit.server, 0);
    atExit.network = std::make_unique<QMNetwork>();
    QMURLRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(port));
    request.timeoutInterval = 600;
    QMNetwork* network = atExit.network.get();
    atExit.waiting = std::thread([network, request] {
        const QMDataTaskResult result = network->data(request);
        atExit.cancelled = result.error.has_value() && !result.response;
    });
}

TEST(QMNetworkAtQuit, a_request_still_waited_for_when_the_application_ends_is_cancelled)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    // The engine of a network whose thread ended with the application is
    // never reclaimed; the process is ending, so that is not looked for.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
        { QStringLiteral("--gtest_filter=QMNetworkAtQuitChild.*") });
    const bool ended = child.waitForFinished(60000);
    if (!ended)
        child.kill();
    const QByteArray output = child.readAll();
    ASSERT_TRUE(ended) << "the process did not end: " << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    EXPECT_TRUE(output.contains("request cancelled at exit")) << output.constData();
}
