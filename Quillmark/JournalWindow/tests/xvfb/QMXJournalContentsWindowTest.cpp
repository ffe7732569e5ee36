// The list column in a real window on an X server: the work-pane host with
// its timeline over a generated store of several months, scrolled with the
// mouse wheel and clicked with real pointer events; the clicked entry lands
// in the filter's selection. Writes the timeline's screenshot to
// docs/screenshots/main-window/.

#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

class WindowSelection : public QMXWorkPaneSelection {
public:
    QSet<QMEntry*> selected() const override { return m_selected; }
    // Replaces the earlier set instead of adding to it, so after a click the set tells exactly
    // what was selected last. Order and duplicates in the list are lost.
    void selectEntries(const QList<QMEntry*>& entries) override
    {
        m_selected = QSet<QMEntry*>(entries.begin(), entries.end());
    }
    void setDayViewDate(const QDateTime&) override { }
    // Drops the callback: nobody is told of a change, so the test has to poll selected().
    void observeSelectionChange(std::function<void()>) override { }

private:
    QSet<QMEntry*> m_selected;
};

const QStringList kTexts {
    QStringLiteral("Morning walk along the river. The fog lifted just after eight and the herons were out."),
    QStringLiteral("Finished the draft of the garden plan"),
    QStringLiteral("Long call with Mum about the summer trip.\nWe settled on the coast in August."),
    QStringLiteral("- [x] buy seeds\n- [x] fix the fence\n- [ ] paint the shed"),
    QStringLiteral("Read two chapters before bed. Slow going, but the ending of the second one was worth it."),
};

using journalwindowtest::clickAt;
using journalwindowtest::wheelDown;

TEST(JournalContentsWindow, scrolled_and_clicked_entry_lands_in_the_selection)
{
    QM_REQUIRE_XVFB();
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Journal"));
    QMTag* tag = QMTag::insertInManagedObjectContext(&context);
    tag->setName(QStringLiteral("garden"));
    const QDateTime start(QDate(2024, 1, 3), QTime(9, 15), QTimeZone::utc());
    // Each step moves ten days on, plus five hours for each unit of i % 5. Entry 4 falls on 13
    // February 2024 at 05:15 UTC, and entry 119 on 8 April 2027 at 05:15.
    for (int i = 0; i < 120; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')));
        entry->setJournal(journal);
        // About three entries a month, so that a page shows several months.
        entry->setCreationDate(start.addSecs(qint64(i) * 10 * 24 * 3600 + (i % 5) * 5 * 3600), QTimeZone::utc());
        entry->setMarkdownText(kTexts.at(i % kTexts.size()));
        // Stars 18 entries (0, 7, up to 119). The tag below goes to 30 others or the same ones (1,
        // 5, up to 117), so that rows with either, both and neither occur.
        if (i % 7 == 0)
            entry->setStarredValue(true);
        if (i % 4 == 1)
            entry->setTags(QList<QMTag*> { tag });
    }
    QMTestStore::save(context);
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
    criteria->setJournals(QSet<QMJournal*> { journal });
    auto filter = QMFilteredEntriesResultsController::create(&context, criteria);
    auto selection = std::make_shared<WindowSelection>();
    // The finder is static and its lambda refers to this test's filter and selection. Any list
    // other than this filter gets no selection.
    QMXWorkPaneSelection::setFinder(
        [&](QMFilteredEntriesResultsController& list) -> std::shared_ptr<QMXWorkPaneSelection> {
            return &list == filter.get() ? selection : nullptr;
        });

    {
        // The block destroys the host while the filter, the selection and the finder still exist.
        QMXJournalContentsViewController host(filter);
        QWidget* window = host.view();
        window->setWindowTitle(QStringLiteral("Timeline"));
        window->resize(420, 640);
        ASSERT_TRUE(showAndActivate(window));
        QMXTimeLineViewController* timeline = host.timeline();
        ASSERT_TRUE(timeline);
        InteractionTableView* table = timeline->table();
        // Waits for the rows to load. The bound is loose because the 120 entries need not be the
        // model's only rows.
        ASSERT_TRUE(waitUntil([&] { return table->model() && table->model()->rowCount() > 100; }));
        // A list still gliding could move another row under the pointer between the lookup and the
        // click.
        table->setAnimateScrolling(false);
        const Screenshot first
            = screenshotOfWindow(window, QStringLiteral("main-window"), QStringLiteral("timeline-months"));
        EXPECT_TRUE(first.ok()) << first.problem.toStdString();

        ASSERT_TRUE(wheelDown(window->mapToGlobal(window->rect().center()), 8));
        // Until the bar has moved, the lookup below could find a row of the unscrolled list.
        ASSERT_TRUE(waitUntil([&] { return table->verticalScrollBar()->value() > 200; }))
            << "the wheel scrolls the timeline";
        const QPoint inRow(table->viewport()->width() / 2, table->viewport()->height() / 2);
        const QModelIndex clicked = table->indexAt(inRow);
        ASSERT_TRUE(clicked.isValid());
        // Taken before the click, so the expected entry cannot depend on what the click does.
        QMEntry* expected = timeline->model()->entryAtRow(clicked.row());
        ASSERT_TRUE(expected) << "the middle of the pane shows an entry";
        ASSERT_TRUE(clickAt(table->viewport()->mapToGlobal(inRow)));
        // Set equality: a further selected entry fails as surely as a missing one.
        ASSERT_TRUE(waitUntil([&] { return selection->selected() == QSet<QMEntry*> { expected }; }))
            << "the clicked entry is the window's selection";
        const Screenshot selected
            = screenshotOfWindow(window, QStringLiteral("main-window"), QStringLiteral("timeline-selected"));
        EXPECT_TRUE(selected.ok()) << selected.problem.toStdString();
        window->close();
    }
    // Drops the lambda while the locals it refers to are still alive.
    QMXWorkPaneSelection::setFinder({});
}

} // namespace
