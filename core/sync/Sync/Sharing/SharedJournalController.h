#pragma once
// Leaving a shared journal: the server takes the signed-in user off the
// journal's participants and, once it has, the journal and its remote
// record go from the local store. The journal settings window calls it.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/foundation/QMError.h"

#include <functional>
#include <optional>

class QMJournal;

class QMCORESYNC_EXPORT SharedJournalController {
public:
    // The session the server is asked with; none when nobody is signed in.
    using SessionProvider = std::function<std::optional<QMWebSession>()>;
    // None: the journal was left, or there was nothing to change. An error:
    // the server's refusal (or no session), unchanged; the journal stays.
    using Completion = std::function<void(std::optional<QMError>)>;

    // Call on the queue of the journal's context (the main queue for the
    // windows). The server call runs off that queue; the store is changed
    // and `done` runs back on it. A journal that is not shared, or has no
    // participant for the signed-in user, calls no server and reports no
    // error at once. Without a provider the shared net services' session is
    // used.
    static void leave(QMJournal& journal, Completion done, SessionProvider sessions = {});
};
