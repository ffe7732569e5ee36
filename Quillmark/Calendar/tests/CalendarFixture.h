#pragma once
// A journal store for the calendar's tests: journals "Work" and "Home", a
// window filter over both with its selection, the calendar's own filter
// derived from it, a fixed "now" (20 March 2024, 12:00) and helpers that
// save and let the store's change reports arrive.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <memory>

class QMEntry;
class QMFilteredEntriesSelection;
class QMJournal;

class CalendarFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QMManagedObjectContext& context() { return store->mainContext(); }
    static QDateTime now() { return QDateTime(QDate(2024, 3, 20), QTime(12, 0)); }
    // A new entry; not saved.
    QMEntry* insertEntry(
        const QDateTime& date, QMJournal* journal = nullptr, const QTimeZone& zone = QTimeZone::systemTimeZone());
    void save();
    void drainMainQueue();
    QMFilteredEntriesSelection& windowSelection();

    std::unique_ptr<QMTestStore> store;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> windowFilter;
    std::shared_ptr<QMFilteredEntriesResultsController> calendarFilter;
};
