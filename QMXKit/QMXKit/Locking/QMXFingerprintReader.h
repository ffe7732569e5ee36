#pragma once
// Fingerprint unlock through fprintd (net.reactivated.Fprint on the system
// bus): whether the default reader has a finger of this user enrolled, and
// one verification of any enrolled finger (Claim, VerifyStart "any", the
// VerifyStatus signals until one says it is done, then VerifyStop and
// Release). Without fprintd, a reader or an enrolled finger, fingerprint
// unlock is simply not offered.
//
// The bus is a parameter so tests run a fake fprintd on a private bus.
//
// Main thread only; the completion runs on the main thread exactly once.

#include "qmxkit_export.h"
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

inline const QString QMXFprintService = QStringLiteral("net.reactivated.Fprint");
inline const QString QMXFprintManagerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
inline const QString QMXFprintManagerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
inline const QString QMXFprintDeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");

class QMXKIT_TESTING_EXPORT QMXFingerprintReader : public QObject {
    Q_OBJECT
public:
    enum class Result { match, noMatch, cancelled, unavailable };
    using Completion = std::function<void(Result)>;

    // `userName` empty: the user running this program.
    explicit QMXFingerprintReader(
        const QDBusConnection& bus = QDBusConnection::systemBus(), QString userName = {}, QObject* parent = nullptr);
    ~QMXFingerprintReader() override;

    // The reader every lock screen of the process uses (the system bus's);
    // tests install one on their bus, null restores the default.
    static QMXFingerprintReader& shared();
    static void setShared(std::unique_ptr<QMXFingerprintReader> reader);

    // The default device's object path; empty without fprintd or a reader.
    QString defaultDevice() const;
    bool hasDevice() const { return !defaultDevice().isEmpty(); }
    // Whether the default reader lists an enrolled finger of the user.
    bool hasEnrolledFinger() const;

    bool isVerifying() const { return static_cast<bool>(m_completion); }
    // Starts one verification; `completion` gets unavailable at once (on
    // the next turn of the event loop) when it cannot start, or while one
    // runs already.
    void verify(Completion completion);
    // Ends a running verification as cancelled.
    void cancel();

private slots:
    void verifyStatus(const QString& result, bool done);

private:
    void finish(Result result);
    void releaseDevice();

    QDBusConnection m_bus;
    QString m_userName;
    QString m_device;
    Completion m_completion;
};
