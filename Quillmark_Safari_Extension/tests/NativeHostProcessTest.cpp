// The host program as the browser runs it: frames on its standard input
// and output, the page asked when the composer shows, the end when the
// browser closes the connection, and a frame it must not take: refused
// with status 1, told on standard error and in the host's own log folder.

#include "Quillmark_Safari_Extension/QMNativeMessaging.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>

namespace {

const QByteArray kRefusalLine = "The browser sent a message the extension does not take";

// What the host's log folder holds (the home is the test program's own).
QByteArray hostLogText()
{
    QByteArray text;
    QDirIterator files(
        qEnvironmentVariable("QUILLMARK_HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (path.contains(QStringLiteral("/Logs/BrowserExt/")) && file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

QByteArray frameHeader(quint32 length)
{
    QByteArray header(sizeof(length), Qt::Uninitialized);
    std::memcpy(header.data(), &length, sizeof(length));
    return header;
}

class NativeHostProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::SeparateChannels);
        // What the browser passes: the host manifest's path and the extension.
        host.start(QStringLiteral(QM_SAFARI_EXTENSION_PROGRAM),
            { QStringLiteral("/usr/lib/mozilla/native-messaging-hosts/com.fernwright.quillmark.json"),
                QStringLiteral("quillmark@fernwright.com") });
        ASSERT_TRUE(host.waitForStarted(20'000));
    }

    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(10'000);
        }
    }

    void send(const QMPageMessage& message) { host.write(QMNativeMessageFrame(message)); }

    // The next message the host writes, as the browser reads it.
    std::optional<QMPageMessage> receive()
    {
        QMNativeMessageReader reader;
        QByteArray bytes;
        for (int waited = 0; waited < 600; ++waited) {
            host.waitForReadyRead(100);
            const QList<QMPageMessage> messages = reader.feed(host.readAllStandardOutput());
            if (!messages.isEmpty())
                return messages.first();
            if (reader.error() || host.state() == QProcess::NotRunning)
                break;
        }
        return std::nullopt;
    }

    QProcess host;
};

TEST_F(NativeHostProcessTest, the_composer_asks_the_page_and_the_host_ends_with_the_connection)
{
    send({ QStringLiteral("popoverWillShow"), std::nullopt });
    const std::optional<QMPageMessage> asked = receive();
    ASSERT_TRUE(asked) << host.readAllStandardError().toStdString();
    EXPECT_EQ(asked->name, QStringLiteral("getSiteInfo"));
    EXPECT_FALSE(asked->userInfo);
    send({ QStringLiteral("siteInfo"), QVariantMap { { QStringLiteral("title"), QStringLiteral("T") } } });
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(30'000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_TRUE(host.readAllStandardOutput().isEmpty()) << "nothing but frames on the channel";
    EXPECT_TRUE(hostLogText().contains("**** NEW SESSION ****")) << "the host logs into its own folder";
}

TEST_F(NativeHostProcessTest, a_frame_beyond_the_bound_ends_the_host)
{
    host.write(frameHeader(QMNativeMessageReader::maxIncomingFrame + 1) + QByteArray(64, 'x'));
    ASSERT_TRUE(host.waitForFinished(30'000)) << "the host stops reading and ends";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(host.readAllStandardError().contains(kRefusalLine));
    EXPECT_TRUE(hostLogText().contains(kRefusalLine));
}

TEST_F(NativeHostProcessTest, every_refused_frame_ends_the_host_with_status_1_and_says_why)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "length 0", frameHeader(0) },
        { "no JSON", frameHeader(5) + "{nope" },
        { "an object without a name", frameHeader(2) + "{}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess refused;
        refused.setProcessEnvironment(host.processEnvironment());
        refused.start(QStringLiteral(QM_SAFARI_EXTENSION_PROGRAM), {});
        ASSERT_TRUE(refused.waitForStarted(20'000));
        refused.write(c.bytes);
        ASSERT_TRUE(refused.waitForFinished(30'000));
        EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(refused.exitCode(), 1);
        EXPECT_TRUE(refused.readAllStandardError().contains(kRefusalLine));
    }
}

} // namespace
