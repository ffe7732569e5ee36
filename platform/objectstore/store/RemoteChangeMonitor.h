#pragma once
// Tells one store instance when another writer committed to its file.
//
// Every commit that records a history transaction rewrites a small wake-up
// file beside the store, "<store file>-qmchanges" (announce()). A monitor
// watches that file's directory with inotify on a thread of its own and,
// whenever that file is rewritten and at least once a second as a
// fallback, asks the store whether anything changed (writes to other files
// of the directory, such as the WAL, start no check): `PRAGMA data_version`
// on the monitor's own connection says whether any other connection
// committed, and the new rows of Z_TRANSACTION say by whom. The callback
// runs (on the monitor's thread) when at least one new transaction has
// another origin than the monitored store instance, with the token of the
// newest transaction. Missed or merged file events therefore cost at most
// the fallback delay, never a change; saves of the monitored instance
// itself never call back.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/history/PersistentHistoryToken.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform {

class PLATFORM_OBJECTSTORE_TESTING_EXPORT RemoteChangeMonitor {
public:
    using Callback = std::function<void(const PersistentHistoryToken& token)>;

    // Starts watching the store file at `storePath`. `storeIdentifier` is the
    // store's UUID, `ownOrigin` the Z_ORIGIN of the instance whose own
    // transactions are ignored. Changes committed before start() returns are
    // not reported.
    static QMResult<std::unique_ptr<RemoteChangeMonitor>> start(
        const QString& storePath, const QString& storeIdentifier, const QString& ownOrigin, Callback callback);
    // Stops the thread; no callback runs once the destructor returns. Must
    // not be called from the callback.
    ~RemoteChangeMonitor();
    RemoteChangeMonitor(const RemoteChangeMonitor&) = delete;
    RemoteChangeMonitor& operator=(const RemoteChangeMonitor&) = delete;

    static QString wakeUpFilePath(const QString& storePath);
    // Rewrites the wake-up file with `transactionNumber`; failures are
    // ignored (the fallback check still finds the change).
    static void announce(const QString& storePath, qint64 transactionNumber);

private:
    struct State;
    explicit RemoteChangeMonitor(std::unique_ptr<State> state);
    static void run(State& state);

    std::unique_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace platform
