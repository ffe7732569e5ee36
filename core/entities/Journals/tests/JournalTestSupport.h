/*
 * Builds the data model and the journals that the tests work on. A test keeps a SharedModelScope
 * alive for its whole length and passes the scope's context to makeJournal, with a JournalSpec
 * that names just the fields that matter. makeJournal does not save, so a test that needs saved
 * journals must do that itself.
 */
#pragma once
// Fixtures shared by the journal query, observer and concealment tests.

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

namespace journaltest {

// Meant for designated initializers, which must follow the declaration order of these fields.
struct JournalSpec {
    QString name = {};
    qint32 sortOrder = 0;
    qint16 type = 0;
    bool hidden = false;
    bool placeholder = false;
    bool readOnly = false;
    bool localOnly = false;
    QString syncJournalID = {};
};

inline QMJournal* makeJournal(platform::ManagedObjectContext& context, const JournalSpec& spec)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(spec.name);
    journal->setSortOrderValue(spec.sortOrder);
    journal->setTypeValue(spec.type);
    journal->setHiddenValue(spec.hidden);
    journal->setPlaceholderForEncryptedJournalValue(spec.placeholder);
    journal->setReadOnlyValue(spec.readOnly);
    journal->setLocalOnlyValue(spec.localOnly);
    // A null identifier leaves the attribute untouched, so the journal looks like one that never
    // had it set.
    if (!spec.syncJournalID.isNull())
        journal->setSyncJournalID(spec.syncJournalID);
    return journal;
}

inline QStringList namesOf(const QList<QMJournal*>& journals)
{
    QStringList names;
    for (QMJournal* journal : journals)
        names.append(journal->name());
    return names;
}

// Runs the event loop until `done` holds; fails the test after a generous
// limit instead of hanging.
inline void waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is evaluated once more, so one met in the last pass still succeeds. A failure
    // returns from this function only; the calling test goes on.
    ASSERT_TRUE(done()) << "condition not reached";
}

// Installs an in-memory shared data model for the length of a test and
// restores the earlier one afterwards.
class SharedModelScope {
public:
    // The earlier model is saved before the new one is installed, so nested scopes must end in
    // reverse order.
    SharedModelScope()
        : m_previous(QMDataModel::sharedDataModel())
    {
        m_model = std::make_shared<QMDataModel>();
        static std::atomic<int> serial = 0;
        // The serial number gives each scope in the process its own path, such as
        // /dev/null/journals-1 and then /dev/null/journals-2.
        const QString path = QStringLiteral("/dev/null/journals-%1").arg(++serial);
        EXPECT_TRUE(m_model->prepareStoreAtURL(QUrl::fromLocalFile(path)).ok());
        QMDataModel::setSharedDataModel(m_model);
    }
    ~SharedModelScope() { QMDataModel::setSharedDataModel(m_previous); }
    SharedModelScope(const SharedModelScope&) = delete;
    SharedModelScope& operator=(const SharedModelScope&) = delete;

    QMDataModel& model() const { return *m_model; }
    QMManagedObjectContext& context() const { return m_model->mainContext(); }

private:
    std::shared_ptr<QMDataModel> m_previous;
    std::shared_ptr<QMDataModel> m_model;
};

} // namespace journaltest
