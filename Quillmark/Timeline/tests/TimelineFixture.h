#pragma once
// A small journal store for the timeline's tests: journal "Work" with
// entries in January and March 2024 (two on 5 March), a filter over it
// (newest first, month sections), a fake of the filter's selection, and
// helpers that save, wait for the filter's queued work and compare the
// timeline's rows with the filter's.

#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>

class QMEntry;
class QMJournal;
class QMXTimelineModel;

// Records what panes do to the selection; tells observers of each change.
class FakeWorkPaneSelection : public QMXWorkPaneSelection {
public:
    QSet<QMEntry*> selected() const override { return m_selected; }
    void selectEntries(const QList<QMEntry*>& entries) override;
    void setDayViewDate(const QDateTime& date) override;
    void observeSelectionChange(std::function<void()> callback) override { m_callbacks.push_back(std::move(callback)); }

    // A change made elsewhere (the sidebar, the detail area): observers hear it.
    void selectFromElsewhere(const QList<QMEntry*>& entries) { selectEntries(entries); }
    int selectCalls = 0;
    QDateTime dayViewDate;
    size_t observerCount() const { return m_callbacks.size(); }

private:
    QSet<QMEntry*> m_selected;
    std::vector<std::function<void()>> m_callbacks;
};

class TimelineFixture : public testing::Test {
public:
    // For tables of changes: a new saved-later entry of Work, a deletion.
    QMEntry* insertEntryForTest(const QDateTime& date, const QString& uuid) { return insertEntry(date, uuid); }
    void deleteForTest(QMEntry* entry);

protected:
    void SetUp() override;
    void TearDown() override;

    QMManagedObjectContext& context() { return store->mainContext(); }
    static QDateTime day2024(int month, int day, int hour = 12);
    // A new entry of Work; not saved.
    QMEntry* insertEntry(const QDateTime& date, const QString& uuid, const QTimeZone& zone = QTimeZone::utc());
    void save();
    // Runs the main queue until what was queued so far has run.
    void drainMainQueue();
    // The rows as "[title]" for headers and the uuid for entries.
    static QStringList rowsOf(const QMXTimelineModel& model);
    QStringList filterRows();

    std::unique_ptr<QMTestStore> store;
    QMJournal* work = nullptr;
    QHash<QString, QMEntry*> entries;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    std::shared_ptr<FakeWorkPaneSelection> selection;
};
