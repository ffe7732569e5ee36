// Folder change notifiers: added, changed and removed files of a watched tree, reported to a
// delegate on its queue.
#include "core/services/Import/QMFileChangeNotifier.h"

#include "core/foundation/Logging/QMLog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThread>
#include <QTimer>

// Without a given queue each notifier makes its own serial one, so its reports reach the delegate
// one at a time, in the order they were queued.
QMFileChangeNotifier::QMFileChangeNotifier(const QUrl& rootFileURL,
    std::weak_ptr<QMFileChangeNotifierDelegate> delegate, std::optional<platform::DispatchQueue> delegateQueue)
    : m_rootFileURL(rootFileURL)
    , m_delegate(std::move(delegate))
    , m_delegateQueue(delegateQueue ? *delegateQueue
                                    : platform::DispatchQueue::serial(QStringLiteral("QMFileChangeNotifier.delegate")))
{
}

void QMFileChangeNotifier::reportFiles(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    // Both are held weakly, so a queued report keeps neither alive. `weak_from_this()` is empty
    // unless a shared_ptr owns the notifier, and the report is then dropped.
    std::weak_ptr<QMFileChangeNotifier> self = weak_from_this();
    std::weak_ptr<QMFileChangeNotifierDelegate> delegate = m_delegate;
    m_delegateQueue.async([self, delegate, files] {
        // Locked for the length of the call. The notifier's last reference may therefore go here,
        // which runs its destructor on the delegate queue.
        std::shared_ptr<QMFileChangeNotifier> notifier = self.lock();
        std::shared_ptr<QMFileChangeNotifierDelegate> target = delegate.lock();
        if (notifier && target)
            target->fileChangeNotifierFilesChanged(*notifier, files);
    });
}

// Climbs one parent at a time: for /a/b/c with only /a present it tries /a/b, then returns /a.
QUrl ClosestMonitorableAncestor(const QUrl& url)
{
    QFileInfo info(url.toLocalFile());
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        // The file system root is its own parent; without this test the loop would never end.
        if (parent == info.absoluteFilePath())
            return {};
        info = QFileInfo(parent);
    }
    return QUrl::fromLocalFile(info.canonicalFilePath());
}

QMFSEventsChangeNotifier::~QMFSEventsChangeNotifier()
{
    // The watcher and its timer belong to the main thread.
    QFileSystemWatcher* watcher = m_watcher;
    QTimer* timer = m_timer;
    if (!watcher && !timer)
        return;
    // Watcher and timer are made and deleted together, so one being set means both are.
    if (QThread::currentThread() == watcher->thread()) {
        delete timer;
        delete watcher;
        return;
    }
    // The pointers are captured by value because the notifier is gone when this runs. Signals
    // arriving until then find an expired weak pointer and do nothing.
    platform::DispatchQueue::main().async([watcher, timer] {
        delete timer;
        delete watcher;
    });
}

void QMFSEventsChangeNotifier::startWatching()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_watching)
            return;
        // The flag holds what was last asked for; the main queue acts on it later. A stop that
        // comes before the queued start makes `startOnMain()` return without watching.
        m_watching = true;
    }
    std::weak_ptr<QMFileChangeNotifier> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<QMFSEventsChangeNotifier>(weak.lock()))
            self->startOnMain();
    });
}

void QMFSEventsChangeNotifier::stopWatching()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_watching)
            return;
        m_watching = false;
    }
    std::weak_ptr<QMFileChangeNotifier> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<QMFSEventsChangeNotifier>(weak.lock()))
            self->stopOnMain();
    });
}

