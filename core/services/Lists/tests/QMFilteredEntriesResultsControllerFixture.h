#pragma once
// A small journal store for the entry-list tests: journals "Work" (list
// order 0) and "Home", "Work" holding entries in January and March 2024
// (one of them pinned), and recorders for the list's notifications and
// plug-in calls.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class QMEntry;
class QMJournal;

// Every notification of the given names with the given object.
class QMListNotificationRecorder {
public:
    QMListNotificationRecorder(const QStringList& names, const void* object);
    QList<platform::Notification> named(const QString& name) const;
    int count(const QString& name) const { return int(named(name).size()); }
    void clear() { m_received.clear(); }

private:
    QList<platform::Notification> m_received;
    std::vector<platform::ObserverToken> m_tokens;
};

// A plug-in that records what it is told.
class QMRecordingListPlugin : public QMFilteredEntriesServicePlugin {
public:
    explicit QMRecordingListPlugin(QString identifier = QStringLiteral("QMRecordingListPlugin"))
        : m_identifier(std::move(identifier))
    {
    }
    QString identifier() const override { return m_identifier; }
    void servicePluginAddedToFilter(QMFilteredEntriesResultsController& list) override;
    void processedPendingChangesForFilter(QMFilteredEntriesResultsController& list) override;
    void controllerAppliedChangesForFilter(
        const QList<QMFetchedResultsChange>& changes, QMFilteredEntriesResultsController& list) override;

    int added = 0;
    int processed = 0;
    QList<QList<QMFetchedResultsChange>> appliedBatches;
    // The list each call named.
    QList<QMFilteredEntriesResultsController*> lists;

private:
    QString m_identifier;
};

class QMFilteredEntriesListFixture : public testing::Test {
protected:
    void SetUp() override;

    QMManagedObjectContext& context() { return store->mainContext(); }
    // A date of 2024 at noon GMT.
    static QDateTime day2024(int month, int day);
    // A new entry of `journal` dated `date`; not saved.
    QMEntry* insertEntry(QMJournal* journal, const QDateTime& date, const QString& uuid, bool pinned = false);
    // A list over `journal` (newest first unless `ascending`).
    std::shared_ptr<QMFilteredEntriesResultsController> listOf(QMJournal* journal, bool ascending = false);
    // Runs the main queue until the blocks queued on the main context so
    // far have run.
    void drainMainQueue();
    // The entry uuids of the list in order, sections as "[<key text>]".
    static QStringList rowsOf(QMFilteredEntriesResultsController& list);

    std::unique_ptr<QMTestStore> store;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QHash<QString, QMEntry*> entries;
};
