// The log line format: date, queue or thread label, level letter, registered context label and
// message.
#include "core/foundation/Logging/QMLogFormatter.h"

#include "platform/logging/LogStamp.h"

#include <shared_mutex>

namespace {

// Process-wide and never destroyed, so loggers that still run while the
// process exits find the names.
struct NameRegistry {
    // Taken shared for lookups and exclusively by registerName, so many threads can format lines
    // at once while a registration waits its turn.
    std::shared_mutex mutex;
    std::optional<QHash<int32_t, QString>> names;
};

NameRegistry& registry()
{
    // The language runs this initialiser once even when several threads arrive together, and the
    // lambda fills the map before any caller gets the reference, so the inserts need no lock.
    static NameRegistry* const instance = [] {
        auto* created = new NameRegistry;
        created->names.emplace();
        created->names->insert(100, QStringLiteral("Core"));
        created->names->insert(101, QStringLiteral("Sync"));
        created->names->insert(102, QStringLiteral("Sync2"));
        created->names->insert(104, QStringLiteral("Location"));
        return created;
    }();
    return *instance;
}

// Characters between the angle brackets; with the two brackets a label is 9 wide.
constexpr int kLabelWidth = 7;
constexpr int kQueueLabelWidth = 16;

} // namespace

QMLogFormatter::QMLogFormatter()
{
    // Equal minimum and maximum make the column fixed: shorter labels are padded and longer ones
    // cut.
    m_dispatchFormatter.setMinimumQueueLength(kQueueLabelWidth);
    m_dispatchFormatter.setMaximumQueueLength(kQueueLabelWidth);
}

QMLogFormatter::QMLogFormatter(const QTimeZone& zone)
    : QMLogFormatter()
{
    m_timeZone = zone;
}

const std::shared_ptr<QMLogFormatter>& QMLogFormatter::defaultFormatter()
{
    // The heap-held shared_ptr is never deleted, so its reference count cannot reach zero during
    // static destruction and the returned reference stays valid for threads that log at exit.
    static const auto* const instance = new std::shared_ptr<QMLogFormatter>(std::make_shared<QMLogFormatter>());
    return *instance;
}

void QMLogFormatter::registerName(const QString& name, int32_t context)
{
    NameRegistry& r = registry();
    std::unique_lock lock(r.mutex);
    if (!r.names)
        r.names.emplace();
    r.names->insert(context, name);
}

std::optional<QHash<int32_t, QString>> QMLogFormatter::registeredNames()
{
    NameRegistry& r = registry();
    std::shared_lock lock(r.mutex);
    // The result is copied before the lock is released; later registrations do not show up in it.
    return r.names;
}

QString QMLogFormatter::registeredNameForContext(long context)
{
    NameRegistry& r = registry();
    {
        std::shared_lock lock(r.mutex);
        // The range test must come before the cast: with a 64-bit long, 4294967396 (2^32 + 100)
        // would narrow to 100 and be labelled "Core".
        if (r.names && context >= INT32_MIN && context <= INT32_MAX) {
            const auto it = r.names->constFind(static_cast<int32_t>(context));
            // The iterator is good only under the lock, so the name is copied out here.
            if (it != r.names->cend())
                return *it;
        }
    }
    return QString::number(context);
}

QString QMLogFormatter::contextLabelForLogMessage(const platform::LogMessage& message)
{
    const QString name = registeredNameForContext(message.context);
    if (name.size() >= kLabelWidth)
        return QLatin1Char('<') + name.left(kLabelWidth) + QLatin1Char('>');
    // The blanks follow the closing bracket: "Core" has 4 characters, so 7 - 4 = 3 blanks give
    // "<Core>   ".
    return QLatin1Char('<') + name + QLatin1Char('>') + QString(kLabelWidth - name.size(), QLatin1Char(' '));
}

QString QMLogFormatter::levelStringForLogMessage(const platform::LogMessage& message)
{
    // Index of the lowest set bit by multiply-and-lookup on a de Bruijn sequence.
    static constexpr int kBitIndex[32] = { 0, 1, 28, 2, 29, 14, 24, 3, 30, 22, 20, 15, 25, 17, 4, 8, 31, 27, 13, 23, 21,
        19, 16, 7, 26, 12, 18, 6, 11, 5, 10, 9 };
    static constexpr char16_t kLetters[] = u"EWIDV";
    const uint32_t low = static_cast<uint32_t>(message.flag & 0xFFFFFFFFUL);
    // No bit among the low 32 (including a flag of 0): not a level.
    if (low == 0)
        return QStringLiteral("?");
    // Unsigned negation keeps just the lowest set bit: 6 gives 2.
    const uint32_t lowest = low & (0U - low);
    // Multiplying by a power of two shifts the constant left by the bit's index, and the top five
    // bits then pick the table entry. For 2 the product is 0x0EF96A62, the top bits are 1, and
    // entry 1 is index 1, "W".
    const int index = kBitIndex[static_cast<uint32_t>(lowest * 0x077CB531U) >> 27];
    return index < 5 ? QString(QChar(kLetters[index])) : QStringLiteral("?");
}

bool QMLogFormatter::shouldLogMessage(const platform::LogMessage& message) const
{
    return (message.flag & logLevel()) != 0;
}

QString QMLogFormatter::formattedDate(const QDateTime& timestamp) const
{
    const QDateTime shown = m_timeZone ? timestamp.toTimeZone(*m_timeZone) : timestamp.toLocalTime();
    // "y": the year without leading zeros.
    return platform::log_stamp::format(shown, u"y-MM-dd HH:mm:ss:zzz");
}

std::optional<QString> QMLogFormatter::formatLogMessage(const platform::LogMessage& message) const
{
    if (!shouldLogMessage(message))
        return std::nullopt;
    // The single arg() call fills all places in one pass, so a "%1" inside the message text is not
    // replaced, as it could be with chained calls.
    return QStringLiteral("%1 [%2] %3 %4 %5")
        .arg(formattedDate(message.timestamp), m_dispatchFormatter.queueThreadLabelForLogMessage(message),
            levelStringForLogMessage(message), contextLabelForLogMessage(message), message.message);
}
