// The native-messaging frames: what the host writes, and what it takes
// from the browser (whatever the pieces) and refuses.

#include "Quillmark_Safari_Extension/QMNativeMessaging.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray frameOf(const QByteArray& body)
{
    const quint32 length = quint32(body.size());
    QByteArray frame(sizeof(length), Qt::Uninitialized);
    std::memcpy(frame.data(), &length, sizeof(length));
    return frame + body;
}

QByteArray lengthOnly(quint32 length)
{
    QByteArray frame(sizeof(length), Qt::Uninitialized);
    std::memcpy(frame.data(), &length, sizeof(length));
    return frame;
}

TEST(QMNativeMessagingTest, a_frame_is_the_native_length_and_the_json)
{
    const QByteArray frame = QMNativeMessageFrame({ QStringLiteral("getSiteInfo"), std::nullopt });
    EXPECT_EQ(frame, frameOf(R"({"name":"getSiteInfo"})"));
    const QByteArray withInfo = QMNativeMessageFrame(
        { QStringLiteral("siteInfo"), QVariantMap { { QStringLiteral("title"), QStringLiteral("Ré") } } });
    EXPECT_EQ(withInfo, frameOf(QStringLiteral(R"({"name":"siteInfo","userInfo":{"title":"Ré"}})").toUtf8()));
    const QString huge(600'000, QLatin1Char('x'));
    EXPECT_TRUE(QMNativeMessageFrame(
        { QStringLiteral("siteInfo"), QVariantMap { { QStringLiteral("a"), huge }, { QStringLiteral("b"), huge } } })
                    .isEmpty())
        << "the browsers take at most 1 MiB from a host";
}

TEST(QMNativeMessagingTest, messages_are_read_whatever_the_pieces)
{
    const QByteArray stream = frameOf(R"({"name":"popoverWillShow"})")
        + frameOf(R"({"name":"siteInfo","userInfo":{"title":"T","url":"https://example.org/","selectedText":"S"}})");
    for (qsizetype piece : { qsizetype(1), qsizetype(3), qsizetype(7), stream.size() }) {
        SCOPED_TRACE(piece);
        QMNativeMessageReader reader;
        QList<QMPageMessage> messages;
        for (qsizetype at = 0; at < stream.size(); at += piece)
            messages += reader.feed(stream.mid(at, piece));
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0].name, QStringLiteral("popoverWillShow"));
        EXPECT_FALSE(messages[0].userInfo);
        ASSERT_TRUE(messages[1].userInfo);
        EXPECT_EQ(
            messages[1].userInfo->value(QStringLiteral("url")).toString(), QStringLiteral("https://example.org/"));
        EXPECT_FALSE(reader.error());
        EXPECT_EQ(reader.pending(), 0);
    }
}

TEST(QMNativeMessagingTest, frames_the_host_must_not_take_stop_the_reading)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QList<Case> cases {
        { "an empty frame", lengthOnly(0) },
        { "a frame beyond the bound", lengthOnly(QMNativeMessageReader::maxIncomingFrame + 1) },
        { "no JSON", frameOf("{name: siteInfo}") },
        { "ill-formed UTF-8", frameOf("{\"name\":\"\xff\xfe\"}") },
        { "not an object", frameOf(R"(["siteInfo"])") },
        { "no name", frameOf(R"({"userInfo":{}})") },
        { "a name that is no text", frameOf(R"({"name":42})") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMNativeMessageReader reader;
        EXPECT_TRUE(reader.feed(c.bytes + frameOf(R"({"name":"after"})")).isEmpty());
        EXPECT_TRUE(reader.error());
        EXPECT_TRUE(reader.feed(frameOf(R"({"name":"later"})")).isEmpty()) << "nothing is read after a bad frame";
    }
}

TEST(QMNativeMessagingTest, user_information_that_is_no_object_counts_as_none)
{
    QMNativeMessageReader reader;
    const QList<QMPageMessage> messages = reader.feed(frameOf(R"({"name":"siteInfo","userInfo":"text"})"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages[0].userInfo);
    EXPECT_FALSE(reader.error());
    EXPECT_TRUE(reader.feed(lengthOnly(40) + "{\"name\":").isEmpty()) << "an unfinished frame waits";
    EXPECT_GT(reader.pending(), 0);
}

} // namespace
