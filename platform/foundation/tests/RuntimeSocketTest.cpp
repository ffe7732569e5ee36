// Runtime sockets: the private folder or its fallback, short paths for long keys, one per key and
// purpose, and refused links.
#include "platform/foundation/Process/RuntimeSocket.h"

#include "FileTestSupport.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::RuntimeSocket;

// A folder below the test home whose path has `length` characters.
QString folderOfLength(int length, mode_t mode)
{
    // The result is `length` characters long only while the scratch path leaves room. With a
    // scratch path of 50 characters and a length of 200, the slash makes 51 and 149 letters fill
    // the rest. qMax keeps at least one letter, so a scratch path that is already too long gives a
    // folder longer than asked, but still a new level below it.
    QString path = testsupport::makeScratchDirectory(QStringLiteral("runtime"));
    path += QLatin1Char('/');
    path += QString(qMax<qsizetype>(1, length - path.size()), QLatin1Char('r'));
    // mkpath leaves the mode to the umask, so the chmod that follows sets the exact bits the
    // caller asked for.
    EXPECT_TRUE(QDir().mkpath(path));
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

TEST(RuntimeSocket, the_socket_goes_to_a_private_runtime_folder_and_elsewhere_only_when_that_cannot_hold_it)
{
    // The fallback stays below the test home too.
    const QString temporary = testsupport::makeScratchDirectory(QStringLiteral("tmp"));
    filetests::ScopedEnvironment tmpdir("TMPDIR", temporary.toUtf8());
    // The fallback carries the effective user id, so for user 1000 it ends in /quillmark-1000.
    const QString fallback = temporary + QStringLiteral("/quillmark-") + QString::number(::geteuid());

    const QString privateRuntime = folderOfLength(40, 0700);
    const QString openRuntime = folderOfLength(40, 0755);
    // 200 characters are by themselves more than the 108 bytes a Unix socket address holds on
    // Linux, so no file name below this folder could fit.
    const QString longRuntime = folderOfLength(200, 0700);
    const struct {
        const char* label;
        // nullopt stands for a variable that is not set, which is a different case from a relative
        // or unsuitable value.
        std::optional<QString> runtime;
        QString expectedFolder;
    } cases[] = {
        { "private runtime folder", privateRuntime, privateRuntime + QStringLiteral("/quillmark") },
        { "runtime folder open to others", openRuntime, fallback },
        { "runtime folder too long for a socket", longRuntime, fallback },
        { "no runtime folder", std::nullopt, fallback },
        { "relative runtime folder", QStringLiteral("run/user"), fallback },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        filetests::ScopedEnvironment runtime(
            "XDG_RUNTIME_DIR", c.runtime ? std::optional<QByteArray>(c.runtime->toUtf8()) : std::nullopt);
        const QMResult<QString> path
            = RuntimeSocket::path(QStringLiteral("instance"), QStringLiteral("/some/container"));
        ASSERT_TRUE(path) << path.error().description().toStdString();
        // Only the parent folder is compared; the file name is left open.
        EXPECT_EQ(QFileInfo(*path).path(), c.expectedFolder);
        // The limit counts encoded bytes, not characters, because the socket address stores the
        // encoded path.
        EXPECT_LE(QFile::encodeName(*path).size(), RuntimeSocket::maximumPathLength);
        // Masking with these four bits must leave nothing. A folder of mode 0755 would leave all
        // four, which is why the open runtime folder cannot serve.
        EXPECT_EQ(QFileInfo(c.expectedFolder).permissions()
                & (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup),
            QFileDevice::Permissions());
    }
}

TEST(RuntimeSocket, a_key_of_200_characters_gives_a_short_path_a_server_can_listen_on)
{
    filetests::ScopedEnvironment runtime("XDG_RUNTIME_DIR", folderOfLength(40, 0700).toUtf8());
    // Six characters of "/home/" and 194 letters make the 200 of the test's name.
    const QString longKey = QStringLiteral("/home/") + QString(194, QLatin1Char('h'));
    const QMResult<QString> path = RuntimeSocket::path(QStringLiteral("instance"), longKey);
    ASSERT_TRUE(path);
    QLocalServer server;
    // Listening binds a real socket file, so it also proves that the folder exists by the time the
    // path is returned.
    ASSERT_TRUE(server.listen(*path)) << server.errorString().toStdString();
    QLocalSocket client;
    client.connectToServer(*path);
    // The server never has to accept: the kernel completes a local connection as soon as the
    // listening socket has room in its queue.
    EXPECT_TRUE(client.waitForConnected(2000));
}

TEST(RuntimeSocket, each_key_and_purpose_has_a_socket_of_its_own)
{
    filetests::ScopedEnvironment runtime("XDG_RUNTIME_DIR", folderOfLength(40, 0700).toUtf8());
    const auto path = [](const char* purpose, const char* key) {
        return *RuntimeSocket::path(QString::fromLatin1(purpose), QString::fromLatin1(key));
    };
    // Equal input must give an equal path, or a client could not find the server by working the
    // path out again.
    EXPECT_EQ(path("instance", "/a"), path("instance", "/a"));
    EXPECT_NE(path("instance", "/a"), path("instance", "/b"));
    EXPECT_NE(path("instance", "/a"), path("helper", "/a"));
}

TEST(RuntimeSocket, a_link_in_place_of_the_fallback_folder_is_not_used)
{
    const QString temporary = testsupport::makeScratchDirectory(QStringLiteral("tmp-link"));
    // The target gets mode 0700, so the link itself is the only thing left to object to.
    const QString elsewhere = testsupport::makeScratchDirectory(QStringLiteral("elsewhere"));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    const QString fallback = temporary + QStringLiteral("/quillmark-") + QString::number(::geteuid());
    ASSERT_TRUE(QFile::link(elsewhere, fallback));
    filetests::ScopedEnvironment tmpdir("TMPDIR", temporary.toUtf8());
    // Without a runtime folder the fallback is the next choice, and that is where the link waits.
    filetests::ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    const QMResult<QString> path = RuntimeSocket::path(QStringLiteral("instance"), QStringLiteral("/c"));
    // An error and a path somewhere else are both accepted; only a path that starts with the
    // link's name fails.
    if (path) {
        EXPECT_FALSE(path->startsWith(fallback)) << "the socket went through the link";
    }
}

} // namespace
