// The rounded tags view: which chips show and in what order, chip reuse and
// the falling priorities, where wrapped rows start, colours only recomputed
// on a real change, clicks to the delegate and the popup menu, and the view
// model following an entry. The popup menu's command items.

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Pickers/QMXRoundedTagsPopupMenu.h"
#include "QMXKit/Pickers/QMXRoundedTagsView.h"
#include "QMXKit/Pickers/QMXRoundedTagsViewModel.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Checks how the tags view picks, orders, wraps and limits its chips, and how its view model and
// popup menu feed it and act on it. Setters record what to show, and layoutNow() brings the chips
// up to date at once, so the tests call it before they read chips, rows or sizes. Most results are
// read through orderedViews(), which this helper turns into short names. Tests of the model and of
// the tag lookup use a store; others set names directly. Clicks end at the delegate's callback or
// at the popup menu.
QStringList titles(const QList<QWidget*>& views)
{
    QStringList result;
    for (QWidget* view : views) {
        // Journal, published, tag and overflow chips are all of this type, so their title is what
        // tells them apart. The editor button and the dot get fixed marks, and "?" makes an
        // unexpected widget fail the comparison.
        if (auto* chip = qobject_cast<QMXFlatButton*>(view))
            result.append(chip->title());
        else if (qobject_cast<QMXMultiStateButton*>(view))
            result.append(QStringLiteral("[+]"));
        else if (qobject_cast<QLabel*>(view))
            result.append(QStringLiteral("·"));
        else
            result.append(QStringLiteral("?"));
    }
    return result;
}

// The view takes its tags as a set, which has no order and no duplicates. Any order seen in a test
// is therefore made by the view.
QSet<QString> set(const QStringList& names)
{
    return QSet<QString>(names.begin(), names.end());
}

TEST(QMXRoundedTagsView, an_empty_view_has_no_chips_and_no_width)
{
    QMXRoundedTagsView view;
    view.layoutNow();
    EXPECT_TRUE(view.orderedViews().isEmpty());
    EXPECT_EQ(view.preferredWidth(), 0);
    // No chips means 0 rows, not one empty row, so the height asked for is 0 as well.
    EXPECT_EQ(view.currentNumberOfRows(), 0u);
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
}

