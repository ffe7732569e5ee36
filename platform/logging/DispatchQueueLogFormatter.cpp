// The queue-naming log formatter: the label rule, replacements, length limits, and the "yyyy-MM-dd
// HH:mm:ss:SSS [label] message" line.
#include "platform/logging/DispatchQueueLogFormatter.h"

#include "platform/logging/LogStamp.h"

namespace platform {

// Turns one log message into one text line, with a bracketed label that says where it was logged.
// formatLogMessage builds the line and gets the label from queueThreadLabelForLogMessage, which
// picks a queue or thread name and then applies the replacement table and length limits. The
// setters change that table and those limits, and m_mutex guards them all. The mutex is not
// recursive, so code that holds it must not call another method that locks it.
DispatchQueueLogFormatter::DispatchQueueLogFormatter()
{
    // An ordinary entry: setReplacementString can overwrite it, or drop it when given an empty
    // replacement.
    m_replacements.insert(kMainQueueLabel, QStringLiteral("main"));
}

unsigned DispatchQueueLogFormatter::minimumQueueLength() const
{
    std::lock_guard lock(m_mutex);
    return m_minimumQueueLength;
}

void DispatchQueueLogFormatter::setMinimumQueueLength(unsigned length)
{
    std::lock_guard lock(m_mutex);
    m_minimumQueueLength = length;
}

unsigned DispatchQueueLogFormatter::maximumQueueLength() const
{
    std::lock_guard lock(m_mutex);
    return m_maximumQueueLength;
}

void DispatchQueueLogFormatter::setMaximumQueueLength(unsigned length)
{
    std::lock_guard lock(m_mutex);
    m_maximumQueueLength = length;
}

QString DispatchQueueLogFormatter::replacementStringForQueueLabel(const QString& label) const
{
    std::lock_guard lock(m_mutex);
    return m_replacements.value(label);
}

void DispatchQueueLogFormatter::setReplacementString(const QString& replacement, const QString& label)
{
    std::lock_guard lock(m_mutex);
    if (replacement.isEmpty())
        m_replacements.remove(label);
    else
        m_replacements.insert(label, replacement);
}

bool DispatchQueueLogFormatter::isRootQueueLabel(const QString& label)
{
    // Views of literals: nothing to destroy, so formatting stays safe while
    // the process exits and pending messages are written.
    static constexpr QStringView kRootLabels[] = {
        u"com.apple.root.low-priority",
        u"com.apple.root.default-priority",
        u"com.apple.root.high-priority",
        u"com.apple.root.low-overcommit-priority",
        u"com.apple.root.default-overcommit-priority",
        u"com.apple.root.high-overcommit-priority",
        u"com.apple.root.default-qos.overcommit",
    };
    for (const QStringView root : kRootLabels) {
        if (label == root)
            return true;
    }
    return false;
}

QString DispatchQueueLogFormatter::queueThreadLabelForLogMessage(const LogMessage& message) const
{
    QString label;
    bool replaceable = true;
    // With a root label and thread name "worker", the result is "worker".
    if (!message.queueLabel.isEmpty() && !isRootQueueLabel(message.queueLabel)) {
        label = message.queueLabel;
    } else if (!message.threadName.isEmpty()) {
        label = message.threadName;
    } else {
        label = message.threadID;
        // An id is never looked up, even if the table holds an entry with the same text.
        replaceable = false;
    }

    // One lock spans the lookup and both limits, so a label never mixes old and new settings.
    std::lock_guard lock(m_mutex);
    if (replaceable) {
        const auto replacement = m_replacements.constFind(label);
        if (replacement != m_replacements.cend())
            label = *replacement;
    }
    // Cutting comes before padding, so the minimum wins if it is the larger. With maximum 4 and
    // minimum 8, "network" becomes "netw" and then gets four blanks.
    if (m_maximumQueueLength > 0 && static_cast<unsigned>(label.size()) > m_maximumQueueLength)
        label.truncate(static_cast<qsizetype>(m_maximumQueueLength));
    if (m_minimumQueueLength > 0 && static_cast<unsigned>(label.size()) < m_minimumQueueLength)
        label = label.leftJustified(static_cast<qsizetype>(m_minimumQueueLength), QLatin1Char(' '));
    return label;
}

std::optional<QString> DispatchQueueLogFormatter::formatLogMessage(const LogMessage& message) const
{
    const QString stamp = log_stamp::format(message.timestamp.toLocalTime(), u"yyyy-MM-dd HH:mm:ss:zzz");
    // The three-argument arg() substitutes in one pass, so a "%1" inside the label or message text
    // stays as it is.
    return QStringLiteral("%1 [%2] %3").arg(stamp, queueThreadLabelForLogMessage(message), message.message);
}

} // namespace platform
