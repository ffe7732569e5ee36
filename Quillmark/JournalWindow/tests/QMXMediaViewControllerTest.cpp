// The media pane following the window's filter: the kinds control per the
// window's kinds, the pane's own kind leaving the window alone, journals
// followed, the selection colour, navigation sent up the chain, scrolling,
// and a cell's menu from the mouse and the keyboard.

#include "Quillmark/Media/tests/MediaPaneFixture.h"

#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaCollectionViewCell.h"
#include "Quillmark/Media/QMXMediaContentView.h"
#include "Quillmark/Media/QMXMediaKindsControl.h"
#include "Quillmark/Media/QMXMediaViewController.h"
#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"
#include "QMXKit/Extensions/QMXResponderActions.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMMediaResultsController.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Stands for the journal window's root controller: records the reading
// commands the pane sends up the chain.
class RecordingRoot : public platform::ViewController {
public:
    // Both reading actions get the same kind of handler, so a test reads one list to learn which
    // action was sent, for which attachment and in what order. An entry is the action name, a
    // space and the attachment's identifier, as in "handleReadForAttachment: a1".
    RecordingRoot()
    {
        for (const QString& action : { QMXResponderActions::handleReadForAttachment,
                 QMXResponderActions::handleReadWithoutDismissalForAttachment }) {
            // The action is captured by value because the loop variable refers into a temporary
            // list that is gone once the constructor returns, while the handlers run later.
            registerAction(action, [this, action](const platform::ActionSender& sender) {
                // A sender that carries no attachment pointer, or carries a null one, is recorded
                // as "-" rather than dereferenced.
                const auto* attachment = sender.value<QMAttachment*>();
                calls.append(
                    action + QLatin1Char(' ') + (attachment && *attachment ? (*attachment)->identifier() : "-"));
            });
        }
    }
    QStringList calls;
};

// The tests below count on the grid the fixture starts with: d1, p3, a1, v1, p1, p2 at indices 0
// to 5. The attachment h1 shows up only once the Home journal is in the window's set.
class QMXMediaViewControllerTest : public MediaPaneFixture {
protected:
    void SetUp() override
    {
        MediaPaneFixture::SetUp();
        // The root is handed over as the pane's parent, which puts its recording handlers on the
        // chain above the pane.
        pane = QMXMediaViewController::controllerWithFilter(filter, &root);
        auto* layout = new QVBoxLayout(root.view());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pane->view());
        root.view()->resize(802, 640);
        root.view()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The pane goes first, while the root above it and what the base fixture set up still
        // exist.
        delete pane;
        MediaPaneFixture::TearDown();
    }
    QMXMediaKindsControl* control() const { return pane->mediaSegmentedControl(); }
    // These names come from the results controller behind the grid, not from its cells, so a test
    // that cares about the view has to ask the collection view as well.
    QStringList gridNames() const { return namesOf(*pane->mediaDataSource()->mediaController()); }
    // This is the window's criteria. The pane keeps its own in mediaCriteria(), and the tests
    // compare the two to see what crosses over.
    std::shared_ptr<QMFilteredEntriesCriteria> window() const { return filter->criteria(); }

    RecordingRoot root;
    QMXMediaViewController* pane = nullptr;
};

