// The columns layout: defaults copied to the algorithm, delegate heights, view answers and relayout
// on a new width.
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"
#include "core/services/FlowingColumns/tests/QMFlowingColumnsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives the same height for any item and ignores the width it is offered. The counter shows
// whether the layout asked at all, which the returned height alone can't tell.
struct HeightDelegate : QMFlowingColumnsLayoutDelegate {
    double height = 120;
    int questions = 0;
    double collectionViewItemHeight(QMCollectionViewLayoutHost*, const QMIndexPath&, double) override
    {
        ++questions;
        return height;
    }
};

// Derives from the common delegate base but not from QMFlowingColumnsLayoutDelegate, so the layout
// has to find out that it can't be asked for heights.
struct PlainDelegate : QMCollectionViewDelegateBase { };

// A view 1000 wide with one section of 12 items. The section count and the items vector are set
// separately: items.at() throws for a section without an entry, so a test that raises one must
// extend the other. The delegate is a plain pointer and must outlive the view's use.
struct FakeCollectionView : QMCollectionViewLayoutHost {
    QRectF viewBounds { 0, 0, 1000, 600 };
    std::optional<qint64> sections = 1;
    std::vector<qint64> items { 12 };
    QMCollectionViewDelegateBase* delegate = nullptr;
    // Empty until a test sets it; the content offset then reads as (0, 0).
    std::optional<QRectF> visible;
    double insetTop = 0;
    int invalidations = 0;

    QRectF bounds() const override { return viewBounds; }
    std::optional<qint64> numberOfSections() const override { return sections; }
    qint64 numberOfItemsInSection(qint64 section) const override { return items.at(size_t(section)); }
    QMCollectionViewDelegateBase* layoutDelegate() const override { return delegate; }
    std::optional<QRectF> documentVisibleRect() const override { return visible; }
    double contentInsetTop() const override { return insetTop; }
    void layoutWasInvalidated(const QMCollectionViewLayoutInvalidationContext*) override { ++invalidations; }
};

} // namespace

TEST(QMFlowingColumnsLayout, defaults_and_copies_to_the_algorithm)
{
    QMFlowingColumnsLayout layout;
    EXPECT_EQ(layout.headerRowHeight(), 38);
    EXPECT_EQ(layout.maxColumnWidth(), 415);
    EXPECT_EQ(layout.globalHeaderHeight(), 0);
    EXPECT_FALSE(layout.useHeaders());
    EXPECT_FALSE(layout.useStickySectionHeaders());

    layout.setUseHeaders(true);
    layout.setUseStickySectionHeaders(true);
    layout.setHeaderRowHeight(44);
    layout.setMaxColumnWidth(300);
    layout.setGlobalHeaderHeight(12);
    // No prepare() comes before these checks, so the setters' values must reach the algorithm
    // without a layout pass.
    auto& algorithm = layout.layoutAlgorithm();
    EXPECT_TRUE(algorithm.useHeaders());
    EXPECT_TRUE(algorithm.useStickySectionHeaders());
    EXPECT_EQ(algorithm.headerRowHeight(), 44);
    EXPECT_EQ(algorithm.maxColumnWidth(), 300);
    EXPECT_EQ(algorithm.globalHeaderHeight(), 12);
    // These three were not set above and are the algorithm's own starting values.
    EXPECT_EQ(algorithm.horizontalPadding(), 16);
    EXPECT_EQ(algorithm.itemSpacing(), 10);
    EXPECT_EQ(algorithm.estimatedHeight(), 300);
    EXPECT_FALSE(algorithm.hasCache());
}

TEST(QMFlowingColumnsLayout, lays_out_the_view_width_with_the_delegates_heights)
{
    FakeCollectionView view;
    HeightDelegate heights;
    view.delegate = &heights;
    QMFlowingColumnsLayout layout;
    layout.setCollectionView(&view);
    // The 40 does not survive layout.prepare(). The results below fit a padding of 16: (1000 - 2 *
    // 16 - 2 * 10) / 3 = 316, with the first column at x 16. Two columns would each be 479 wide,
    // over the maximum of 415, so there are three.
    layout.layoutAlgorithm().setHorizontalPadding(40);
    layout.prepare();
    auto& algorithm = layout.layoutAlgorithm();
    EXPECT_EQ(algorithm.columnCount(), 3);
    EXPECT_EQ(algorithm.columnWidth(), 316);
    EXPECT_EQ(algorithm.columnXOffsets().front(), 16);

    // The first three items fill the top row at y 10. The fourth goes below one of them, at 10 +
    // 120 + 10 = 140.
    const double ys[] = { 10, 10, 10, 140 };
    for (qint64 item = 0; item < 4; ++item)
        EXPECT_EQ(layout.layoutAttributesForItem(path(0, item))->frame.y(), ys[item]) << item;
    // One question per item: placing item 3 reuses the heights already measured above it, and
    // items 4 to 11 have not been measured yet.
    EXPECT_EQ(heights.questions, 4);
}