void QMFSEventsChangeNotifier::startOnMain()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_watching || m_watcher)
            return;
    }
    // Watched paths and the prefix test in `folderChanged()` build on this one resolved spelling
    // of the root.
    m_rootPath = QFileInfo(rootFileURL().toLocalFile()).canonicalFilePath();
    if (m_rootPath.isEmpty()) {
        QMLogInfo("Not watching a folder that does not exist: %@", rootFileURL().toLocalFile());
        return;
    }
    m_watcher = new QFileSystemWatcher;
    m_timer = new QTimer;
    m_timer->setSingleShot(true);
    m_timer->setInterval(latencyMilliseconds);
    std::weak_ptr<QMFileChangeNotifier> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<QMFSEventsChangeNotifier>(weak.lock()); };
    QObject::connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_watcher, [self](const QString& folder) {
        if (auto notifier = self())
            notifier->folderChanged(folder);
    });
    // A changed file is handled by listing its folder again, which compares its state and also
    // watches it anew if the watcher dropped it on replacement.
    QObject::connect(m_watcher, &QFileSystemWatcher::fileChanged, m_watcher, [self](const QString& file) {
        if (auto notifier = self())
            notifier->folderChanged(QFileInfo(file).absolutePath());
    });
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [self] {
        if (auto notifier = self())
            notifier->flush();
    });
    m_files.clear();
    m_pending.clear();
    // The first listing records what is there; it reports nothing.
    scanFolder(m_rootPath, nullptr);
}

void QMFSEventsChangeNotifier::stopOnMain()
{
    delete m_timer;
    m_timer = nullptr;
    delete m_watcher;
    m_watcher = nullptr;
    m_files.clear();
    m_pending.clear();
}

// Lists one folder, brings `m_files` up to date and appends the differences to `changed` unless
// that is null. A folder that is gone lists as empty, so its known files count as removed.
void QMFSEventsChangeNotifier::scanFolder(const QString& folder, QList<QUrl>* changed)
{
    if (!m_watcher)
        return;
    const QDir dir(folder);
    QSet<QString> present;
    // Watched before it is listed, so a file added in between still raises a signal.
    if (dir.exists() && !m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    const QFileInfoList items
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        const QString path = item.absoluteFilePath();
        // Links are not followed: the tree stays inside the root.
        if (item.isDir() && !item.isSymLink()) {
            // A folder already watched reports its own changes; only new ones are descended into.
            if (!m_watcher->directories().contains(path))
                scanFolder(path, changed);
            continue;
        }
        present.insert(path);
        const FileState state { item.lastModified(), item.size() };
        const auto known = m_files.constFind(path);
        if (known == m_files.constEnd() || !(*known == state)) {
            m_files.insert(path, state);
            if (changed)
                changed->append(QUrl::fromLocalFile(path));
        }
        if (!item.isSymLink() && !m_watcher->files().contains(path))
            m_watcher->addPath(path);
    }
    // Files of this folder that are gone are reported too.
    const QString prefix = folder + u'/';
    for (auto it = m_files.begin(); it != m_files.end();) {
        const QString& path = it.key();
        // Direct children only: for /r, "/r/a.txt" leaves "a.txt" and is checked, while
        // "/r/s/b.txt" leaves "s/b.txt" and is left to the scan of /r/s.
        if (path.startsWith(prefix) && !path.mid(prefix.size()).contains(u'/') && !present.contains(path)) {
            if (changed)
                changed->append(QUrl::fromLocalFile(path));
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
}

void QMFSEventsChangeNotifier::folderChanged(const QString& folder)
{
    // The added slash keeps a sibling such as /data/ab from passing as part of /data/a.
    if (!m_watcher || !(folder == m_rootPath || folder.startsWith(m_rootPath + u'/')))
        return;
    scanFolder(folder, &m_pending);
    // A running timer is not restarted, so steady changes cannot put off the report beyond one
    // interval after the first.
    if (!m_pending.isEmpty() && m_timer && !m_timer->isActive())
        m_timer->start();
}

// Reports each path once, at its first position: a, b, a becomes a, b.
void QMFSEventsChangeNotifier::flush()
{
    QList<QUrl> files;
    QSet<QUrl> seen;
    for (const QUrl& file : std::as_const(m_pending)) {
        if (!seen.contains(file)) {
            seen.insert(file);
            files.append(file);
        }
    }
    m_pending.clear();
    reportFiles(files);
}

void QMFileCoordChangeNotifier::startWatching()
{
    QMLogInfo("Watching cloud folders is not available: %@", rootFileURL().toLocalFile());
}
