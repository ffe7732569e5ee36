#pragma once
// Waits, up to a time limit, until promised file names have appeared in a
// directory, then reports the promised files found (all of them, or those
// there when the limit passed). The directory is watched with inotify and
// checked on the notifier's own serial queue; the handler runs on
// `handlerQueue` when set, else on that queue. A watch keeps the notifier
// alive until it has reported.

#include "qmxkit_export.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMXKIT_TESTING_EXPORT QMXFilePromiseNotifier : public std::enable_shared_from_this<QMXFilePromiseNotifier> {
public:
    using Handler = std::function<void(const QList<QUrl>& foundURLs)>;

    // None without a directory.
    static std::shared_ptr<QMXFilePromiseNotifier> make(const QStringList& promisedFileNames, const QUrl& directoryURL);

    std::optional<platform::DispatchQueue> handlerQueue;
    const QUrl& directoryURL() const { return m_directoryURL; }
    const QSet<QString>& promisedNames() const { return m_promisedNames; }
    QSet<QUrl> foundURLs() const;

    // When everything is there already the handler runs at once, on the
    // caller's thread, before this returns.
    void watchForPromisedFiles(double timeoutSeconds, Handler handler);
    // Looks once; true when every promised name is there.
    bool checkForPromisedURLs();

private:
    QMXFilePromiseNotifier(QSet<QString> names, QUrl directory);
    class Watch;

    QUrl m_directoryURL;
    QSet<QString> m_promisedNames;
    mutable std::mutex m_lock;
    QSet<QUrl> m_foundURLs;
};