TEST_F(QMXMediaViewControllerTest, follows_the_windows_kinds)
{
    struct Step {
        const char* name;
        bool photo, video, audio, pdf;
        bool enabled;
        // Five segments as a rule; a sixth is there while more than one kind is set. By index, 0
        // is no kind, 1 photos, 2 videos, 4 PDFs and 5 the mixture.
        int segments;
        int selected;
        QStringList grid;
    };
    // Each row starts from the state the row before it left, so their order is part of the test.
    // Photos and PDFs together give d1 and p3 but not p1 or p2: two kinds narrow the grid instead
    // of adding up every photo and every PDF.
    const QList<Step> steps = {
        { "no kind", false, false, false, false, true, 5, 0, { "d1", "p3", "a1", "v1", "p1", "p2" } },
        { "videos", false, true, false, false, false, 5, 2, { "v1" } },
        { "photos and PDFs", true, false, false, true, false, 6, 5, { "d1", "p3" } },
        // Cleared again: enabled, the kinds last copied stay, PDF first.
        { "cleared", false, false, false, false, true, 5, 4, { "d1" } },
    };
    for (const Step& step : steps) {
        // The order of the setters decides the last row. Coming from photos and PDFs, clearing the
        // photo flag leaves PDF as the single kind, and clearing that one leaves none; the pane
        // then stays on PDF, which is segment 4 and the grid d1.
        window()->setHasPhoto(step.photo);
        window()->setHasVideo(step.video);
        window()->setHasAudio(step.audio);
        window()->setHasPDF(step.pdf);
        drainMainQueue();
        EXPECT_EQ(control()->isEnabled(), step.enabled) << step.name;
        EXPECT_EQ(control()->segmentCount(), step.segments) << step.name;
        EXPECT_EQ(control()->selectedSegment(), step.selected) << step.name;
        EXPECT_EQ(gridNames(), step.grid) << step.name;
        // The data source may be right while the view has not reloaded, so the view's own count is
        // checked too.
        EXPECT_EQ(pane->collectionView()->numberOfItems(), step.grid.size()) << step.name;
    }
    window()->setHasPhoto(true);
    window()->setHasPDF(true);
    // The main queue is not drained here: the control has its sixth segment as soon as the setters
    // return, whereas the grid's contents are read after a drain.
    EXPECT_EQ(control()->labelForSegment(5), QStringLiteral("Multiple"));
}

