// The sidebar's cells: a journal row's name, icon, swatch, colours, hover and context menu outline,
// and the sync row's settings offer.
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"
#include "Quillmark/Sidebar/QMXSyncStatusCell.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"

#include "QMXKit/Controls/QMXColorViews.h"

#include "platform/ui/Contrast.h"
#include "platform/ui/testing/DesktopLook.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads the palette's current colour group, which Qt sets from the widget's state, so a label
// inside a disabled cell gives its Disabled colour without the caller naming the group.
QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Samples in device pixels: a 12 by 12 image is read at (6, 6), a 24 by 24 one at (12, 12). The
// middle is clear of smoothed edges, so an exact colour can be expected.
QColor centreColour(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The menu provider is static and so outlives a test, while the one set below captures locals by
// reference. Clearing it in a destructor also covers the early return of a failed ASSERT.
struct ProviderGuard {
    ~ProviderGuard() { QMXSideMenuJournalCellView::setJournalMenuProvider({}); }
};

} // namespace

TEST(QMXSideMenuJournalCellView, name_icon_and_swatch_follow_the_journal)
{
    QMTestStore store;
    QMJournal* byEdit = entryqueries::makeJournal(store.mainContext(), QStringLiteral("Edited"));
    byEdit->setSortModeValue(JournalSortMode::editDate);
    byEdit->setColor(RGBHex(0x2A8BF2));
    QMJournal* byDate = entryqueries::makeJournal(store.mainContext(), QStringLiteral("Dated"));
    QMJournal* nameless = entryqueries::makeJournal(store.mainContext(), QString());
    struct Case {
        const char* name;
        QMJournal* journal;
        QString shownName;
        bool icon;
    };
    const QList<Case> cases {
        { "sorted by edit date", byEdit, QStringLiteral("Edited"), true },
        { "sorted by entry date", byDate, QStringLiteral("Dated"), false },
        { "no name", nameless, QStringLiteral("All Entries"), false },
        { "no journal (All Entries)", nullptr, QStringLiteral("All Entries"), false },
    };
    // One cell serves all the cases in turn, so the second also checks that the icon shown for the
    // first is hidden again.
    QMXSideMenuJournalCellView cell;
    cell.resize(200, 28);
    for (const Case& c : cases) {
        cell.setJournal(c.journal);
        EXPECT_EQ(cell.journalNameTextField()->text(), c.shownName) << c.name;
        // The cell is never shown here, so isVisible() would be false for every child; isHidden()
        // follows an explicit setVisible() even then.
        EXPECT_EQ(!cell.journalIconImage()->isHidden(), c.icon) << c.name;
        EXPECT_EQ(cell.imageType() == QMJournalCellImageType::sortByEditDate, c.icon) << c.name;
    }
    EXPECT_EQ(centreColour(QMXSideMenuJournalCellView::journalIconImage(byEdit)), RGBHex(0x2A8BF2));
    EXPECT_EQ(centreColour(QMXSideMenuJournalCellView::journalIconImage(nullptr)), RGBHex(0x363636));
    // Cleared explicitly, so the check does not depend on a colour makeJournal may have given. A
    // journal without a colour must get the same grey as no journal.
    byDate->setColorHex(std::nullopt);
    EXPECT_EQ(centreColour(QMXSideMenuJournalCellView::journalIconImage(byDate)), RGBHex(0x363636)) << "no colour";
    EXPECT_EQ(QMXSideMenuJournalCellView::journalIconImage(nullptr).deviceIndependentSize(), QSizeF(12, 12));
}

// The colour chip and the sort mark stand beside the name, so at a large
// desktop font they grow with it and are drawn whole at their labels' size.
TEST(QMXSideMenuJournalCellView, at_a_large_font_the_chip_and_the_sort_mark_grow_with_the_name)
{
    // Declared before the cell, so the cell is built, laid out and destroyed within this look.
    const platform::uitest::DesktopLookScope largeFont(platform::uitest::otherLooks[2]);
    QMTestStore store;
    QMJournal* byEdit = entryqueries::makeJournal(store.mainContext(), QStringLiteral("Edited"));
    byEdit->setSortModeValue(JournalSortMode::editDate);
    QMXSideMenuJournalCellView cell;
    cell.setJournal(byEdit);
    cell.show();
    for (const QLabel* mark : { cell.journalColorImage(), cell.journalIconImage() }) {
        EXPECT_GT(mark->width(), 12);
        // Compared in logical units and rounded to whole ones: a pixmap 27 pixels wide at a ratio
        // of 1.5 counts as 18.
        EXPECT_EQ(mark->pixmap().deviceIndependentSize().toSize(), mark->size());
    }
}

