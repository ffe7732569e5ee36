// Fingerprint unlock through fprintd: enrolled fingers of the default reader and one verification.
#include "QMXKit/Locking/QMXFingerprintReader.h"

#include "QMXKit/Logging/QMXLog.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QPointer>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

namespace {

// fprintd answers at once or not at all; a missing one must not hold up the lock window.
constexpr int fprintdCallTimeoutMilliseconds = 3000;

// Built on first use. It returns a reference, so shared() can fill the slot and setShared() can
// replace what is in it.
std::unique_ptr<QMXFingerprintReader>& sharedSlot()
{
    static std::unique_ptr<QMXFingerprintReader> reader;
    return reader;
}

// The name comes from the user database for the real user id; USER in the environment counts only
// when that has no entry.
QString currentUserName()
{
    if (const passwd* entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

} // namespace

// The same name goes to ListEnrolledFingers and to Claim, so both speak of one user's fingers.
QMXFingerprintReader::QMXFingerprintReader(const QDBusConnection& bus, QString userName, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_userName(userName.isEmpty() ? currentUserName() : std::move(userName))
{
}

// Going away in the middle of a verification drops the completion uncalled, but still gives the
// device back to fprintd.
QMXFingerprintReader::~QMXFingerprintReader()
{
    if (isVerifying()) {
        m_completion = {};
        releaseDevice();
    }
}

// The reader lives until setShared() replaces it, so a reference from here must not be kept across
// that call.
QMXFingerprintReader& QMXFingerprintReader::shared()
{
    std::unique_ptr<QMXFingerprintReader>& reader = sharedSlot();
    if (!reader)
        reader = std::make_unique<QMXFingerprintReader>();
    return *reader;
}

void QMXFingerprintReader::setShared(std::unique_ptr<QMXFingerprintReader> reader)
{
    sharedSlot() = std::move(reader);
}

// Asked anew on each call, with nothing cached; it blocks for up to 3 seconds. An error reply
// counts as no reader.
QString QMXFingerprintReader::defaultDevice() const
{
    if (!m_bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(
        QMXFprintService, QMXFprintManagerPath, QMXFprintManagerInterface, QStringLiteral("GetDefaultDevice"));
    const QDBusReply<QDBusObjectPath> reply = m_bus.call(call, QDBus::Block, fprintdCallTimeoutMilliseconds);
    return reply.isValid() ? reply.value().path() : QString();
}

// Two blocking calls in a row: a slow fprintd can hold the caller for nearly 6 seconds.
bool QMXFingerprintReader::hasEnrolledFinger() const
{
    const QString device = defaultDevice();
    if (device.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QMXFprintService, device, QMXFprintDeviceInterface, QStringLiteral("ListEnrolledFingers"));
    call << m_userName;
    // No finger enrolled is an error of fprintd's (NoEnrolledPrints).
    const QDBusReply<QStringList> reply = m_bus.call(call, QDBus::Block, fprintdCallTimeoutMilliseconds);
    return reply.isValid() && !reply.value().isEmpty();
}

void QMXFingerprintReader::verify(Completion completion)
{
    // The answer comes from the event loop, so the caller is never called back from inside
    // verify(). With `this` as context it is dropped if the reader is destroyed first.
    const auto refuse = [this, completion] {
        QTimer::singleShot(0, this, [completion] {
            if (completion)
                completion(Result::unavailable);
        });
    };
    // The running verification keeps its own completion; only the newcomer is turned away.
    if (isVerifying()) {
        refuse();
        return;
    }
    m_device = defaultDevice();
    if (m_device.isEmpty()) {
        refuse();
        return;
    }
    QDBusMessage claim
        = QDBusMessage::createMethodCall(QMXFprintService, m_device, QMXFprintDeviceInterface, QStringLiteral("Claim"));
    claim << m_userName;
    const QDBusMessage claimed = m_bus.call(claim, QDBus::Block, fprintdCallTimeoutMilliseconds);
    if (claimed.type() == QDBusMessage::ErrorMessage) {
        QMXLogInfo("The fingerprint reader could not be claimed: %@", claimed.errorMessage());
        refuse();
        return;
    }
    // Connected before VerifyStart, so that a status sent right after the start is not missed.
    m_bus.connect(QMXFprintService, m_device, QMXFprintDeviceInterface, QStringLiteral("VerifyStatus"), this,
        SLOT(verifyStatus(QString, bool)));
    // From here on isVerifying() is true, which verifyStatus() needs to accept a signal.
    m_completion = std::move(completion);
    QDBusMessage start = QDBusMessage::createMethodCall(
        QMXFprintService, m_device, QMXFprintDeviceInterface, QStringLiteral("VerifyStart"));
    start << QStringLiteral("any");
    const QDBusMessage started = m_bus.call(start, QDBus::Block, fprintdCallTimeoutMilliseconds);
    if (started.type() == QDBusMessage::ErrorMessage) {
        QMXLogInfo("The fingerprint reader could not start: %@", started.errorMessage());
        // Taken out before the release, so the reader is free again by the time the caller hears
        // of the failure.
        Completion pending = std::move(m_completion);
        m_completion = {};
        releaseDevice();
        QTimer::singleShot(0, this, [pending] {
            if (pending)
                pending(Result::unavailable);
        });
    }
}

// A signal that arrives after the end is ignored. A match or a mismatch ends the verification
// whatever `done` says; "verify-retry-scan" with `done` false changes nothing, and any other
// result with `done` true counts as no match.
void QMXFingerprintReader::verifyStatus(const QString& result, bool done)
{
    if (!isVerifying())
        return;
    if (result == QLatin1String("verify-match")) {
        finish(Result::match);
        return;
    }
    if (result == QLatin1String("verify-no-match")) {
        finish(Result::noMatch);
        return;
    }
    // A retry (a swipe too short, a finger off centre) goes on until fprintd says it is done.
    if (done)
        finish(Result::noMatch);
}

void QMXFingerprintReader::cancel()
{
    if (isVerifying())
        finish(Result::cancelled);
}

// The completion runs last, with the state cleared and the device released, so it may start
// another verify() itself.
void QMXFingerprintReader::finish(Result result)
{
    Completion completion = std::move(m_completion);
    m_completion = {};
    releaseDevice();
    if (completion)
        completion(result);
}

void QMXFingerprintReader::releaseDevice()
{
    if (m_device.isEmpty())
        return;
    m_bus.disconnect(QMXFprintService, m_device, QMXFprintDeviceInterface, QStringLiteral("VerifyStatus"), this,
        SLOT(verifyStatus(QString, bool)));
    // The order matters: the verification is stopped before the claim is given up. Replies are not
    // looked at, so Release is sent even when there was nothing to stop.
    for (const char* method : { "VerifyStop", "Release" }) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QMXFprintService, m_device, QMXFprintDeviceInterface, QString::fromLatin1(method));
        m_bus.call(call, QDBus::Block, fprintdCallTimeoutMilliseconds);
    }
    // An empty path makes a second release do nothing.
    m_device.clear();
}
