// The several-entries pane of a journal window: cards of the selected
// entries in list order over every journal, years under headers for an
// on-this-day selection, a card click opening the entry's own window, no
// work while hidden, and a metadata line with room for a large font.

#include "JournalWindowTestSupport.h"

#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/MultipleEntries/QMXAttributedLabel.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeaderViews.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewController.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"

#include "core/entities/Places/QMWallClockDate.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"

#include <QLabel>
#include <QTest>

using namespace journalwindowtest;

namespace {

class QMXMultipleEntryViewControllerTest : public JournalWindowFixture {
protected:
    // Each call makes a new root and points the pane member at the new root's pane, so
    // cardEntries() reads the pane of the latest call. The handler only records entries, which
    // lets a click be checked without an entry window being opened.
    QMXMultipleEntryViewController& shownPane()
    {
        JournalWindowRootViewController& controller = makeRoot({ work });
        controller.view()->resize(1100, 700);
        controller.view()->show();
        settle();
        pane = controller.detailController()->multipleEntryViewController();
        pane->setOpenEntryWindowHandler([this](QMEntry* entry) { opened.append(entry); });
        return *pane;
    }
    QList<QMEntry*> cardEntries()
    {
        QList<QMEntry*> shown;
        // Cards are placed by the layout, so it has to be up to date before they are asked for by
        // index path.
        pane->collectionView()->layoutIfNeeded();
        for (qint64 item = 0; item < pane->numberOfItemsInSection(pane->collectionView(), 0); ++item) {
            auto* card = dynamic_cast<QMXMultipleEntryViewItem*>(
                pane->collectionView()->itemAtIndexPath(QMIndexPath::indexPathWithSection(0, item)));
            // A missing card adds a null instead of being skipped, so the list keeps its length
            // and a failed comparison shows the position. Only section 0 is read, which is enough
            // for selections without headers.
            shown.append(card ? card->representedObject().value<QMEntry*>() : nullptr);
        }
        return shown;
    }

