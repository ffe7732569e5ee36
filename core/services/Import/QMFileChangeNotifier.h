#pragma once
// Change notifiers of a watched folder tree: which files inside a root
// folder were added, changed or removed, handed to a delegate on its queue.
//
// QMFSEventsChangeNotifier watches a local tree through QFileSystemWatcher
// (inotify): every folder and file below the root, re-listed when the
// system reports a change, the changes of 0.25 s gathered into one report.
// The watching runs on the main queue; the delegate is called on the
// delegate queue (a serial queue of its own unless one is given), held
// weakly, and not at all once it is gone.
//
// QMFileCoordChangeNotifier stands for cloud-synchronised folders, which
// this system cannot watch: it never starts and reports nothing.

#include "qmcoreservices_export.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>

class QFileSystemWatcher;
class QTimer;
class QMFileChangeNotifier;

class QMCORESERVICES_EXPORT QMFileChangeNotifierDelegate {
public:
    virtual ~QMFileChangeNotifierDelegate() = default;
    virtual void fileChangeNotifierFilesChanged(QMFileChangeNotifier& notifier, const QList<QUrl>& files) = 0;
};

class QMCORESERVICES_EXPORT QMFileChangeNotifier : public std::enable_shared_from_this<QMFileChangeNotifier> {
public:
    QMFileChangeNotifier(const QUrl& rootFileURL, std::weak_ptr<QMFileChangeNotifierDelegate> delegate,
        std::optional<platform::DispatchQueue> delegateQueue);
    virtual ~QMFileChangeNotifier() = default;
    QMFileChangeNotifier(const QMFileChangeNotifier&) = delete;
    QMFileChangeNotifier& operator=(const QMFileChangeNotifier&) = delete;

    virtual void startWatching() = 0;
    virtual void stopWatching() = 0;

    const QUrl& rootFileURL() const { return m_rootFileURL; }
    std::shared_ptr<QMFileChangeNotifierDelegate> delegate() const { return m_delegate.lock(); }
    const platform::DispatchQueue& delegateQueue() const { return m_delegateQueue; }

protected:
    // Calls the delegate on its queue, when it still exists.
    void reportFiles(const QList<QUrl>& files);

private:
    const QUrl m_rootFileURL;
    const std::weak_ptr<QMFileChangeNotifierDelegate> m_delegate;
    const platform::DispatchQueue m_delegateQueue;
};

// The resolved path of `url` (links followed), climbing to the closest
// existing ancestor; empty when nothing of it exists.
QMCORESERVICES_EXPORT QUrl ClosestMonitorableAncestor(const QUrl& url);

class QMCORESERVICES_EXPORT QMFSEventsChangeNotifier : public QMFileChangeNotifier {
public:
    using QMFileChangeNotifier::QMFileChangeNotifier;
    ~QMFSEventsChangeNotifier() override;

    // Make with std::make_shared: the watching holds the notifier weakly.
    void startWatching() override;
    void stopWatching() override;

    // The gathering time of one report.
    static constexpr int latencyMilliseconds = 250;

private:
    struct FileState {
        QDateTime modified;
        qint64 size = 0;
        bool operator==(const FileState&) const = default;
    };
    // On the main queue.
    void startOnMain();
    void stopOnMain();
    void scanFolder(const QString& folder, QList<QUrl>* changed);
    void folderChanged(const QString& folder);
    void flush();

    std::mutex m_mutex;
    bool m_watching = false;
    // Main queue only.
    QString m_rootPath;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_timer = nullptr;
    QHash<QString, FileState> m_files;
    QList<QUrl> m_pending;
};

class QMCORESERVICES_EXPORT QMFileCoordChangeNotifier : public QMFileChangeNotifier {
public:
    using QMFileChangeNotifier::QMFileChangeNotifier;
    // Cloud folders are not available here: logs so and watches nothing.
    void startWatching() override;
    void stopWatching() override { }
};