// A right click reaches the grid through the cell under it; the Menu key
// through the focused grid, for its selected cell. The menu is the entry's,
// with its counts, and the cell stands out until the menu closes.
TEST_F(QMXMediaViewControllerTest, a_cells_menu_opens_from_the_mouse_and_the_keyboard_and_the_cell_stands_out_meanwhile)
{
    drainMainQueue();
    QMXMediaCollectionView* grid = pane->collectionView();
    ASSERT_GE(grid->numberOfItems(), 2);
    const struct {
        const char* name;
        QContextMenuEvent::Reason reason;
        QSet<int> selected;
        // The index of the cell whose menu must open, or nothing where no menu may appear. With
        // cells 2 and 1 both selected the answer is 1: a set has no order, so the lowest index is
        // taken, not the first one named.
        std::optional<int> opens;
    } cases[] = {
        { "a right click on the second cell", QContextMenuEvent::Mouse, {}, 1 },
        { "the Menu key with the second cell selected", QContextMenuEvent::Keyboard, { 1 }, 1 },
        { "the Menu key with two cells selected", QContextMenuEvent::Keyboard, { 2, 1 }, 1 },
        { "the Menu key with nothing selected", QContextMenuEvent::Keyboard, {}, std::nullopt },
        { "a right click below every cell", QContextMenuEvent::Mouse, {}, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces what the previous case selected, so the mouse cases start with nothing
        // selected.
        grid->setSelectionIndexPaths(c.selected);
        QMXMediaCollectionViewCell* second = grid->itemAtIndex(1);
        ASSERT_NE(second, nullptr);
        QMXMediaContentView* content = second->mediaContentView();
        QWidget* receiver = grid;
        QPoint at = grid->rect().center();
        if (c.reason == QContextMenuEvent::Mouse) {
            // A click that should hit goes to the cell's content at its centre; one that should
            // miss goes to the viewport, 4 pixels in from its bottom left corner. The keyboard
            // cases keep the grid and its centre, a point that must not influence which cell is
            // chosen.
            receiver = c.opens ? static_cast<QWidget*>(content) : grid->viewport();
            at = c.opens ? content->rect().center() : QPoint(4, grid->viewport()->height() - 4);
        }
        QContextMenuEvent event(c.reason, at, receiver->mapToGlobal(at));
        // sendEvent delivers before it returns, so the menu can be looked for at once.
        QApplication::sendEvent(receiver, &event);
        ContextualEntryMenu* menu = nullptr;
        // A menu closed in an earlier case may still be a child of the grid, so only a visible one
        // counts.
        for (ContextualEntryMenu* made : grid->findChildren<ContextualEntryMenu*>()) {
            if (made->isVisible())
                menu = made;
        }
        // Leaves before the lines below, which dereference both the menu and the expected index.
        if (!c.opens) {
            EXPECT_EQ(menu, nullptr);
            continue;
        }
        ASSERT_NE(menu, nullptr) << "no menu opened";
        QMAttachment* attachment = pane->mediaDataSource()->attachmentForIndexPath(*c.opens);
        EXPECT_EQ(menu->entry(), attachment->entry());
        EXPECT_TRUE(menu->showCounts());
        EXPECT_TRUE(content->highlighted()) << "the cell stands out while its menu is open";
        EXPECT_GT(content->drawnBorderWidth(), 0);
        menu->close();
        // Checked straight after close(), with no events processed in between: the highlight has
        // to end with the menu itself.
        EXPECT_FALSE(content->highlighted()) << "and not once it closed";
    }
}

TEST_F(QMXMediaViewControllerTest, the_panes_kind_leaves_the_window_alone_and_journals_follow)
{
    // The pane's own choice goes into its own criteria. The grid narrows to photos, yet the
    // window's photo flag stays false.
    pane->didClickMediaSegmentedControl(QMXMediaViewController::photosSegment);
    drainMainQueue();
    EXPECT_EQ(gridNames(), (QStringList { "p3", "p1", "p2" }));
    EXPECT_FALSE(window()->hasPhoto());
    EXPECT_EQ(control()->selectedSegment(), 1);
    // Out of range: nothing changes.
    pane->didClickMediaSegmentedControl(7);
    EXPECT_TRUE(pane->mediaCriteria()->hasPhoto());

    // Only the journals change here. The photo choice made in the pane has to survive that, so the
    // grid is h1 and the pane's photo flag is still set.
    window()->setJournals(QSet<QMJournal*> { home });
    drainMainQueue();
    EXPECT_EQ(gridNames(), QStringList { "h1" });
    EXPECT_TRUE(pane->mediaCriteria()->hasPhoto());

    pane->didClickMediaSegmentedControl(QMXMediaViewController::allSegment);
    window()->setJournals(QSet<QMJournal*> { home, work });
    drainMainQueue();
    // The six attachments of the starting grid and h1 make seven.
    EXPECT_EQ(gridNames().size(), 7);
}

TEST_F(QMXMediaViewControllerTest, selection_colour_of_one_journal_else_the_default)
{
    work->setColor(QColor(0x80, 0x20, 0x10));
    save();
    // Going by way of Home makes the next line a real change of journals, whatever set the window
    // had before.
    window()->setJournals(QSet<QMJournal*> { home });
    window()->setJournals(QSet<QMJournal*> { work });
    drainMainQueue();
    // Compared through rgb() because QColor's own equality also looks at the colour model and at
    // 16-bit components, which can differ for the same visible colour.
    EXPECT_EQ(pane->mediaDataSource()->selectionColor().rgb(), QColor(0x80, 0x20, 0x10).rgb());
    // Work keeps its own colour here, so getting the default back shows that the number of
    // journals decides.
    window()->setJournals(QSet<QMJournal*> { home, work });
    drainMainQueue();
    EXPECT_EQ(pane->mediaDataSource()->selectionColor().rgb(), QColor(0x33, 0x9b, 0xcb).rgb());
}

TEST_F(QMXMediaViewControllerTest, a_selected_cell_is_drawn_in_the_selection_colour)
{
    work->setColor(QColor(0x80, 0x20, 0x10));
    save();
    // The border's middle line, a little way down the cell's left edge.
    const auto borderPixel = [&](int index) {
        // Without a cell the result is an invalid colour, whose rgb() is black. For the selected
        // cell that fails the comparison with either expected colour instead of crashing.
        QMXMediaCollectionViewCell* cell = pane->collectionView()->itemAtIndex(index);
        if (!cell)
            return QColor();
        const QImage picture = cell->mediaContentView()->grab().toImage();
        return picture.pixelColor(1, picture.height() / 2);
    };
    // The single journal comes last on purpose: the screenshots below are taken in the state this
    // loop leaves, with the cell drawn in the journal's colour.
    const struct {
        const char* label;
        QSet<QMJournal*> journals;
        QColor colour;
    } cases[] = {
        { "two journals: the default", { home, work }, QColor(0x33, 0x9b, 0xcb) },
        { "one journal: its colour", { work }, QColor(0x80, 0x20, 0x10) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        window()->setJournals(c.journals);
        drainMainQueue();
        // Selected after the drain, so that index 0 means the first cell of the grid for the new
        // journals.
        pane->collectionView()->selectItems({ 0 }, QMXMediaCollectionViewDelegate::SelectionTrigger::other);
        QCoreApplication::processEvents();
        EXPECT_EQ(borderPixel(0).rgb(), c.colour.rgb());
        // An unselected neighbour has no border.
        EXPECT_NE(borderPixel(1).rgb(), c.colour.rgb());
    }
    using namespace platform::uitest;
    for (const DesktopLook& look : { lightLook, otherLooks[0], otherLooks[2] }) {
        // A named object lives to the end of the pass, so the rendering below happens inside the
        // look.
        const DesktopLookScope scope(look);
        QCoreApplication::processEvents();
        const Screenshot shot = saveScreenshot(renderedAt(root.view(), look.ratio), QStringLiteral("media"),
            QStringLiteral("selected-photo-journal-colour") + lookSuffix(look));
        EXPECT_TRUE(shot.ok()) << look.name << ": " << shot.problem.toStdString();
    }
}

TEST_F(QMXMediaViewControllerTest, navigation_goes_up_the_chain)
{
    QMXMediaCollectionView* grid = pane->collectionView();
    // Nothing selected: Return sends nothing.
    pane->pressedEnter();
    EXPECT_TRUE(root.calls.isEmpty());

    grid->selectItems({ 1 }, QMXMediaCollectionViewDelegate::SelectionTrigger::other);
    pane->pressedEnter();
    grid->selectItems({ 2 }, QMXMediaCollectionViewDelegate::SelectionTrigger::mouseUp);
    // One call for each step: selecting p3 with the trigger "other" asks for reading without
    // dismissal, Return on it asks for plain reading, and a mouse-up selection of a1 asks for
    // plain reading directly.
    EXPECT_EQ(root.calls,
        (QStringList { "handleReadWithoutDismissalForAttachment: p3", "handleReadForAttachment: p3",
            "handleReadForAttachment: a1" }));
    EXPECT_FALSE(pane->ignoreSelectionChange());
    EXPECT_EQ(pane->initialFirstResponder(), grid);
}

TEST_F(QMXMediaViewControllerTest, the_grid_that_takes_the_keys_has_a_name_a_reader_tells)
{
    // Qt's accessibility cache owns the returned interface, so the test does not delete it.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(pane->collectionView());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Media"));
    // The name is of use only on the widget that takes the keyboard focus, so the two must be the
    // same object.
    EXPECT_EQ(pane->initialFirstResponder(), pane->collectionView());
}

TEST_F(QMXMediaViewControllerTest, scrolling_to_an_attachment_and_back_to_the_top)
{
    // Enough photos to scroll: 40 more in MAR05.
    for (int i = 0; i < 40; ++i)
        attach<QMPhoto>(QStringLiteral("MAR05"), 10 + i, QStringLiteral("m%1").arg(i));
    save();
    QMXMediaCollectionView* grid = pane->collectionView();
    // If everything fitted, there would be no scroll to observe and the checks below would mean
    // nothing.
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);
    // The 40 new photos join MAR05, ahead of p2, so p2 stays the last item. That is why the frame
    // below is looked up at numberOfItems() - 1.
    QMAttachment* last = attachments.value(QStringLiteral("p2"));
    pane->scrollToAttachment(last);
    EXPECT_TRUE(pane->isProgrammaticallyScrolling());
    // A second scroll while the first runs is ignored.
    pane->scrollToAttachment(attachments.value(QStringLiteral("d1")));
    // The scroll runs on after the call returns. Qt events are processed inside the wait so that
    // it can advance, and the positions below are read only when it has ended.
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] {
            QCoreApplication::processEvents();
            return !pane->isProgrammaticallyScrolling();
        },
        10s));
    const QRectF frame = grid->collectionViewLayout()->layoutAttributesForItemAtIndex(grid->numberOfItems() - 1).frame;
    EXPECT_TRUE(grid->visibleRect().intersects(frame));
    // d1 heads the starting grid, so had the second request been obeyed, the grid would have gone
    // back towards the top.
    EXPECT_GT(grid->scrollOffset(), 0);
    // Not selected by scrolling.
    EXPECT_TRUE(grid->selectionIndexPaths().isEmpty());

    pane->workPaneReselected(nullptr);
    // Choosing the pane again jumps to the top at once, without a running scroll to wait for.
    EXPECT_EQ(grid->scrollOffset(), 0);
    // An attachment the grid does not show is ignored.
    pane->scrollToAttachment(attachments.value(QStringLiteral("h1")));
    EXPECT_FALSE(pane->isProgrammaticallyScrolling());
}

} // namespace