TEST(QMXSideMenuJournalCellView, colours_by_state)
{
    QMXSideMenuJournalCellView cell;
    cell.resize(200, 28);
    cell.setEntryCount(1234);
    cell.refreshDisplay();
    // Formatted through the default locale, as grouping differs: 1234 is "1,234" in US English and
    // "1234" in the C locale.
    EXPECT_EQ(cell.entryCountTextField()->text(), QLocale().toString(1234));
    const QPalette palette = QApplication::palette();
    // The dimmer placeholder colour, made to read on the sidebar where the
    // palette's own (the toolkit's half-transparent black) does not.
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    // Contrast is a matter of opaque colours, so a translucent text colour is first blended onto
    // the window colour.
    const QColor count = platform::shownOn(textColour(cell.entryCountTextField()), window);
    EXPECT_GE(platform::contrastRatio(count, window), 5.0) << count.name().toStdString();
    EXPECT_LT(platform::contrastRatio(count, window), 21.0) << "still dimmer than black";

    // No refreshDisplay() follows, so changing the style has to recolour the labels by itself.
    cell.setBackgroundStyle(QMXSideMenuJournalCellView::BackgroundStyle::emphasized);
    EXPECT_EQ(textColour(cell.entryCountTextField()), QColor(Qt::white)) << "selected in a focused table";
    EXPECT_FALSE(cell.hoverPlainColorView()->color().has_value());

    cell.setBackgroundStyle(QMXSideMenuJournalCellView::BackgroundStyle::normal);
    // Disabling the cell disables its child labels too, which moves their palettes to the Disabled
    // group that textColour() then reads.
    cell.setEnabled(false);
    cell.refreshDisplay();
    EXPECT_EQ(textColour(cell.journalNameTextField()), palette.color(QPalette::Disabled, QPalette::WindowText));
    EXPECT_EQ(textColour(cell.entryCountTextField()), palette.color(QPalette::Disabled, QPalette::WindowText));
}

TEST(QMXSideMenuJournalCellView, the_hover_background_lights_only_unselected_rows)
{
    QMXSideMenuJournalCellView cell;
    cell.resize(200, 28);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    // The enter event is sent by hand, so the result does not hang on where the real pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), cell.mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(&cell, &enter);
    EXPECT_EQ(cell.hoverPlainColorView()->color(), qm_colorNamed(QStringLiteral("SideMenuHoverColor")));
    // No leave event has come yet: selecting the row must drop the hover colour even with the
    // pointer still inside.
    cell.setBackgroundStyle(QMXSideMenuJournalCellView::BackgroundStyle::emphasized);
    EXPECT_FALSE(cell.hoverPlainColorView()->color().has_value());
    cell.setBackgroundStyle(QMXSideMenuJournalCellView::BackgroundStyle::normal);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&cell, &leave);
    EXPECT_FALSE(cell.hoverPlainColorView()->color().has_value());
}

TEST(QMXSideMenuJournalCellView, the_context_menu_is_the_journals_and_outlines_the_row_while_open)
{
    ProviderGuard guard;
    QMTestStore store;
    QMJournal* a = entryqueries::makeJournal(store.mainContext(), QStringLiteral("A"));
    QMJournal* b = entryqueries::makeJournal(store.mainContext(), QStringLiteral("B"));
    // Distinct sort orders fix the sequence A, B that the All Entries menu is checked against
    // below.
    a->setSortOrderValue(0);
    b->setSortOrderValue(1);
    QList<QList<QMJournal*>> asked;
    // Becomes null if the menu is deleted on closing, so the later tests of it never touch a dead
    // object.
    QPointer<QMenu> shown;
    QMXSideMenuJournalCellView::setJournalMenuProvider([&](const QList<QMJournal*>& journals, QWidget* parent) {
        asked.append(journals);
        shown = new QMenu(parent);
        shown->addAction(QStringLiteral("Journal Settings…"));
        return shown.data();
    });
    QMXSideMenuJournalCellView cell;
    cell.resize(200, 28);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    cell.setJournal(a);
    // The click must return with the menu still open, since the outline is checked before the menu
    // is closed; a menu run in a blocking loop would stall the test here.
    QTest::mouseClick(&cell, Qt::RightButton, {}, QPoint(20, 14));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QList<QMJournal*> { a });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(cell.drawOutline()) << "while the menu is open";
    shown->close();
    // Lets work queued by the closing run before the outline is checked.
    QApplication::processEvents();
    EXPECT_FALSE(cell.drawOutline());

    // All Entries: the menu of every visible journal of the window's context.
    cell.setJournal(nullptr);
    cell.setContext(&store.mainContext());
    cell.showJournalMenu();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], (QList<QMJournal*> { a, b }));
    if (shown)
        shown->close();
    // Without a context All Entries has no menu.
    cell.setContext(nullptr);
    // The provider must not even be asked, so the count stays at 2.
    cell.showJournalMenu();
    EXPECT_EQ(asked.size(), 2);
}

TEST(QMXSyncStatusCell, offers_the_sync_settings)
{
    QMXSyncStatusCell cell;
    int opened = 0;
    cell.presentSyncSettingsHandler = [&] { ++opened; };
    // The menu is the cell's child, but only the pop-up path makes it delete itself. Declared
    // after the cell, this pointer deletes it first, which also takes it off the cell's child
    // list, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(cell.makeSyncStatusMenu());
    EXPECT_EQ(menu->title(), QStringLiteral("SyncStatusMenu"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Sync Settings"));
    // The handler is looked up when the action fires, not when the menu is made.
    menu->actions().first()->trigger();
    EXPECT_EQ(opened, 1);
    ASSERT_NE(cell.textField(), nullptr);
    ASSERT_NE(cell.imageView(), nullptr);
}
