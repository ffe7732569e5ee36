#include "widgets-extension/QMWidgetStoreAccess.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/QMXStoreOpenFailure.h"
#include "QMXKit/Logging/QMXLog.h"

#include "QMCore/Journals/QMJournal.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

QMWidgetStoreAccess::Opening QMWidgetStoreAccess::sharedStoreOpening()
{
    return [](Completion done) { QMXDataModel::prepareMacDataModelAndCreateIfNeeded(false, std::move(done)); };
}

QMWidgetStoreAccess::QMWidgetStoreAccess(Opening opening, std::chrono::milliseconds retryAfter, QObject* parent)
    : QObject(parent)
    , m_opening(std::move(opening))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryAfter);
    connect(&m_retry, &QTimer::timeout, this, &QMWidgetStoreAccess::tryNow);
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
        // After a failure the timer tries again; a request does not.
        start = !m_openingRuns && m_problem.isEmpty();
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
    {
        std::lock_guard lock(m_mutex);
        m_openingRuns = false;
        m_open = !error;
        m_problem.clear();
        if (error && !error->is(QMErrorDomain, QMXMissingStoreFileError))
            m_problem = QMXDescribeStoreOpenFailure(*error, QMXDataModel::dataStoreURL().toLocalFile()).title;
    }
    if (error) {
        QMXLogWarn("%@", QStringLiteral("Unable to open the store for widgets: ") + error->description());
        m_retry.start();
    }
    emit changed();
}