namespace {

// The window's selection as the panes see it: selected elsewhere, observed.
class ElsewhereSelection : public QMXWorkPaneSelection {
public:
    QSet<QMEntry*> selected() const override { return m_selected; }
    void selectEntries(const QList<QMEntry*>& entries) override
    {
        // Stored before the callbacks run, because an observer reads selected() from inside its
        // callback.
        m_selected = QSet<QMEntry*>(entries.begin(), entries.end());
        for (const auto& callback : m_callbacks)
            callback();
    }
    void setDayViewDate(const QDateTime&) override { }
    // Callbacks are kept for the life of this object and run in the order they were added.
    void observeSelectionChange(std::function<void()> callback) override { m_callbacks.push_back(std::move(callback)); }

private:
    QSet<QMEntry*> m_selected;
    std::vector<std::function<void()>> m_callbacks;
};

// Derives from the base fixture directly, so that no pane exists until the test has installed its
// selection finder.
class QMXMediaViewControllerSelectionTest : public MediaPaneFixture { };

TEST_F(QMXMediaViewControllerSelectionTest, an_entry_selected_elsewhere_selects_its_first_photo)
{
    auto selection = std::make_shared<ElsewhereSelection>();
    // Only the list of this window is answered with the selection; any other list gets null. The
    // finder is in place before the pane is created, so the pane can find the selection whenever
    // it looks.
    QMXWorkPaneSelection::setFinder(
        [&](QMFilteredEntriesResultsController& list) -> std::shared_ptr<QMXWorkPaneSelection> {
            return &list == filter.get() ? selection : nullptr;
        });
    RecordingRoot root;
    auto* pane = QMXMediaViewController::controllerWithFilter(filter, &root);
    pane->view()->resize(802, 600);
    pane->view()->show();
    QMXMediaCollectionView* grid = pane->collectionView();

    // Observers are called inside selectEntries, so the grid can be checked without draining the
    // main queue.
    selection->selectEntries({ entries.value(QStringLiteral("JAN10")) });
    // p1 is JAN10's first photo (index 4); nothing is sent up the chain.
    EXPECT_EQ(grid->selectionIndexPaths(), QSet<int> { 4 });
    // Following a selection made elsewhere must not send a reading command, unlike a selection
    // made in the grid itself.
    EXPECT_TRUE(root.calls.isEmpty());
    // An entry without photos, and two entries, leave the grid as it is.
    selection->selectEntries({ entries.value(QStringLiteral("JAN20")) });
    selection->selectEntries({ entries.value(QStringLiteral("JAN10")), entries.value(QStringLiteral("MAR05")) });
    EXPECT_EQ(grid->selectionIndexPaths(), QSet<int> { 4 });
    selection->selectEntries({ entries.value(QStringLiteral("MAR05")) });
    // p3 at index 1 is MAR05's first photo. The PDF d1 stands before it at index 0, but only
    // photos are candidates.
    EXPECT_EQ(grid->selectionIndexPaths(), QSet<int> { 1 });
    delete pane;
    // The finder is shared state and its lambda refers to locals of this test, so it is cleared
    // before they go out of scope.
    QMXWorkPaneSelection::setFinder({});
}

} // namespace

namespace {

class QMXMediaViewControllerHostTest : public MediaPaneFixture { };

TEST_F(QMXMediaViewControllerHostTest, the_journal_contents_offer_the_photos_pane)
{
    QMXJournalContentsViewController host(filter);
    host.view()->resize(802, 640);
    ASSERT_TRUE(host.hasPaneForTag(WorkPaneViewController::photos));
    host.setActiveWorkPaneWithTag(WorkPaneViewController::photos);
    auto* pane = qobject_cast<QMXMediaViewController*>(host.activeViewController());
    // qobject_cast gives null for another type as well, so this also proves which pane the tag
    // produced.
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->tag(), quint64(WorkPaneViewController::photos));
    EXPECT_EQ(pane->filter(), filter);
    EXPECT_EQ(pane->collectionView()->numberOfItems(), 6);
}

} // namespace
