#include "QMXKit/Locking/Messages.h"

#include "QMXKit/Logging/QMXLog.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <QFileInfo>
#include <QRandomGenerator>

Messages::Messages()
{
    platform::Bundle* kit = QM_OWN_BUNDLE(QStringLiteral("QMXKit"));
    const QUrl resource = kit ? kit->urlForResource(QStringLiteral("QuoteMessages"), QStringLiteral("plist")) : QUrl();
    const QString path = resource.toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        QMXLogWarn("Unable to find messages resource file");
        return;
    }
    const QMResult<QVariant> read = platform::PropertyList::readFile(path);
    if (!read) {
        QMXLogWarn("Unable to find messages resource file");
        return;
    }
    for (const QVariant& item : read->toList()) {
        if (item.typeId() == QMetaType::QString && !item.toString().isEmpty())
            m_messages.append(item.toString());
    }
}

std::optional<QString> Messages::nextMessage()
{
    if (m_messages.isEmpty())
        return std::nullopt;
    m_current = m_messages.at(int(QRandomGenerator::global()->bounded(qsizetype(m_messages.size()))));
    return m_current;
}
