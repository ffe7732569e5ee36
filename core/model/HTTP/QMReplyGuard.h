#pragma once
// The bounds every reply of our QtNetwork clients is read under, in one
// place for all of them:
//   - a deadline from the moment the request is sent to the end of its
//     reply, however the bytes trickle in (a request's time-out is this
//     deadline, not a limit on silence);
//   - a cap on the body bytes of a reply that is read into memory: the core
//     preference maximumInMemoryReplyBytes (64 MiB unless set). A larger
//     reply fails as soon as it is announced or its bytes pass the cap;
//   - for bodies that go elsewhere as they arrive (a download into a file),
//     no cap, and optionally a limit on silence instead of a deadline.
//
// watch() is called on the reply's thread right after the request was sent,
// before the owner connects its own reading to the reply.
// A bound that trips aborts the reply; the reply then finishes as aborted
// replies do (OperationCanceledError) and failure() tells why.

#include "qmcoremodel_export.h"
#include <QString>

#include <chrono>
#include <optional>

class QNetworkReply;

struct QMCOREMODEL_EXPORT QMReplyLimits {
    // From the request's start to the end of its reply; zero: none.
    std::chrono::milliseconds deadline { 0 };
    // The longest wait with nothing sent or received; zero: none.
    std::chrono::milliseconds idleTimeout { 0 };
    // Body bytes allowed; none: the body is not held in memory.
    std::optional<qint64> maximumBodyBytes;

    // A reply read into memory: `deadline` and the cap of the setting.
    static QMReplyLimits inMemory(std::chrono::milliseconds deadline);
    // The setting, or its default when it holds no positive number.
    static qint64 maximumInMemoryReplyBytes();
};

enum class QMReplyFailure { none, timedOut, tooLarge };

namespace QMReplyGuard {

QMCOREMODEL_EXPORT void watch(QNetworkReply* reply, const QMReplyLimits& limits);
// What the reply holds now, taken out and counted against the cap: owners
// that read a body as it arrives read it through this (nothing once the
// guard ended the reply). An owner that reads only at the end reads the
// reply itself.
QMCOREMODEL_EXPORT QByteArray readAvailable(QNetworkReply* reply);
// Why the guard ended the reply; none when it did not.
QMCOREMODEL_EXPORT QMReplyFailure failure(const QNetworkReply* reply);
// What went wrong, for the error's description ("The request took longer
// than its time-out of 3 seconds.", "The reply is larger than the 1048576
// bytes a reply may hold in memory."); empty when the guard did not end the
// reply.
QMCOREMODEL_EXPORT QString failureDescription(const QNetworkReply* reply);

} // namespace QMReplyGuard
