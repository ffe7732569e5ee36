// The entry header bar: one entry reads its date and time and opens the
// date picker, several read their date range and count, an on-this-day
// choice reads "On This Day: <day> (<n> entries)", the share menu counts
// the entries and acts on the selection of the moment, the line follows a
// changed entry, close selects nothing, copies go to the chosen journal.

#include "EntryMetadataTestSupport.h"

#include "Quillmark/EntryDisplay/HeaderBar/QMXEntryHeaderViewController.h"

#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/Popovers/QMXDatePickerPopover.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"

#include <QLocale>
#include <QMenu>
#include <QTest>

using namespace entrymetadatatest;

namespace {

// Drives a real header view against a filter and a selection, and checks what the user would see
// in its label, buttons and menu. SetUp joins the three objects. Each test then creates saved
// entries, changes the selection, calls settle() and reads the result back through the header. The
// selection is the shared state: tests write to it directly, and the header's close button writes
// to it too.
class QMXEntryHeaderViewControllerTest : public EntryMetadataFixture {
protected:
    void SetUp() override
    {
        EntryMetadataFixture::SetUp();
        auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
        filter = QMFilteredEntriesResultsController::create(&context(), criteria);
        selection = QMFilteredEntriesSelection::create();
        // The filter and the header are both given this same selection object, so a choice made
        // through it in a test is the one the header shows.
        filter->addServicePlugin(selection);
        header = std::make_unique<QMXEntryHeaderViewController>();
        header->view()->resize(600, 40);
        header->view()->show();
        header->setFilter(filter);
        header->setSelection(selection);
        settle();
    }
    void TearDown() override
    {
        // The header goes before the base fixture is torn down. Left to the member's destructor,
        // it would outlive that teardown.
        header.reset();
        EntryMetadataFixture::TearDown();
    }
    // Ten in the morning in the system time zone keeps the entry on the given calendar day. The
    // save comes before any test selects the entry.
    QMEntry* entryOn(const QDate& day, const QString& text)
    {
        QMEntry* entry = makeEntry(text);
        entry->setCreationDate(QDateTime(day, QTime(10, 0)), QTimeZone::systemTimeZone());
        QMTestStore::save(context());
        return entry;
    }
    QString line() const { return header->metadataLabel()->text(); }

    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    std::shared_ptr<QMFilteredEntriesSelection> selection;
    std::unique_ptr<QMXEntryHeaderViewController> header;
};

TEST_F(QMXEntryHeaderViewControllerTest, the_line_follows_what_is_selected)
{
    QMEntry* first = entryOn(QDate(2024, 3, 2), QStringLiteral("One"));
    QMEntry* second = entryOn(QDate(2024, 3, 9), QStringLiteral("Two"));
    QMEntry* sameDay = entryOn(QDate(2024, 3, 2), QStringLiteral("Three"));
    // Expected dates come from the default locale at run time, so the comparison doesn't depend on
    // the language of the machine.
    const QString long2 = QLocale().toString(QDate(2024, 3, 2), QLocale::LongFormat);
    const QString long9 = QLocale().toString(QDate(2024, 3, 9), QLocale::LongFormat);
    struct Case {
        const char* name;
        QList<QMEntry*> entries;
        QString expected;
        bool shareShown;
    };
    // The range row selects the 9 March entry before the 2 March one, yet expects 2 March first:
    // the order comes from the dates, not from the selection. Two entries of the same day give one
    // date instead of a range with equal ends.
    const QList<Case> cases = {
        { "nothing", {}, QStringLiteral("0 entries"), true },
        { "a range", { second, first }, long2 + QStringLiteral(" – ") + long9 + QStringLiteral(" (2 entries)"), true },
        { "one day", { first, sameDay }, long2 + QStringLiteral(" (2 entries)"), true },
    };
    for (const Case& c : cases) {
        selection->selectEntries(c.entries);
        settle();
        EXPECT_EQ(line(), c.expected) << c.name;
        // isHidden() reports the button's own state, whereas isVisible() would also depend on its
        // parents being shown.
        EXPECT_EQ(!header->shareButtonView()->isHidden(), c.shareShown) << c.name;
    }
    // One entry: its date and time, no share button, and a click opens the
    // date picker for it.
    selection->selectEntries({ first });
    settle();
    EXPECT_TRUE(header->shareButtonView()->isHidden());
    EXPECT_TRUE(line().contains(QStringLiteral("2024")) || line().contains(QStringLiteral("Mar")))
        << line().toStdString();
    const QString before = line();
    QTest::mouseClick(header->metadataLabel(), Qt::LeftButton);
    // ASSERT, because the next line dereferences the picker.
    ASSERT_TRUE(header->datePicker());
    // Closed here so that the last check of this test can't find this picker still showing.
    header->datePicker()->close();
    // Its date changes: the line follows without a new selection.
    first->setCreationDate(QDateTime(QDate(2023, 7, 14), QTime(18, 45)), QTimeZone::systemTimeZone());
    QMTestStore::save(context());
    settle();
    EXPECT_NE(line(), before);
    EXPECT_TRUE(line().contains(QStringLiteral("2023"))) << line().toStdString();

    // Several: clicking the line opens nothing.
    selection->selectEntries({ first, second });
    settle();
    QTest::mouseClick(header->metadataLabel(), Qt::LeftButton);
    // Either no picker or one that isn't shown will pass, since the earlier click may have left an
    // object behind.
    EXPECT_FALSE(header->datePicker() && header->datePicker()->isShown());
}

TEST_F(QMXEntryHeaderViewControllerTest, on_this_day_wins_over_the_range)
{
    QMEntry* a = entryOn(QDate(2021, 6, 24), QStringLiteral("A"));
    QMEntry* b = entryOn(QDate(2023, 6, 24), QStringLiteral("B"));
    // The day passed in is in 2024 while the entries are from 2021 and 2023. The expected line
    // therefore takes its day from this argument, and a date range would fail the comparison.
    selection->selectEntriesForOnThisDay(
        { a, b }, QMWallClockDate(QDateTime(QDate(2024, 6, 24), QTime(12, 0)), QTimeZone::systemTimeZone()));
    settle();
    EXPECT_EQ(line(),
        QStringLiteral("On This Day: %1 (2 entries)")
            .arg(QLocale().toString(QDate(2024, 6, 24), QStringLiteral("MMMM d"))));
}

TEST_F(QMXEntryHeaderViewControllerTest, the_share_menu_counts_and_acts_on_the_selection_of_the_moment)
{
    QMEntry* a = entryOn(QDate(2024, 3, 2), QStringLiteral("A"));
    QMEntry* b = entryOn(QDate(2024, 3, 3), QStringLiteral("B"));
    selection->selectEntries({ a, b });
    settle();
    // Built while two entries are selected, and kept while the selection changes below.
    std::unique_ptr<QMenu> menu(header->buildShareMenu());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles,
        (QStringList { QStringLiteral("2 Entries"), QStringLiteral("-"), QStringLiteral("Export"),
            QStringLiteral("Open In…"), QStringLiteral("-"), QStringLiteral("Print") }));
    EXPECT_FALSE(menu->actions().first()->isEnabled()) << "the count line cannot be chosen";
    QList<QMEntry*> printed;
    // Set after the menu was built, so the Print action has to look up the callback when it is
    // triggered.
    header->printEntries = [&printed](const QList<QMEntry*>& entries) { printed = entries; };
    selection->selectEntries({ b });
    settle();
    menu->actions().last()->trigger();
    EXPECT_EQ(printed, QList<QMEntry*> { b }) << "print takes the entries selected when it is chosen";
}

TEST_F(QMXEntryHeaderViewControllerTest, close_selects_nothing_and_copies_go_to_the_journal)
{
    QMEntry* a = entryOn(QDate(2024, 3, 2), QStringLiteral("Copied text"));
    selection->selectEntries({ a });
    settle();
    header->copyToJournal(home);
    // There is no settle() before this check: copyToJournal must have saved by the time it
    // returns.
    EXPECT_FALSE(context().hasChanges()) << "the copies are saved";
    int inHome = 0;
    for (QMEntry* entry : home->entries())
        inHome += entry->markdownText() == QStringLiteral("Copied text") ? 1 : 0;
    EXPECT_EQ(inHome, 1);
    // A move would also leave one match in the home journal, so the count alone can't tell it from
    // a copy.
    EXPECT_EQ(a->journal(), work) << "the original stays";

    QTest::mouseClick(header->closeButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(selection->selected().isEmpty());
}

} // namespace
