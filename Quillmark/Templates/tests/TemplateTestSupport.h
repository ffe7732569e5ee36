/*
 * Gives the template tests a fresh store with two visible and two hidden journals, a shown parent
 * window, and settle() to run queued work. SetUp() must run before context() or the make methods
 * are used, because it creates the store. Derived fixtures call the base SetUp() first and the
 * base TearDown() last.
 */
#pragma once
// A store with journals and templates for the template windows' tests, and
// a shown window for sheets to attach to.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace templatetest {

// Work on one queue can post to the other, so both are emptied three times over. It does not wait
// for timers or replies still to come.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

class TemplateStoreFixture : public testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<QMTestStore>();
        work = makeJournal(QStringLiteral("Work"), 1, QStringLiteral("SYNC-WORK"));
        home = makeJournal(QStringLiteral("Home"), 2, QStringLiteral("SYNC-HOME"));
        secret = makeJournal(QStringLiteral("Secret"), 3, QStringLiteral("SYNC-SECRET"));
        secret->setHidden(true);
        archive = makeJournal(QStringLiteral("Archive"), 4, QStringLiteral("SYNC-ARCHIVE"));
        archive->setHidden(true);
        QMTestStore::save(context());
        parentWindow.resize(700, 600);
        parentWindow.show();
        // Sheets attach to this window, so it must really be on screen before a test begins.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parentWindow));
    }
    // Runs leftover work while the store still exists; the members go only after this.
    void TearDown() override { settle(); }

    QMManagedObjectContext& context() { return store->mainContext(); }
    QMJournal* makeJournal(const QString& name, int sortOrder, const QString& syncID)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(name);
        journal->setSortOrderValue(sortOrder);
        journal->setSyncJournalID(syncID);
        return journal;
    }
    // The template is left unsaved; a test that needs it in the store saves the context itself.
    QMTemplate* makeTemplate(const QString& title, QMJournal* journal = nullptr)
    {
        QMTemplate* t = QMTemplate::createUserCreatedTemplateWithOrder(context());
        t->setTitle(title);
        if (journal)
            t->setJournal(journal);
        return t;
    }

    // Declared before the window, so the store outlives it when the fixture is destroyed.
    std::unique_ptr<QMTestStore> store;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QMJournal* secret = nullptr;
    QMJournal* archive = nullptr;
    platform::Window parentWindow;
};

} // namespace templatetest