TEST(QMFlowingColumnsLayout, heights_need_an_adopting_delegate_and_a_width_of_zero_or_more)
{
    FakeCollectionView view;
    HeightDelegate heights;
    PlainDelegate plain;
    QMFlowingColumnsLayout layout;
    EXPECT_EQ(layout.itemHeightForIndexPath(path(0, 0), 100), 0);
    layout.setCollectionView(&view);
    EXPECT_EQ(layout.itemHeightForIndexPath(path(0, 0), 100), 0);
    view.delegate = &plain;
    EXPECT_EQ(layout.itemHeightForIndexPath(path(0, 0), 100), 0);
    view.delegate = &heights;
    // A negative width is turned down before the delegate is asked, which the untouched counter
    // confirms. Zero still counts as a usable width.
    EXPECT_EQ(layout.itemHeightForIndexPath(path(0, 0), -1), 0);
    EXPECT_EQ(heights.questions, 0);
    EXPECT_EQ(layout.itemHeightForIndexPath(path(0, 0), 0), 120);
    EXPECT_EQ(heights.questions, 1);
}

TEST(QMFlowingColumnsLayout, answers_the_algorithm_from_the_view)
{
    QMFlowingColumnsLayout layout;
    EXPECT_EQ(layout.contentOffset(), QPointF(0, 0));
    EXPECT_EQ(layout.collectionViewBounds(), QRectF());

    FakeCollectionView view;
    layout.setCollectionView(&view);
    EXPECT_EQ(layout.contentOffset(), QPointF(0, 0));
    view.visible = QRectF(3, 200, 1000, 600);
    view.insetTop = 52;
    // x passes through unchanged, while y is 200 + 52 - 1 = 251.
    EXPECT_EQ(layout.contentOffset(), QPointF(3, 251));
    EXPECT_EQ(layout.collectionViewBounds(), view.viewBounds);

    // A view that gives no section count is read as having 0 sections, unlike a layout with no
    // view at all, which stops the program.
    view.sections.reset();
    EXPECT_EQ(layout.numberOfSections(), 0);
    view.sections = 1;
    EXPECT_EQ(layout.numberOfItemsInSection(0), 12);
}

TEST(QMFlowingColumnsLayoutDeathTest, counts_without_a_view_stop_the_program)
{
    // The threadsafe style runs the test again in a fresh child process instead of carrying on
    // from a fork, which matters once other threads may exist.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    QMFlowingColumnsLayout layout;
    EXPECT_DEATH(layout.numberOfSections(), "CollectionView must be set.");
}

TEST(QMFlowingColumnsLayout, a_new_width_relays_out_and_scrolling_does_not)
{
    FakeCollectionView view;
    HeightDelegate heights;
    view.delegate = &heights;
    QMFlowingColumnsLayout layout;
    layout.setCollectionView(&view);
    layout.prepare();
    EXPECT_FALSE(layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 400, 1000, 600)));
    // Only the answer changes here. The new width takes effect when the view's own bounds change
    // and prepare() runs again.
    EXPECT_TRUE(layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 500, 600)));
    view.viewBounds = QRectF(0, 0, 500, 600);
    // No invalidateLayout() comes between the two prepare() calls, so prepare() itself must notice
    // the width. One column would be 500 - 32 = 468 wide, over 415, hence two.
    layout.prepare();
    EXPECT_EQ(layout.layoutAlgorithm().columnCount(), 2);

    layout.invalidateLayout();
    EXPECT_FALSE(layout.layoutAlgorithm().hasCache());
    EXPECT_EQ(view.invalidations, 1);
    // Builds the cache again, so that the partial invalidation below has something to keep. Item
    // 11 is the last of the 12 and so within the counts; the cache stays, but the view is still
    // told.
    layout.prepare();
    QMCollectionViewLayoutInvalidationContext context;
    context.invalidateItems({ path(0, 11) });
    layout.invalidateLayout(context);
    EXPECT_EQ(view.invalidations, 2);
    EXPECT_TRUE(layout.layoutAlgorithm().hasCache());
}

TEST(QMFlowingColumnsLayout, the_header_kinds_are_shared_and_settable)
{
    FakeCollectionView view;
    HeightDelegate heights;
    view.delegate = &heights;
    QMFlowingColumnsLayout first;
    QMFlowingColumnsLayout second;
    first.setCollectionView(&view);
    second.setCollectionView(&view);
    for (auto* layout : { &first, &second }) {
        layout->setUseHeaders(true);
        layout->prepare();
    }
    EXPECT_EQ(QMFlowingColumnsLayout::sectionHeader(), QStringLiteral("SectionHeader"));
    EXPECT_EQ(QMFlowingColumnsLayout::collectionViewHeader(), QStringLiteral("CollectionViewHeader"));
    // Both layouts are already prepared and are not prepared again, so the kind must be read at
    // query time. The old name stops matching at once.
    QMFlowingColumnsLayout::setSectionHeader(QStringLiteral("DayHeader"));
    for (auto* layout : { &first, &second }) {
        EXPECT_TRUE(layout->layoutAttributesForSupplementaryView(QStringLiteral("DayHeader"), path(0, 0)));
        EXPECT_FALSE(layout->layoutAttributesForSupplementaryView(QStringLiteral("SectionHeader"), path(0, 0)));
        bool sawHeader = false;
        for (const auto& attrs : layout->layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 600)))
            sawHeader = sawHeader || attrs.representedElementKind == QStringLiteral("DayHeader");
        EXPECT_TRUE(sawHeader);
    }
    // The kind is shared by the whole process, so it is put back for the tests that follow. The
    // checks above use EXPECT, which carries on after a failure and does not skip this line.
    QMFlowingColumnsLayout::setSectionHeader(QStringLiteral("SectionHeader"));
}
