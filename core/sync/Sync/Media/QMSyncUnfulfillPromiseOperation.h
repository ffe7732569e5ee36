#pragma once
// Tells the server that a promised media file of one entry will not be
// delivered (PUT of the web client's unfulfillMediaPromise), waiting for
// its answer: `success`, or `error` with the web or transport error. A
// cancelled operation sends nothing and stays `incomplete`, so the stored
// request that asked for it is kept for a later start.

#include "qmcoresync_export.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/Operation.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <optional>

class QMCORESYNC_TESTING_EXPORT QMSyncUnfulfillPromiseOperation : public platform::Operation {
public:
    struct Result {
        enum class Kind { incomplete, success, error };
        Kind kind = Kind::incomplete;
        // Set for `error`.
        std::optional<QMError> error;
    };

    QMSyncUnfulfillPromiseOperation(QMWebSession session, QMSyncEntryIdentifier entryID, QString momentID);

    const QMWebSession& session() const { return m_session; }
    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }
    const QString& momentID() const { return m_momentID; }
    // Read once the operation has finished.
    const Result& result() const { return m_result; }

protected:
    void main() override;

private:
    QMWebSession m_session;
    QMSyncEntryIdentifier m_entryID;
    QString m_momentID;
    Result m_result;
};
