#pragma once
// One request of a session client, identified by a string that is unique
// among the client's requests. It travels with its task archived in the
// task's description, so a background task can be matched to its request in
// a later process; only the classes registered here decode.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"

#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"
#include "platform/foundation/QMError.h"

#include <QSet>
#include <QString>

#include <memory>

class QMCORESYNC_TESTING_EXPORT QMNSURLSessionClientRequest : public platform::Codable {
public:
    explicit QMNSURLSessionClientRequest(QString requestIdentifier)
        : m_requestIdentifier(std::move(requestIdentifier))
    {
    }
    explicit QMNSURLSessionClientRequest(platform::KeyedUnarchiver& unarchiver);

    const QString& requestIdentifier() const { return m_requestIdentifier; }
    unsigned attemptCount() const { return m_attemptCount; }
    void setAttemptCount(unsigned count) { m_attemptCount = count; }
    const std::shared_ptr<QMNSProgress>& progress() const { return m_progress; }
    void setProgress(std::shared_ptr<QMNSProgress> progress) { m_progress = std::move(progress); }

    // A new request of the same kind with the same identifier and attempt
    // count and no progress; subclasses keep their own fields.
    virtual std::shared_ptr<QMNSURLSessionClientRequest> copy() const;

    QString className() const override { return QStringLiteral("QMNSURLSessionClientRequest"); }
    void encode(platform::KeyedArchiver& archiver) const override;

    // The Base64 text (no line breaks) of the archived request.
    QMResult<QString> archivedDescription() const;
    // The request archived in `description`, or null when it does not decode
    // into one of the allowed request classes.
    static std::shared_ptr<QMNSURLSessionClientRequest> fromArchivedDescription(const QString& description);

    // Makes a request class decodable from descriptions (idempotent).
    static void registerRequestClass(const QString& className, platform::KeyedUnarchiver::Factory factory);

private:
    QString m_requestIdentifier;
    unsigned m_attemptCount = 0;
    std::shared_ptr<QMNSProgress> m_progress;
};