TEST(QMXRoundedTagsView, front_chips_and_tags_show_in_their_order)
{
    struct Case {
        const char* name;
        bool displayJournal;
        QString journal;
        bool published;
        bool editor;
        QStringList tags;
        QStringList expected;
    };
    // The front runs journal, published, dot, editor, and the tags follow. The dot separates the
    // editor from a chip before it, so it needs the editor and at least one of journal or
    // published. With the editor alone there is nothing to separate.
    const Case cases[] = {
        { "tags sorted as the language sorts", false, "Walks", false, false, { "b", "A", "c" }, { "A", "b", "c" } },
        { "journal chip first", true, "Walks", false, false, { "x" }, { "Walks", "x" } },
        { "no journal chip for an empty name", true, "", false, false, { "x" }, { "x" } },
        { "no journal chip unless asked", false, "Walks", false, false, { "x" }, { "x" } },
        { "published after the journal", true, "Walks", true, false, {}, { "Walks", "Published" } },
        { "dot between journal and editor", true, "Walks", false, true, { "x" }, { "Walks", "·", "[+]", "x" } },
        { "dot after published", false, "", true, true, {}, { "Published", "·", "[+]" } },
        { "editor alone without a dot", false, "", false, true, { "x" }, { "[+]", "x" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new view for each case, so no chip or dot made for an earlier one can be left over.
        QMXRoundedTagsView view;
        view.setDisplayJournal(test.displayJournal);
        view.setJournalName(test.journal);
        if (test.published)
            view.setPublishURL(QUrl(QStringLiteral("https://example.org/p/1")));
        view.setTagEditorEnabled(test.editor);
        view.setTagNames(set(test.tags));
        view.layoutNow();
        EXPECT_EQ(titles(view.orderedViews()), test.expected);
        QLabel* dot = view.tagEditorDotView();
        // The dot may exist and be hidden, as it can be when the editor stands alone, so its
        // visibility is compared and not just the pointer.
        EXPECT_EQ(dot && !dot->isHidden(), test.expected.contains(QStringLiteral("·")));
        if (!test.editor) {
            // Without the editor the dot is not even created.
            EXPECT_EQ(dot, nullptr);
        }
        for (QWidget* shown : view.orderedViews())
            EXPECT_FALSE(shown->isHidden());
    }
}

TEST(QMXRoundedTagsView, chips_are_reused_and_the_end_priority_follows_the_count)
{
    QMXRoundedTagsView view;
    view.setTagNames(set({ "a", "b", "c" }));
    view.layoutNow();
    const float start = view.endOfTagListPriority();
    // Each chip takes the priority one lower, and the end of the list comes after the last. Three
    // chips give 497, one gives 499 and three again give 497, so the value depends on the present
    // count and does not drift as chips come and go.
    EXPECT_EQ(start, 497) << "three new chips";
    QMXFlatButton* first = view.tagViews().first();
    view.setTagNames(set({ "z" }));
    view.layoutNow();
    ASSERT_EQ(view.tagViews().size(), 1);
    // The same widget gets a new title instead of being replaced. A pointer to a chip therefore
    // does not stand for one tag: after new names are set, it may show another.
    EXPECT_EQ(view.tagViews().first(), first) << "the first chip is reused";
    EXPECT_EQ(view.tagViews().first()->title(), QStringLiteral("z"));
    EXPECT_EQ(view.endOfTagListPriority(), start + 2);
    view.setTagNames(set({ "z", "y", "x" }));
    view.layoutNow();
    EXPECT_EQ(titles(view.orderedViews()), (QStringList { "x", "y", "z" }));
    EXPECT_EQ(view.endOfTagListPriority(), start);
}

TEST(QMXRoundedTagsView, wrapped_rows_start_where_the_width_ends)
{
    QMXRoundedTagsView view;
    view.setWraps(true);
    view.setTagNames(set({ "alpha", "beta", "gamma", "a very long tag name that fills a row" }));
    view.layoutNow();
    const QList<QWidget*> ordered = view.orderedViews();
    ASSERT_EQ(ordered.size(), 4);
    double total = 0;
    // The width counts one spacing after each chip, the last included: four chips bring four
    // spacings.
    for (QWidget* chip : ordered)
        total += view.fittingWidth(chip) + view.spacing();
    EXPECT_DOUBLE_EQ(view.preferredWidth(), total);

    struct Case {
        const char* name;
        double width;
        QList<int> starts;
    };
    // The order is: "a very long…", "alpha", "beta", "gamma".
    const double wLong = view.fittingWidth(ordered.at(0));
    // A chip wider than the row still gets a row of its own, so a width of 1 gives four rows and
    // does not loop or drop chips. At wLong - 5 the long chip is too wide and alone on row 0, and
    // the three short ones share the next. At wLong + 1 it fits with 1 to spare, which is too
    // little for "alpha".
    const Case cases[] = {
        { "everything on one line", total, { 0 } },
        { "narrower than every chip: one chip a row", 1, { 0, 1, 2, 3 } },
        { "narrower than the long chip: it sits alone", wLong - 5, { 0, 1 } },
        { "the long chip alone, then the short ones together", wLong + 1, { 0, 1 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Row starts are given as widgets, so the indexes are turned into the same pointers before
        // comparing.
        QList<QWidget*> expected;
        for (int index : test.starts)
            expected.append(ordered.at(index));
        EXPECT_EQ(view.findFirstViewForEachRow(test.width), expected);
    }
}

TEST(QMXRoundedTagsView, wrapped_chips_are_placed_on_their_rows)
{
    QWidget host;
    auto* view = new QMXRoundedTagsView(&host);
    view->setWraps(true);
    view->setTagNames(set({ "one", "two", "three", "four", "five", "six" }));
    view->layoutNow();
    // Measured before the view is narrowed. It is the width of the six chips in one line, so half
    // of it cannot hold them all.
    const double oneLine = view->preferredWidth();
    // About half the line: two or more rows.
    view->resize(int(oneLine / 2), 200);
    // Lets any work waiting on the new size run before the layout is forced and read.
    QCoreApplication::processEvents();
    view->layoutNow();
    const QList<QWidget*> starts = view->firstViewForEachRow();
    ASSERT_GE(starts.size(), 2);
    EXPECT_EQ(view->currentNumberOfRows(), uint(starts.size()));
    EXPECT_EQ(starts.first(), view->orderedViews().first()) << "the first chip opens the first row";
    // Starts below zero because the first chip is itself a row start and moves the counter to 0
    // before its position is checked.
    int row = -1;
    int previousRight = 0;
    for (QWidget* chip : view->orderedViews()) {
        const QRect frame = chip->geometry();
        if (starts.contains(chip)) {
            ++row;
            EXPECT_EQ(frame.left(), 0) << "a row start sits at the leading edge";
        } else {
            EXPECT_EQ(frame.left(), previousRight + int(view->spacing())) << "follows its neighbour";
        }
        // Each row begins one row height and one spacing below the one before, so row 0 is at 0
        // and row 2 at twice their sum.
        EXPECT_EQ(frame.top(), int(row * (view->rowHeight() + view->spacing())));
        EXPECT_EQ(frame.height(), int(view->rowHeight()));
        EXPECT_LE(frame.right(), view->width()) << "nothing beyond the view's width";
        // QRect's right() is left + width - 1, so the edge is added up by hand here. Using right()
        // would put the next chip's expected place one pixel too far left.
        previousRight = frame.left() + frame.width();
    }
    // Spacing lies between rows and not after the last: three rows have three heights and two
    // gaps.
    EXPECT_EQ(
        view->sizeHint().height(), int(starts.size() * view->rowHeight() + (starts.size() - 1) * view->spacing()));
}

TEST(QMXRoundedTagsView, the_delegate_hears_of_height_changes_only_when_rows_change)
{
    QWidget host;
    auto* view = new QMXRoundedTagsView(&host);
    // The number of calls up to the first layout is not fixed by the test; it is noted below as a
    // base and later values are compared with it.
    int told = 0;
    QMXRoundedTagsViewDelegate delegate;
    delegate.roundedTagsViewChangedHeight = [&](QMXRoundedTagsView*) { ++told; };
    view->setDelegate(delegate);
    view->setWraps(true);
    view->setTagNames(set({ "one", "two", "three", "four" }));
    // Wide enough for the four short names in one row. The later width is that of the first chip
    // plus 1, so the second chip has to move down and the row starts change.
    view->resize(1000, 100);
    view->layoutNow();
    const int first = told;
    EXPECT_GE(first, 1);
    view->layoutNow();
    // The view compares the new row starts with the last ones before telling the delegate. A
    // delegate that lays out the view again in answer would otherwise be called without end.
    EXPECT_EQ(told, first) << "identical row starts tell nothing";
    view->resize(int(view->fittingWidth(view->orderedViews().first())) + 1, 100);
    QCoreApplication::processEvents();
    view->layoutNow();
    EXPECT_GT(told, first);
}

// `count` names of one shape, "tag0000" on.
QSet<QString> numberedTags(int count)
{
    QSet<QString> names;
    // Padding to four digits makes text order equal number order, so tag0002 comes before tag0010,
    // where tag10 would come before tag2. It holds up to 9999, and the checks by index below
    // depend on it.
    for (int i = 0; i < count; ++i)
        names.insert(QStringLiteral("tag%1").arg(i, 4, 10, QLatin1Char('0')));
    return names;
}

TEST(QMXRoundedTagsView, a_row_limit_shows_the_tags_that_fit_then_the_count_of_the_rest)
{
    struct Case {
        const char* name;
        int tags;
        uint rows;
        int width;
        bool journal;
    };
    // The cases cover no overflow at all, tags cut on one and on two rows, a front chip using up
    // room, and a width of 20 where no tag fits and the count stands alone.
    const Case cases[] = {
        { "a few tags that fit: no count", 3, 1, 600, false },
        { "one row of many", 60, 1, 300, false },
        { "a thousand tags, one row", 1000, 1, 400, false },
        { "a thousand tags, two rows", 1000, 2, 400, false },
        { "the journal chip takes room first", 1000, 1, 300, true },
        { "a row narrower than any chip: only the count", 50, 1, 20, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QWidget host;
        host.resize(2000, 400);
        auto* view = new QMXRoundedTagsView(&host);
        view->setWraps(true);
        view->setDisplayJournal(test.journal);
        // The name is set in each case, but its chip appears just where displayJournal is true.
        view->setJournalName(QStringLiteral("Field notes"));
        // The limit brings its own width, so the view can choose the chips before it has been
        // resized. The resize below uses the same width, so the choice and the final layout agree.
        view->setRowLimit(test.rows, test.width);
        view->setTagNames(numberedTags(test.tags));
        view->resize(test.width, 400);
        view->layoutNow();

        const int shown = int(view->tagViews().size());
        // Tags without a chip. This number, written in the locale's form, must be the one the
        // overflow chip shows.
        const int hidden = test.tags - shown;
        QMXFlatButton* overflow = view->overflowButton();
        if (hidden == 0) {
            // When each tag has a chip there is no count, not even "+0".
            EXPECT_EQ(overflow, nullptr);
        } else {
            ASSERT_NE(overflow, nullptr);
            EXPECT_EQ(overflow->title(), QStringLiteral("+") + QLocale().toString(hidden));
            EXPECT_EQ(view->orderedViews().last(), overflow) << "the count comes after the tags";
            EXPECT_FALSE(overflow->isEnabled()) << "the count is no tag to click";
        }
        // Chips only for what fits: never more than the rows can hold.
        EXPECT_LE(view->currentNumberOfRows(), test.rows);
        // An upper bound that leaves out the spacing, so the true number is often lower. With
        // chips 50 wide, two rows of 400 would give 16. When a chip is wider than the row the
        // division gives 0, so no tag may be shown.
        EXPECT_LE(shown, int(test.rows) * test.width / int(view->chipWidth(QStringLiteral("tag0000"))));
        // The tags shown are the first ones in order.
        for (int i = 0; i < shown; ++i)
            EXPECT_EQ(view->tagViews().at(i)->title(), QStringLiteral("tag%1").arg(i, 4, 10, QLatin1Char('0')));
        // Each laid-out chip lies within the width and the rows.
        const int rowsHeight = int(test.rows * view->rowHeight() + (test.rows - 1) * view->spacing());
        for (QWidget* chip : view->orderedViews()) {
            if (view->fittingWidth(chip) > test.width)
                continue; // a chip wider than the row sits alone on it
            EXPECT_LE(chip->geometry().right(), test.width) << "beyond the row";
            EXPECT_LE(chip->geometry().bottom(), rowsHeight) << "below the last row";
        }
        // One row: no further tag would have fit beside the count.
        if (test.rows == 1 && hidden > 0) {
            // Lays the row out again with one more tag and expects it to be too wide. A view that
            // gave up early would pass the checks above but fail this one.
            double used = 0;
            // Takes the chips before the tags: the ordered list less the shown tags and the one
            // count at its end.
            for (QWidget* front : view->orderedViews().mid(0, view->orderedViews().size() - shown - 1))
                used += view->fittingWidth(front) + view->spacing();
            // Runs to shown and not to shown - 1, so the sum includes the first tag that was left
            // out.
            for (int i = 0; i <= shown; ++i)
                used += view->chipWidth(QStringLiteral("tag%1").arg(i, 4, 10, QLatin1Char('0'))) + view->spacing();
            // With one more tag shown the count would be one lower, and its text may be narrower:
            // "+9" takes less room than "+10". The fit is judged with that text.
            const QString fewer = QStringLiteral("+") + QLocale().toString(hidden - 1);
            // If one tag was hidden, showing it would remove the count altogether. There is then
            // no count chip to add, and the spacing after the last tag is taken off again. With 5
            // hidden, the width of "+4" is added instead.
            const double withNext = used + (hidden > 1 ? view->chipWidth(fewer) : -double(view->spacing()));
            EXPECT_GT(withNext, test.width) << "a tag that fits was left out";
        }
    }
}

TEST(QMXRoundedTagsView, without_a_row_limit_every_tag_has_its_chip)
{
    QWidget host;
    auto* view = new QMXRoundedTagsView(&host);
    view->setWraps(true);
    view->setTagNames(numberedTags(40));
    // Too narrow for 40 chips in a row, so they wrap; without a limit that alone must not hide a
    // tag.
    view->resize(200, 400);
    view->layoutNow();
    EXPECT_EQ(view->tagViews().size(), 40);
    EXPECT_EQ(view->overflowButton(), nullptr);
    // Limiting and lifting the limit again chooses the chips anew.
    view->setRowLimit(1, 200);
    view->layoutNow();
    // The limit takes chips away that were already laid out, so it has to be applied to a filled
    // view as well as to a new one.
    EXPECT_LT(view->tagViews().size(), 40);
    EXPECT_NE(view->overflowButton(), nullptr);
    // Zero rows means no limit, not no rows. The tags hidden before must get their chips back and
    // the count chip must go.
    view->setRowLimit(0, 0);
    view->layoutNow();
    EXPECT_EQ(view->tagViews().size(), 40);
    EXPECT_EQ(view->overflowButton(), nullptr);
}

TEST(QMXRoundedTagsView, colours_are_blended_once_and_recomputed_only_on_a_change)
{
    QMXRoundedTagsView view;
    view.setTagBackgroundColor(QColor(200, 100, 0));
    const QColor blended = view.blendedTagBackgroundColor();
    // At the starting fraction the colour keeps 0.9 of each part: 200 of 255 becomes about 0.706
    // and 100 of 255 about 0.353. The tolerance allows for rounding to whole colour steps.
    EXPECT_NEAR(blended.redF(), 0.9 * 200 / 255.0, 0.01);
    EXPECT_NEAR(blended.greenF(), 0.9 * 100 / 255.0, 0.01);
    // Style 1 keeps 0.8, so red falls to about 0.627. It is worked out from the colour that was
    // set and not from the blended one, which would give about 0.565.
    view.setBackgroundStyle(1);
    EXPECT_NEAR(view.blendedTagBackgroundColor().redF(), 0.8 * 200 / 255.0, 0.01) << "emphasised rows blend more";
    view.setBlendingFraction(0.005);
    // Compared exactly, without a tolerance: below some small fraction the blending is skipped and
    // the colour returned as it was set.
    EXPECT_EQ(view.blendedTagBackgroundColor(), QColor(200, 100, 0)) << "a tiny fraction leaves the colour";
    // An invalid colour stands for "none given" and brings back the default blue.
    view.setTagBackgroundColor(QColor());
    EXPECT_EQ(view.tagBackgroundColor(), QMXDefaultBlueColor());
    view.setTagNames(set({ "a" }));
    view.layoutNow();
    // The chip carries the plain default blue because the fraction is still 0.005 from above. With
    // the starting fraction it would be a blended tone.
    EXPECT_EQ(view.tagViews().first()->backgroundColor(), QMXDefaultBlueColor());
}

TEST(QMXRoundedTagsView, tag_chips_are_enabled_only_with_someone_to_hear_a_click)
{
    QWidget host;
    host.resize(400, 40);
    auto* view = new QMXRoundedTagsView(&host);
    view->setTagNames(set({ "river" }));
    view->layoutNow();
    ASSERT_EQ(view->tagViews().size(), 1);
    // With neither a click callback nor a popup menu, a click would do nothing, so the chip is
    // disabled.
    EXPECT_FALSE(view->tagViews().first()->isEnabled());

    QStringList clicked;
    QMXRoundedTagsViewDelegate delegate;
    delegate.roundedTagsViewTagClicked
        = [&](QMXRoundedTagsView*, QMXFlatButton* chip) { clicked.append(chip->title()); };
    view->setDelegate(delegate);
    // No layout runs in between, so setting the delegate has to update the chips that are already
    // there.
    EXPECT_TRUE(view->tagViews().first()->isEnabled());
    // The click below goes through real mouse handling, so the chip is shown and laid out first to
    // have a proper rectangle.
    host.show();
    QCoreApplication::processEvents();
    view->layoutNow();
    QMXFlatButton* chip = view->tagViews().first();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(clicked, QStringList { "river" });

    view->setDelegate({});
    // An empty delegate counts as no delegate: what matters is whether the callback is set.
    EXPECT_FALSE(chip->isEnabled());
    QMXRoundedTagsPopupMenu menu;
    view->setTagsPopupMenu(&menu);
    EXPECT_TRUE(chip->isEnabled());
    // Queued before the click, because a popup may run an event loop of its own and keep the click
    // from returning. The timer then closes the menu from inside that loop.
    QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    // The view writes the tag and itself into the menu when it opens it. Both are still there
    // after closing, so a command can use them.
    EXPECT_EQ(menu.selectedTagName, QStringLiteral("river"));
    EXPECT_EQ(menu.selectedTagView.data(), view);
}

TEST(QMXRoundedTagsView, the_published_chip_opens_the_address_and_leaves_with_it)
{
    QMXRoundedTagsView view;
    view.setPublishURL(QUrl(QStringLiteral("https://example.org/p/1")));
    view.layoutNow();
    ASSERT_NE(view.publishedButton(), nullptr);
    // No delegate is set here. Unlike a tag chip, this one has its own action and does not wait
    // for a listener.
    EXPECT_TRUE(view.publishedButton()->isEnabled());
    EXPECT_EQ(view.publishedButton()->action(), QStringLiteral("openPublishURL:"));
    EXPECT_EQ(view.publishedButton()->backgroundColor(), QMXDefaultBlueColor());
    // An empty address is the way to unpublish. The chip must leave the ordered list too, or it
    // would still take up room.
    view.setPublishURL(QUrl());
    view.layoutNow();
    EXPECT_FALSE(view.isPublishedVisible());
    EXPECT_TRUE(view.orderedViews().isEmpty());
}

TEST(QMXRoundedTagsViewModel, follows_its_entry_until_it_manages_the_tags_itself)
{
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Walks"));
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    entry->addTagsWithTagNames({ QStringLiteral("river") });
    // The entry is saved with its first tag before the model is made, so "river" is read at the
    // start and "hill" later arrives as a change.
    QMTestStore::save(context);

    // Declared before the view, so it is destroyed after it, and the view never holds a model that
    // is already gone.
    QMXRoundedTagsViewModel model(entry);
    QMXRoundedTagsView view;
    view.setDisplayJournal(true);
    view.setViewModel(&model);
    view.layoutNow();
    EXPECT_EQ(titles(view.orderedViews()), (QStringList { "Walks", "river" }));

    entry->addTagsWithTagNames({ QStringLiteral("hill") });
    // A new tag reaches the chips in steps: the context announces its changes, the event loop
    // delivers whatever was scheduled, and the layout then builds the chips. The test runs all
    // three before looking.
    context.processPendingChanges();
    QCoreApplication::processEvents();
    view.layoutNow();
    EXPECT_EQ(titles(view.orderedViews()), (QStringList { "Walks", "hill", "river" }));

    // Unbinding comes before the model's own names are set, so no later change of the entry can
    // overwrite them. "sea" is added below to show this, and the journal's name remains in place.
    model.unbindAndManuallyManageTags();
    model.setTagNames({ QStringLiteral("mine") });
    entry->addTagsWithTagNames({ QStringLiteral("sea") });
    context.processPendingChanges();
    QCoreApplication::processEvents();
    view.layoutNow();
    EXPECT_EQ(titles(view.orderedViews()), (QStringList { "Walks", "mine" }));
}

TEST(QMXRoundedTagsPopupMenu, commands_come_first_and_only_with_their_handlers)
{
    QMXRoundedTagsPopupMenu menu;
    // An item added from outside, which update() must keep while it puts in and takes out its own
    // commands.
    menu.addAction(QStringLiteral("Own"));
    menu.update();
    EXPECT_EQ(menu.actions().size(), 1) << "no handlers, only the menu's own items";
    QStringList ran;
    menu.addTagToFilterHandler
        = [&](QMXRoundedTagsPopupMenu* m) { ran.append(QStringLiteral("filter:") + m->selectedTagName); };
    menu.update();
    ASSERT_EQ(menu.actions().size(), 2);
    // Commands go in front of the menu's own items, although "Own" was there first.
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Add Tag To Filter"));
    menu.deleteTagHandler
        = [&](QMXRoundedTagsPopupMenu* m) { ran.append(QStringLiteral("remove:") + m->selectedTagName); };
    menu.update();
    // The second call would double the commands if update() did not first take out those it had
    // added before.
    menu.update();
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->text());
    // The order is fixed by the menu and not by when a handler was set: the filter handler came
    // first, yet "Remove Tag" leads.
    EXPECT_EQ(texts, (QStringList { "Remove Tag", "Add Tag To Filter", "Own" })) << "no duplicates after two updates";
    // Set after the items were made. The handlers read the name when they run, so the menu need
    // not be updated for each clicked tag.
    menu.selectedTagName = QStringLiteral("river");
    menu.actions().at(0)->trigger();
    menu.actions().at(1)->trigger();
    EXPECT_EQ(ran, (QStringList { "remove:river", "filter:river" }));
    menu.deleteTagHandler = nullptr;
    // Clearing the handler changes nothing by itself; update() then removes the item and its
    // pointer, which leaves the filter command and "Own".
    menu.update();
    EXPECT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.deleteTagMenuItem(), nullptr);
}

TEST(QMXRoundedTagsPopupMenu, selected_tag_is_looked_up_by_name_in_the_context)
{
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    QMTag* tag = QMTag::createTagWithName(QStringLiteral("river"), context);
    QMTestStore::save(context);
    QMXRoundedTagsPopupMenu menu;
    menu.selectedTagName = QStringLiteral("river");
    // The lookup goes by name but must return the very object that was created, not an equal one.
    EXPECT_EQ(menu.selectedTagInContext(&context), tag);
    // A null context is accepted and gives null, so a caller without a context needs no check of
    // its own.
    EXPECT_EQ(menu.selectedTagInContext(nullptr), nullptr);
    menu.selectedTagName.clear();
    EXPECT_EQ(menu.selectedTagInContext(&context), nullptr) << "an empty name finds nothing";
}

} // namespace
