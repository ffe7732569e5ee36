#pragma once
// How the widget host reaches the shared store. The store is opened on a
// background queue, never on the main thread: a store another program keeps
// locked holds its opener for the busy timeout, and the widgets stay drawn
// and answer meanwhile. Only an existing store is opened (never created or
// migrated). A failed opening is tried again a while later; until then the
// widgets show what went wrong (a store in use, one that cannot be read)
// instead of an empty journal. A missing store is no problem to show: the
// application has not made one yet. It is said once in the log, and the
// store is waited for: its folder is watched (or the nearest one that is
// there) and the retry timer tries now and then, so a host with no store
// stays idle instead of asking again at every redraw.
//
// Once open, the store is followed as the other programs follow it: the
// history replay merges what any other process saves into the main
// context, and storeChangedElsewhere() tells the widgets to take new
// timelines, however short-lived the saving process was.
//
// createContext() may be asked from any thread; the signals come on the
// main thread.

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class ManagedObjectContext;
}

class QMWidgetStoreAccess : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QMError>)>;
    // Opens the store and installs the shared data model; `done` may run on
    // any thread.
    using Opening = std::function<void(Completion done)>;
    // The shared store of the group, without creating it.
    static Opening sharedStoreOpening();

    // `storeFile` is the file the opening reads, watched while it is
    // missing; empty: the shared store's.
    explicit QMWidgetStoreAccess(Opening opening = sharedStoreOpening(),
        std::chrono::milliseconds retryAfter = std::chrono::seconds(30), QString storeFile = {},
        QObject* parent = nullptr);

    // The shared data model's main context once the store is open (at once
    // when this process prepared it already); none while it opens or could
    // not be opened. The first request starts the opening.
    platform::ManagedObjectContext* createContext();
    // What the widgets say instead of the journal; empty while the store
    // opens, once it is open, and while there is none yet.
    QString problem() const;
    // Starts an opening now unless one runs or the store is open.
    void tryNow();
    // The last opening found no store file; the next one waits for it.
    bool waitsForStore() const;

signals:
    // The store opened, or an opening failed (problem() tells).
    void changed();
    // Another process saved to the open store, and what it saved is merged
    // into the main context. Saves in quick succession may come as one.
    void storeChangedElsewhere();

private:
    void finished(std::optional<QMError> error);
    // Starts the history replay of the shared data model (once) and
    // observes what it merges.
    void followOtherProcesses();
    // Watches the store's folder, or its nearest ancestor that exists.
    void watchForStore();
    void storeFolderChanged();

    Opening m_opening;
    QTimer m_retry;
    QString m_storeFile;
    QFileSystemWatcher m_watcher;
    mutable std::mutex m_mutex;
    bool m_openingRuns = false;
    bool m_open = false;
    bool m_missing = false;
    QString m_problem;
    platform::ObserverToken m_mergeObserver;
    // A storeChangedElsewhere() waits on the main queue.
    std::shared_ptr<std::atomic<bool>> m_changeQueued = std::make_shared<std::atomic<bool>>(false);
};
