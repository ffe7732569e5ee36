// Watching a legacy journal package and reporting the IDs of entries whose files or photos changed.
#include "core/services/Legacy/QMJournalPackageChangeNotifier.h"

#include "core/services/Legacy/QMJournalPackageFile.h"

// Turns raw file changes in a package folder into calls that name entry IDs. startWatching builds
// low-level notifiers that report back to this object on the delegate queue, and
// fileChangeNotifierFilesChanged asks the package file for the ID behind each URL and passes on
// those that have one. The mutex guards just the notifier list; the journal file, delegate and
// queue members are const and are read without it. A shared_ptr must own the object before
// startWatching, which hands out a weak pointer made from shared_from_this.
QMJournalPackageChangeNotifier::QMJournalPackageChangeNotifier(std::shared_ptr<QMJournalPackageFile> journalFile,
    std::weak_ptr<QMJournalPackageChangeNotifierDelegate> delegate,
    std::optional<platform::DispatchQueue> delegateQueue)
    : m_journalFile(std::move(journalFile))
    , m_delegate(std::move(delegate))
    , m_delegateQueue(delegateQueue
              ? *delegateQueue
              : platform::DispatchQueue::serial(QStringLiteral("QMJournalPackageChangeNotifier.delegate")))
{
}

// The low-level notifiers hold this object weakly and free their watchers
// themselves when they go.
QMJournalPackageChangeNotifier::~QMJournalPackageChangeNotifier() = default;

QList<std::shared_ptr<QMFileChangeNotifier>> QMJournalPackageChangeNotifier::makeNotifiers(
    const QMJournalPackageFile& package, bool ubiquitous, const std::weak_ptr<QMFileChangeNotifierDelegate>& delegate,
    const platform::DispatchQueue& queue)
{
    QList<std::shared_ptr<QMFileChangeNotifier>> notifiers;
    if (!ubiquitous) {
        notifiers.append(std::make_shared<QMFSEventsChangeNotifier>(package.packageURL(), delegate, queue));
        return notifiers;
    }
    notifiers.append(std::make_shared<QMFileCoordChangeNotifier>(package.entriesFolderURL(), delegate, queue));
    notifiers.append(std::make_shared<QMFileCoordChangeNotifier>(package.photosFolderURL(), delegate, queue));
    return notifiers;
}

void QMJournalPackageChangeNotifier::startWatching()
{
    std::lock_guard lock(m_mutex);
    // A non-empty list is what marks the object as watching, so a second start adds no second set
    // of watchers.
    if (!m_notifiers.isEmpty() || !m_journalFile)
        return;
    const std::weak_ptr<QMFileChangeNotifierDelegate> self
        = std::static_pointer_cast<QMFileChangeNotifierDelegate>(shared_from_this());
    m_notifiers = makeNotifiers(*m_journalFile, m_journalFile->isUbiquitous(), self, m_delegateQueue);
    for (const std::shared_ptr<QMFileChangeNotifier>& notifier : std::as_const(m_notifiers))
        notifier->startWatching();
}

void QMJournalPackageChangeNotifier::stopWatching()
{
    // The list is swapped out under the lock and the notifiers are stopped after it is released,
    // so a callback that calls notifiers() meanwhile does not wait for the stop to finish.
    QList<std::shared_ptr<QMFileChangeNotifier>> stopping;
    {
        std::lock_guard lock(m_mutex);
        stopping.swap(m_notifiers);
    }
    for (const std::shared_ptr<QMFileChangeNotifier>& notifier : std::as_const(stopping))
        notifier->stopWatching();
}

QList<std::shared_ptr<QMFileChangeNotifier>> QMJournalPackageChangeNotifier::notifiers() const
{
    std::lock_guard lock(m_mutex);
    return m_notifiers;
}

void QMJournalPackageChangeNotifier::fileChangeNotifierFilesChanged(QMFileChangeNotifier&, const QList<QUrl>& files)
{
    // The strong reference lasts for the whole loop, so the delegate cannot be destroyed between
    // two IDs of one report.
    const std::shared_ptr<QMJournalPackageChangeNotifierDelegate> target = m_delegate.lock();
    if (!target || !m_journalFile)
        return;
    for (const QUrl& file : files) {
        const QString entryID = m_journalFile->entryIDFromFile(file);
        if (!entryID.isEmpty())
            target->journalPackageChangeNotifierEntryChanged(*this, entryID);
    }
}
