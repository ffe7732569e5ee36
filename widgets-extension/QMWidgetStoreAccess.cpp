// Opening the existing shared store off the main thread for the widgets, retrying failures and
// showing the problem meanwhile.
#include "widgets-extension/QMWidgetStoreAccess.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/QMXStoreOpenFailure.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/History/QMHistoryReplay.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

QMWidgetStoreAccess::Opening QMWidgetStoreAccess::sharedStoreOpening()
{
    return [](Completion done) { QMXDataModel::prepareMacDataModelAndCreateIfNeeded(false, std::move(done)); };
}

QMWidgetStoreAccess::QMWidgetStoreAccess(
    Opening opening, std::chrono::milliseconds retryAfter, QString storeFile, QObject* parent)
    : QObject(parent)
    , m_opening(std::move(opening))
    , m_storeFile(storeFile.isEmpty() ? QMXDataModel::dataStoreURL().toLocalFile() : std::move(storeFile))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryAfter);
    connect(&m_retry, &QTimer::timeout, this, &QMWidgetStoreAccess::tryNow);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &QMWidgetStoreAccess::storeFolderChanged);
}

platform::ManagedObjectContext* QMWidgetStoreAccess::createContext()
{
    bool start = false;
    {
        std::lock_guard lock(m_mutex);
        // A data model this process prepared already answers at once.
        if (!m_open && QMXDataModel::sharedDataModel()) {
            m_open = true;
            m_problem.clear();
        }
        if (m_open) {
            const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
            return model ? &model->mainContext() : nullptr;
        }
        // After a failure the timer (or the store's folder) tries again; a
        // request does not, or every redraw of a widget would ask anew.
        start = !m_openingRuns && m_problem.isEmpty() && !m_missing;
    }
    if (start)
        QMetaObject::invokeMethod(this, &QMWidgetStoreAccess::tryNow, Qt::QueuedConnection);
    return nullptr;
}

QString QMWidgetStoreAccess::problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

bool QMWidgetStoreAccess::waitsForStore() const
{
    std::lock_guard lock(m_mutex);
    return m_missing;
}

void QMWidgetStoreAccess::tryNow()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_open || m_openingRuns)
            return;
        m_openingRuns = true;
    }
    m_retry.stop();
    QPointer<QMWidgetStoreAccess> self = this;
    m_opening([self](std::optional<QMError> error) {
        QMetaObject::invokeMethod(
            qApp,
            [self, error] {
                if (self)
                    self->finished(error);
            },
            Qt::QueuedConnection);
    });
}

void QMWidgetStoreAccess::finished(std::optional<QMError> error)
{
    const bool missing = error && error->is(QMErrorDomain, QMXMissingStoreFileError);
    bool saidMissing = false;
    {
        std::lock_guard lock(m_mutex);
        saidMissing = m_missing;
        m_openingRuns = false;
        m_open = !error;
        m_missing = missing;
        m_problem.clear();
        if (error && !missing)
            m_problem = QMXDescribeStoreOpenFailure(*error, m_storeFile).title;
    }
    if (missing) {
        // Said once: the application has not made the store yet, and nothing
        // changes until it does.
        if (!saidMissing)
            QMXLogInfo("%@",
                QStringLiteral("There is no store for the widgets yet at ") + m_storeFile
                    + QStringLiteral("; they wait for it to appear."));
        watchForStore();
        m_retry.start();
        if (saidMissing)
            return;
    } else if (error) {
        QMXLogWarn("%@", QStringLiteral("Unable to open the store for widgets: ") + error->description());
        m_retry.start();
    }
    if (!missing && !m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (!error) {
        QMXLogInfo("%@", QStringLiteral("Opened the store for widgets at ") + m_storeFile);
        followOtherProcesses();
    }
    emit changed();
}

void QMWidgetStoreAccess::followOtherProcesses()
{
    const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
    if (!model || m_mergeObserver.isValid())
        return;
    // The widgets only read: the saves that matter are all another
    // process's, and the application's own reload requests come at most
    // once a minute per kind and never from the command line.
    model->setupRemoteChangeObserver();
    QPointer<QMWidgetStoreAccess> self = this;
    m_mergeObserver
        = platform::NotificationCenter::defaultCenter().addObserver(QMHistoryReplayDidMergeTransactionsNotification,
            &model->coordinator(), {}, [self, queued = m_changeQueued](const platform::Notification&) {
                if (queued->exchange(true))
                    return;
                QMetaObject::invokeMethod(
                    qApp,
                    [self, queued] {
                        queued->store(false);
                        if (self)
                            emit self->storeChangedElsewhere();
                    },
                    Qt::QueuedConnection);
            });
}

void QMWidgetStoreAccess::watchForStore()
{
    QString folder = QFileInfo(m_storeFile).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    const QStringList watched = m_watcher.directories();
    if (watched == QStringList { folder })
        return;
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_watcher.addPath(folder);
}

void QMWidgetStoreAccess::storeFolderChanged()
{
    if (QFileInfo::exists(m_storeFile))
        tryNow();
    else
        watchForStore(); // a folder on the way may have been made
}