    QMXMultipleEntryViewController* pane = nullptr;
    QList<QMEntry*> opened;
};

TEST_F(QMXMultipleEntryViewControllerTest, several_selected_entries_become_cards_in_list_order)
{
    QMXMultipleEntryViewController& multiple = shownPane();
    // Chosen out of list order, and with an entry from a journal the window does not show, so
    // neither the selecting order nor the window's filter could produce the expected result.
    selection().selectEntries({ workEntries.at(0), homeEntry, workEntries.at(2) });
    settle();
    EXPECT_EQ(root->detailController()->displayMode(), QMXDetailAreaMultipleEntries);
    ASSERT_EQ(multiple.sections().size(), 1);
    const QList<QMEntry*> newestFirst = { workEntries.at(2), workEntries.at(0), homeEntry };
    EXPECT_EQ(multiple.sections().front().entries, newestFirst)
        << "the private list spans every journal, so the Home entry is ordered too";
    EXPECT_FALSE(multiple.useHeaders());
    EXPECT_FALSE(multiple.layout()->useHeaders());
    EXPECT_EQ(cardEntries(), newestFirst);
    // The count is 1 although the cards come from two journals: it follows the window's journals,
    // here Work alone.
    EXPECT_EQ(multiple.selectedJournalsCount(), 1);

    // Item 1 is the middle card, which stands for the first work entry in the expected order.
    auto* card = multiple.collectionView()->itemAtIndexPath(QMIndexPath::indexPathWithSection(0, 1));
    ASSERT_TRUE(card);
    QTest::mouseClick(card->view(), Qt::LeftButton, {}, card->view()->rect().center());
    settle();
    EXPECT_EQ(opened, QList<QMEntry*> { workEntries.at(0) });
    EXPECT_TRUE(multiple.collectionView()->selectionIndexPaths().isEmpty()) << "cards never stay selected";
}

TEST_F(QMXMultipleEntryViewControllerTest, on_this_day_cards_sit_under_sticky_year_headers)
{
    QMXMultipleEntryViewController& multiple = shownPane();
    // Same month and day as the date used below, but in 2021, so the selection spans two years.
    QMEntry* older
        = makeEntry(work, QDateTime(QDate(2021, 3, 2), QTime(9, 0), QTimeZone::utc()), QStringLiteral("Old"));
    QMTestStore::save(context());
    const QMWallClockDate day(day2024(3, 2), QTimeZone::utc());
    selection().selectEntriesForOnThisDay({ workEntries.at(1), older }, day);
    // Called directly, so the sections are built from this selection without relying on the detail
    // column to do it. The next test goes through the window instead.
    multiple.updateSections(&selection());
    settle();
    ASSERT_EQ(multiple.sections().size(), 2);
    EXPECT_TRUE(multiple.useHeaders());
    EXPECT_TRUE(multiple.layout()->useHeaders());
    EXPECT_TRUE(multiple.layout()->useStickySectionHeaders());
    // The header as the collection view asks for it.
    auto* header = dynamic_cast<QMXMultipleEntryHeaderView*>(multiple.viewForSupplementaryElement(
        multiple.collectionView(), QMFlowingColumnsLayout::sectionHeader(), QMIndexPath::indexPathWithSection(0, 0)));
    ASSERT_TRUE(header);
    // The fallback "?" makes a section without a title fail the comparison unless the header
    // really reads so.
    EXPECT_EQ(header->label()->text(), multiple.sections().front().title.value_or(QStringLiteral("?")));
    EXPECT_FALSE(header->label()->text().isEmpty());

    // The same pane goes back to an ordinary selection, so the header settings have to be switched
    // off again and not merely left unset.
    selection().selectEntries({ workEntries.at(0), workEntries.at(1) });
    multiple.updateSections(&selection());
    settle();
    EXPECT_FALSE(multiple.layout()->useStickySectionHeaders()) << "an ordinary selection again";
    EXPECT_FALSE(multiple.layout()->useHeaders());
}

TEST_F(QMXMultipleEntryViewControllerTest, the_windows_on_this_day_entries_show_under_year_headers_on_screen)
{
    QMXMultipleEntryViewController& multiple = shownPane();
    QMEntry* older
        = makeEntry(work, QDateTime(QDate(2021, 3, 2), QTime(9, 0), QTimeZone::utc()), QStringLiteral("Old"));
    QMTestStore::save(context());
    // What the calendar's and the day page's "On This Day" hand the window.
    selection().selectEntriesForOnThisDay(
        { workEntries.at(1), older }, QMWallClockDate(day2024(3, 2), QTimeZone::utc()));
    settle();
    ASSERT_TRUE(multiple.view()->isVisible()) << "the detail column shows the cards, not the on-this-day pane";
    multiple.collectionView()->layoutIfNeeded();
    QStringList shownTitles;
    for (qint64 section = 0; section < 2; ++section) {
        // Asks for the header the collection view has in place, where the test above had the pane
        // make one. A header that is made but never placed would fail here.
        auto* header = dynamic_cast<QMXMultipleEntryHeaderView*>(multiple.collectionView()->supplementaryViewAt(
            QMFlowingColumnsLayout::sectionHeader(), QMIndexPath::indexPathWithSection(section, 0)));
        ASSERT_TRUE(header) << "no header for section " << section;
        EXPECT_TRUE(header->isVisible());
        EXPECT_GT(header->height(), 0);
        shownTitles.append(header->label()->text());
    }
    // The newest year first, each titled with how long ago it was.
    ASSERT_EQ(multiple.sections().size(), 2);
    // The titles tell how long ago a year was and so change with the current year; they are
    // compared with the sections instead of fixed text. Two missing titles would match as empty
    // strings, which is why emptiness and equality are ruled out below.
    EXPECT_EQ(shownTitles.at(0), multiple.sections().at(0).title.value_or(QString()));
    EXPECT_EQ(shownTitles.at(1), multiple.sections().at(1).title.value_or(QString()));
    EXPECT_FALSE(shownTitles.at(0).isEmpty());
    EXPECT_NE(shownTitles.at(0), shownTitles.at(1));
    EXPECT_EQ(multiple.sections().at(0).entries, QList<QMEntry*> { workEntries.at(1) });
    EXPECT_EQ(multiple.sections().at(1).entries, QList<QMEntry*> { older });
    // A window made in each look, as the desktop would make it.
    using namespace platform::uitest;
    for (const DesktopLook& look : { lightLook, otherLooks[0], otherLooks[2] }) {
        // The look has to be in force before shownPane() builds the views, since the picture is
        // meant to show a window created in it.
        const DesktopLookScope scope(look);
        QMXMultipleEntryViewController& inLook = shownPane();
        // A new root starts without this selection, so it is made again for each look.
        selection().selectEntriesForOnThisDay(
            { workEntries.at(1), older }, QMWallClockDate(day2024(3, 2), QTimeZone::utc()));
        settle();
        const Screenshot shot = saveScreenshot(renderedAt(inLook.view(), look.ratio), QStringLiteral("panes"),
            QStringLiteral("on-this-day-cards-by-year") + lookSuffix(look));
        EXPECT_TRUE(shot.ok()) << look.name << ": " << shot.problem.toStdString();
    }
}

TEST_F(QMXMultipleEntryViewControllerTest, at_a_large_font_a_cards_metadata_line_has_the_room_its_text_needs)
{
    // Set before the pane is made and held to the end of the test, so the cards are both built and
    // measured under the large font.
    const platform::uitest::DesktopLookScope largeFont(platform::uitest::otherLooks[2]);
    QMXMultipleEntryViewController& multiple = shownPane();
    selection().selectEntries({ workEntries.at(0), workEntries.at(1) });
    settle();
    multiple.collectionView()->layoutIfNeeded();
    for (qint64 item = 0; item < 2; ++item) {
        SCOPED_TRACE(item);
        auto* card = dynamic_cast<QMXMultipleEntryViewItem*>(
            multiple.collectionView()->itemAtIndexPath(QMIndexPath::indexPathWithSection(0, item)));
        ASSERT_NE(card, nullptr);
        QWidget* line = card->metadataLabel();
        ASSERT_FALSE(card->metadataLabel()->stringValue().isEmpty());
        // Measured against the label's own font, so the check holds for whatever size the look
        // sets and needs no fixed pixel height.
        EXPECT_GE(line->height(), QFontMetrics(line->font()).height()) << "the line's text is cut";
        EXPECT_LE(line->geometry().bottom(), card->view()->height()) << "the line runs off the card";
    }
}

TEST_F(QMXMultipleEntryViewControllerTest, a_hidden_pane_is_empty_and_shown_again_rebuilds)
{
    QMXMultipleEntryViewController& multiple = shownPane();
    selection().selectEntries({ workEntries.at(0), workEntries.at(1) });
    settle();
    ASSERT_EQ(multiple.sections().size(), 1);
    // A single entry moves the detail column to the entry display, which hides this pane.
    selection().selectEntry(workEntries.at(0));
    settle();
    EXPECT_EQ(root->detailController()->displayMode(), QMXDetailAreaEntry);
    EXPECT_TRUE(multiple.sections().isEmpty()) << "hidden: emptied";
    // A different pair from the first one: a pane that kept its old sections would show entries 1
    // and 0, while a rebuilt one shows 2 and 1.
    selection().selectEntries({ workEntries.at(1), workEntries.at(2) });
    settle();
    ASSERT_EQ(multiple.sections().size(), 1);
    EXPECT_EQ(multiple.sections().front().entries, (QList<QMEntry*> { workEntries.at(2), workEntries.at(1) }));
    // The sections could be right while the old cards stay on screen, so the cards are compared as
    // well.
    EXPECT_EQ(cardEntries(), (QList<QMEntry*> { workEntries.at(2), workEntries.at(1) }));
}

} // namespace
