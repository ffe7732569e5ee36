// The reply bounds of every network client: the deadline, the in-memory cap, bounded reads and
// failure descriptions.
#include "core/model/HTTP/QMReplyGuard.h"

#include "core/foundation/Preferences/QMPrefs.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// Properties the guard leaves on a reply it ended.
const char* const kReplyGuardFailureProperty = "qmReplyGuardFailure";
const char* const kReplyGuardTextProperty = "qmReplyGuardText";
// Body bytes its owner read through readAvailable().
const char* const kReplyGuardConsumedProperty = "qmReplyGuardConsumed";

qint64 replyGuardConsumed(const QNetworkReply* reply)
{
    return reply->property(kReplyGuardConsumedProperty).toLongLong();
}

QString replyGuardSeconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0, 'g', 6);
}

// Lives as a child of the reply it watches, so it goes with it.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkReply* reply, const QMReplyLimits& limits)
        : QObject(reply)
        , m_reply(reply)
        , m_limits(limits)
    {
        if (limits.deadline.count() > 0) {
            auto* deadline = new QTimer(this);
            deadline->setSingleShot(true);
            deadline->setTimerType(Qt::PreciseTimer);
            QObject::connect(deadline, &QTimer::timeout, this, [this] {
                trip(QMReplyFailure::timedOut,
                    QStringLiteral("The request took longer than its time-out of %1 seconds.")
                        .arg(replyGuardSeconds(m_limits.deadline)));
            });
            deadline->start(limits.deadline);
        }
        if (limits.idleTimeout.count() > 0) {
            m_idle = new QTimer(this);
            m_idle->setSingleShot(true);
            QObject::connect(m_idle, &QTimer::timeout, this, [this] {
                trip(QMReplyFailure::timedOut,
                    QStringLiteral("Nothing moved for %1 seconds.").arg(replyGuardSeconds(m_limits.idleTimeout)));
            });
            m_idle->start(limits.idleTimeout);
            // Any progress either way starts the wait again.
            QObject::connect(reply, &QNetworkReply::uploadProgress, m_idle, [this] { m_idle->start(); });
            QObject::connect(reply, &QNetworkReply::downloadProgress, m_idle, [this] { m_idle->start(); });
        }
        if (limits.maximumBodyBytes) {
            // The announced length fails the reply before its body arrives.
            QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
                const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
                if (length.isValid())
                    checkSize(length.toLongLong());
            });
            // Connected before the owner's own reading: the bytes that just
            // came count before anyone takes them.
            QObject::connect(reply, &QNetworkReply::readyRead, this,
                [this] { checkSize(replyGuardConsumed(m_reply) + m_reply->bytesAvailable()); });
        }
        QObject::connect(reply, &QNetworkReply::finished, this, [this] { stopTimers(); });
    }

private:
    void checkSize(qint64 bytes)
    {
        if (m_limits.maximumBodyBytes && bytes > *m_limits.maximumBodyBytes)
            trip(QMReplyFailure::tooLarge,
                QStringLiteral("The reply is larger than the %1 bytes a reply may hold in memory.")
                    .arg(*m_limits.maximumBodyBytes));
    }

    void trip(QMReplyFailure failure, const QString& text)
    {
        // A reply whose connection failed already finishes with that error
        // (codes of 100 and above only restate an HTTP status).
        const QNetworkReply::NetworkError error = m_reply ? m_reply->error() : QNetworkReply::NoError;
        if (!m_reply || m_reply->isFinished() || (error != QNetworkReply::NoError && error < 100)
            || m_reply->property(kReplyGuardFailureProperty).isValid())
            return;
        stopTimers();
        m_reply->setProperty(kReplyGuardFailureProperty, int(failure));
        m_reply->setProperty(kReplyGuardTextProperty, text);
        // What was buffered is of no use any more.
        m_reply->abort();
    }

    void stopTimers()
    {
        for (QTimer* timer : findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            timer->stop();
    }

    QPointer<QNetworkReply> m_reply;
    const QMReplyLimits m_limits;
    QTimer* m_idle = nullptr;
};

} // namespace

QMReplyLimits QMReplyLimits::inMemory(std::chrono::milliseconds deadline)
{
    QMReplyLimits limits;
    limits.deadline = deadline;
    limits.maximumBodyBytes = maximumInMemoryReplyBytes();
    return limits;
}

qint64 QMReplyLimits::maximumInMemoryReplyBytes()
{
    const qint64 set = QMPrefs::shared().maximumInMemoryReplyBytes();
    return set > 0 ? set : QMPrefs::defaultMaximumInMemoryReplyBytes;
}

void QMReplyGuard::watch(QNetworkReply* reply, const QMReplyLimits& limits)
{
    if (reply)
        new ReplyWatch(reply, limits);
}

QMReplyFailure QMReplyGuard::failure(const QNetworkReply* reply)
{
    const QVariant failure = reply ? reply->property(kReplyGuardFailureProperty) : QVariant();
    return failure.isValid() ? QMReplyFailure(failure.toInt()) : QMReplyFailure::none;
}

QByteArray QMReplyGuard::readAvailable(QNetworkReply* reply)
{
    if (failure(reply) != QMReplyFailure::none || !reply->isOpen())
        return {};
    const QByteArray bytes = reply->readAll();
    reply->setProperty(kReplyGuardConsumedProperty, replyGuardConsumed(reply) + bytes.size());
    return bytes;
}

QString QMReplyGuard::failureDescription(const QNetworkReply* reply)
{
    return reply ? reply->property(kReplyGuardTextProperty).toString() : QString();
}
