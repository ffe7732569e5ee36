// The host program as the browser runs it: frames on its standard input
// and output, the page asked when the composer shows, the end when the
// browser closes the connection, and a frame it must not take.

#include "Quillmark_Safari_Extension/QMNativeMessaging.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>

namespace {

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
}

TEST_F(NativeHostProcessTest, a_frame_beyond_the_bound_ends_the_host)
{
    const quint32 length = QMNativeMessageReader::maxIncomingFrame + 1;
    QByteArray header(sizeof(length), Qt::Uninitialized);
    std::memcpy(header.data(), &length, sizeof(length));
    host.write(header + QByteArray(64, 'x'));
    ASSERT_TRUE(host.waitForFinished(30'000)) << "the host stops reading and ends";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
}

} // namespace
