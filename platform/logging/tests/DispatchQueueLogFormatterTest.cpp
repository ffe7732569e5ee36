// The queue log formatter: the label rule at sixteen wide, default lengths and replacements, thread
// ids, and the default line.
#include "platform/logging/DispatchQueueLogFormatter.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using platform::DispatchQueueLogFormatter;
using platform::LogMessage;

namespace {

// The thread id has a default because it is the last fallback for a label: cases with neither a
// usable queue label nor a thread name expect 4711.
LogMessage messageOn(const QString& queueLabel, const QString& threadName, const QString& threadID = "4711")
{
    LogMessage message;
    message.message = QStringLiteral("text");
    message.queueLabel = queueLabel;
    message.threadName = threadName;
    message.threadID = threadID;
    message.timestamp = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2, 41), Qt::UTC);
    return message;
}

struct LabelCase {
    const char* name;
    QString queueLabel;
    QString threadName;
    QString expected;
};

} // namespace

TEST(DispatchQueueLogFormatter, label_rule_with_sixteen_wide_labels)
{
    // A null queue label stands for a caller on no dispatch queue. The root queue rows expect the
    // thread name or id instead of the label. The last row shares the com.apple.root. prefix yet
    // keeps its label, so a formatter that matched root queues by prefix alone would fail here.
    const LabelCase cases[] = {
        { "queue label wins", "quillmark.sync", "worker", "quillmark.sync  " },
        { "main queue is replaced", "com.apple.main-thread", "", "main            " },
        { "long label is cut", "com.quillmark.abcdefgh", "", "com.quillmark.ab" },
        { "exactly sixteen", "0123456789abcdef", "", "0123456789abcdef" },
        { "no queue: thread name", QString(), "io-thread", "io-thread       " },
        { "no queue, no name: thread id", QString(), "", "4711            " },
        { "root queue: thread name", "com.apple.root.default-priority", "pool-3", "pool-3          " },
        { "root queue, no name: thread id", "com.apple.root.default-qos.overcommit", "", "4711            " },
        { "every root label counts", "com.apple.root.high-overcommit-priority", "t", "t               " },
        { "thread name replaced too", QString(), "com.apple.main-thread", "main            " },
        { "other labels under com.apple are queues", "com.apple.root.user-initiated-qos", "t", "com.apple.root.u" },
    };
    DispatchQueueLogFormatter formatter;
    // Equal minimum and maximum make each label exactly sixteen characters: quillmark.sync has 14
    // and gains two trailing spaces, com.quillmark.abcdefgh has 22 and loses its last six.
    formatter.setMinimumQueueLength(16);
    formatter.setMaximumQueueLength(16);
    for (const LabelCase& c : cases)
        EXPECT_EQ(formatter.queueThreadLabelForLogMessage(messageOn(c.queueLabel, c.threadName)), c.expected) << c.name;
}

TEST(DispatchQueueLogFormatter, lengths_off_by_default_and_replacements_editable)
{
    // With no lengths set, both the 22-character label and the single letter come out neither cut
    // nor padded.
    DispatchQueueLogFormatter formatter;
    EXPECT_EQ(formatter.queueThreadLabelForLogMessage(messageOn("com.quillmark.abcdefgh", "")),
        QStringLiteral("com.quillmark.abcdefgh"));
    EXPECT_EQ(formatter.queueThreadLabelForLogMessage(messageOn("q", "")), QStringLiteral("q"));

    // The replacement comes first and the label it stands for second; swapping the two strings
    // would still compile.
    formatter.setReplacementString(QStringLiteral("sync"), QStringLiteral("quillmark.sync"));
    EXPECT_EQ(formatter.replacementStringForQueueLabel(QStringLiteral("quillmark.sync")), QStringLiteral("sync"));
    EXPECT_EQ(formatter.queueThreadLabelForLogMessage(messageOn("quillmark.sync", "")), QStringLiteral("sync"));

    // A null replacement removes the mapping that a new formatter has for the main queue, so the
    // label shows unchanged.
    formatter.setReplacementString(QString(), QStringLiteral("com.apple.main-thread"));
    EXPECT_EQ(formatter.queueThreadLabelForLogMessage(messageOn("com.apple.main-thread", "")),
        QStringLiteral("com.apple.main-thread"));
}

TEST(DispatchQueueLogFormatter, thread_id_is_never_replaced)
{
    DispatchQueueLogFormatter formatter;
    // The mapping matches the id text exactly, so the unchanged 4711 below shows that replacements
    // are not applied to the thread id fallback.
    formatter.setReplacementString(QStringLiteral("nope"), QStringLiteral("4711"));
    EXPECT_EQ(formatter.queueThreadLabelForLogMessage(messageOn(QString(), QString())), QStringLiteral("4711"));
}

TEST(DispatchQueueLogFormatter, default_line_has_local_time_label_and_text)
{
    DispatchQueueLogFormatter formatter;
    const auto line = formatter.formatLogMessage(messageOn("q", ""));
    ASSERT_TRUE(line.has_value());
    // The expected stamp is converted with the machine's own time zone, so the test holds in
    // whatever zone it runs, although the message carries UTC.
    const QString expectedStamp
        = messageOn("q", "").timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz"));
    EXPECT_EQ(*line, expectedStamp + QStringLiteral(" [q] text"));
}
