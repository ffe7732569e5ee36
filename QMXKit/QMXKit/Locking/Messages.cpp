// The lock screen's quotes from "QuoteMessages.plist", one picked at random each time.
#include "QMXKit/Locking/Messages.h"

#include "QMXKit/Logging/QMXLog.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <QFileInfo>
#include <QRandomGenerator>

// An empty path stands for "no resource" and is handled by resetMessagesArray() like a file that
// does not exist.
QString Messages::kitResourcePath()
{
    platform::Bundle* kit = QM_OWN_BUNDLE(QStringLiteral("QMXKit"));
    return kit ? kit->urlForResource(QStringLiteral("QuoteMessages"), QStringLiteral("plist")).toLocalFile()
               : QString();
}

Messages::Messages()
    : Messages(kitResourcePath())
{
}

Messages::Messages(const QString& resourcePath)
    : m_resourcePath(resourcePath)
{
    resetMessagesArray();
}

void Messages::resetMessagesArray()
{
    // Cleared before reading, so a failed read leaves no quotes from an earlier one. The current
    // message is kept.
    m_messages.clear();
    const QMResult<QVariant> read = m_resourcePath.isEmpty() || !QFileInfo::exists(m_resourcePath)
        ? QMResult<QVariant>(QMError(QMCocoaErrorDomain, QMFileReadNoSuchFileError))
        : platform::PropertyList::readFile(m_resourcePath);
    // The failure test comes first because `read->` needs a value. A property list whose root is
    // not an array is refused like a missing file.
    if (!read || read->typeId() != QMetaType::QVariantList) {
        QMXLogWarn("Unable to find messages resource file");
        return;
    }
    // Entries that are not strings are skipped: "a", 3, "b" gives two messages.
    for (const QVariant& item : read->toList()) {
        if (item.typeId() == QMetaType::QString)
            m_messages.append(item.toString());
    }
}

std::optional<QString> Messages::nextMessage()
{
    // Also keeps the modulo below from dividing by zero.
    if (m_messages.isEmpty())
        return std::nullopt;
    const quint32 random = QRandomGenerator::global()->generate();
    // With three messages, a random 7 picks index 1; the same message may come twice running.
    m_current = m_messages.at(static_cast<qsizetype>(random % static_cast<quint32>(m_messages.size())));
    return m_current;
}
