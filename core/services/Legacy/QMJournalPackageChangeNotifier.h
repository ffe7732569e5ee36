#pragma once
// Watches a legacy journal package and tells its delegate which entries
// changed: every changed file inside the package that is an entry file or
// an entry's photo becomes that entry's ID (QMJournalPackageFile::
// entryIDFromFile); anything else (the security file, conflicted copies,
// files outside the package) says nothing.
//
// A local package is watched through one QMFSEventsChangeNotifier (inotify)
// on the package folder. A cloud package would need one file presenter on
// its entries folder and one on its photos folder; cloud folders are not
// available on this system, so those two notifiers watch nothing.
//
// The delegate is held weakly and called on the delegate queue (a serial
// queue of its own unless one is given), one entry ID at a time in the
// order of the changes; one report may name an entry twice (its entry file
// and its photo). Start and stop may be called from any thread.

#include "qmcoreservices_export.h"
#include "core/services/Import/QMFileChangeNotifier.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>

class QMJournalPackageFile;
class QMJournalPackageChangeNotifier;

class QMCORESERVICES_EXPORT QMJournalPackageChangeNotifierDelegate {
public:
    virtual ~QMJournalPackageChangeNotifierDelegate() = default;
    virtual void journalPackageChangeNotifierEntryChanged(
        QMJournalPackageChangeNotifier& notifier, const QString& entryID)
        = 0;
};

class QMCORESERVICES_EXPORT QMJournalPackageChangeNotifier
    : public QMFileChangeNotifierDelegate,
      public std::enable_shared_from_this<QMJournalPackageChangeNotifier> {
public:
    // Make with std::make_shared: the low-level notifiers hold it weakly.
    QMJournalPackageChangeNotifier(std::shared_ptr<QMJournalPackageFile> journalFile,
        std::weak_ptr<QMJournalPackageChangeNotifierDelegate> delegate,
        std::optional<platform::DispatchQueue> delegateQueue = std::nullopt);
    ~QMJournalPackageChangeNotifier() override;
    QMJournalPackageChangeNotifier(const QMJournalPackageChangeNotifier&) = delete;
    QMJournalPackageChangeNotifier& operator=(const QMJournalPackageChangeNotifier&) = delete;

    // Builds and starts the low-level notifiers; nothing while watching.
    void startWatching();
    // Stops and drops them; nothing while idle.
    void stopWatching();

    const std::shared_ptr<QMJournalPackageFile>& journalFile() const { return m_journalFile; }
    std::shared_ptr<QMJournalPackageChangeNotifierDelegate> delegate() const { return m_delegate.lock(); }
    const platform::DispatchQueue& delegateQueue() const { return m_delegateQueue; }
    // The low-level notifiers while watching; empty while idle.
    QList<std::shared_ptr<QMFileChangeNotifier>> notifiers() const;

    // The notifiers that watch `package`: one inotify watcher on the package
    // folder, or for a cloud package the two cloud presenters on its
    // entries and photos folders. Each reports to `delegate` on `queue`.
    static QList<std::shared_ptr<QMFileChangeNotifier>> makeNotifiers(const QMJournalPackageFile& package,
        bool ubiquitous, const std::weak_ptr<QMFileChangeNotifierDelegate>& delegate,
        const platform::DispatchQueue& queue);

    // On the delegate queue: each file that names an entry of the package,
    // in order, as a call of the delegate.
    void fileChangeNotifierFilesChanged(QMFileChangeNotifier& notifier, const QList<QUrl>& files) override;

private:
    const std::shared_ptr<QMJournalPackageFile> m_journalFile;
    const std::weak_ptr<QMJournalPackageChangeNotifierDelegate> m_delegate;
    const platform::DispatchQueue m_delegateQueue;

    mutable std::mutex m_mutex;
    QList<std::shared_ptr<QMFileChangeNotifier>> m_notifiers;
};
