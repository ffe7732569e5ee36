// Entry cards of two titled sections in flowing columns: each card as tall
// as the measuring card says, in the column that ends highest, under its
// section's header, and the picture of it written for the documentation
// (docs/screenshots/panes/cards-layout.png).

#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeaderViews.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeightGenerator.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"

#include "QMXKit/CollectionView/QMXCollectionView.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Preview/QMEditorTextCache.h"

#include "platform/ui/testing/Screenshots.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Titles and entries are addressed by position: the section index of an index path picks the
// Section and the item index picks the entry in it. The entry pointers are plain, so the store
// that made them has to outlive the sections.
struct Section {
    QString title;
    QList<QMEntry*> entries;
};

// One object answers for the data source, the delegate and the layout delegate. The layout asks it
// for a height per index path and the view asks it for the card at that path; both go through
// entryAt(), so the entry that was measured is the one that is shown.
struct CardSections : QMXCollectionViewDataSource, QMXCollectionViewDelegate, QMFlowingColumnsLayoutDelegate {
    QList<Section> sections;
    std::shared_ptr<QMEditorTextCache> cache;
    std::unique_ptr<QMXMultiEntryHeightGenerator> heights;
    // The last height handed out for each index path, kept so that the test can compare the frames
    // on screen with what was measured.
    QHash<QMIndexPath, double> measured;

    std::optional<qint64> numberOfSections(QMXCollectionView*) override { return sections.size(); }
    qint64 numberOfItemsInSection(QMXCollectionView*, qint64 section) override
    {
        return sections.at(section).entries.size();
    }
    QMEntry* entryAt(const QMIndexPath& indexPath) const
    {
        return sections.at(indexPath.sectionIndex()).entries.at(indexPath.itemIndex());
    }
    QMXCollectionViewItem* itemForRepresentedObjectAtIndexPath(
        QMXCollectionView* view, const QMIndexPath& indexPath) override
    {
        // The cast is unchecked and relies on the factory registered for this identifier making a
        // QMXMultipleEntryViewItem.
        auto* card = static_cast<QMXMultipleEntryViewItem*>(
            view->makeItem(QMXMultipleEntryViewItem::itemIdentifier(), indexPath));
        // A count of 0 makes the metadata line name the journal. The count and the cache are set
        // before the entry, because setting the entry is what fills the card.
        card->setSelectedJournalsCount(0);
        card->setTextCache(cache);
        card->setRepresentedObject(QVariant::fromValue(entryAt(indexPath)));
        return card;
    }
    QWidget* viewForSupplementaryElement(
        QMXCollectionView* view, const QString& kind, const QMIndexPath& indexPath) override
    {
        // Unchecked like the card's cast: the factory registered for this kind and identifier has
        // to make a QMXMultipleEntryHeaderView.
        auto* header = static_cast<QMXMultipleEntryHeaderView*>(
            view->makeSupplementaryView(kind, QMXMultipleEntryHeaderView::headerIdentifier(), indexPath));
        header->label()->setText(sections.at(indexPath.sectionIndex()).title);
        return header;
    }
    double collectionViewItemHeight(QMCollectionViewLayoutHost*, const QMIndexPath& indexPath, double width) override
    {
        // Needs `heights` to be set, so the generator has to exist before the layout first asks.
        // Measuring a path again, perhaps at another width, overwrites its earlier value.
        const double height = heights->heightForEntry(entryAt(indexPath), width);
        measured.insert(indexPath, height);
        return height;
    }
};

} // namespace

TEST(QMXCardsLayout, cards_flow_in_columns_under_their_section_headers)
{
    QMTestStore store;
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    journal->setName(QStringLiteral("Travel"));
    QMJournal* concealed = QMJournal::insertInManagedObjectContext(&store.mainContext());
    concealed->setName(QStringLiteral("Private"));
    // An entry in this journal gets the conceal overlay, so the picture shows a covered card among
    // the readable ones.
    concealed->setConcealValue(true);
    int count = 0;
    // Numbers the entries in order of creation: the first is C1 at 9:15, the seventh C7 at 15:15.
    // The hour is 8 + count, so it stays a valid time for up to 15 entries. Without a journal
    // argument the entry goes into "Travel".
    auto entry = [&](const QString& text, int year, QMJournal* in = nullptr) {
        QMEntry* e = QMEntry::insertInManagedObjectContext(&store.mainContext());
        e->setUuid(QStringLiteral("C%1").arg(++count));
        e->setJournal(in ? in : journal);
        e->setCreationDate(QDateTime(QDate(year, 6, 14), QTime(8 + count, 15), QTimeZone::utc()), QTimeZone::utc());
        e->setMarkdownText(text);
        return e;
    };

    // Declared before the window, so it is destroyed after it: the view is a child of the window
    // and keeps pointing at this source until it goes.
    CardSections source;
    source.cache = std::make_shared<QMEditorTextCache>(&store.mainContext());
    // Braced lists are evaluated left to right, so the first section gets C1 to C4 and the second
    // C5 to C7. Four entries in the first section leave one over once three columns are filled,
    // which the last check needs.
    source.sections = {
        { QStringLiteral("1 year ago"),
            { entry(QStringLiteral(
                        "# Harbour morning\nWe walked along the river to the old harbour, where the boats were "
                        "tied up for the winter and the gulls sat on every post."),
                  2023),
                entry(QStringLiteral("Coffee by the bridge."), 2023),
                entry(QStringLiteral("## Packing list\n- rain jacket\n- the blue notebook\n- train tickets\n- charger"),
                    2023),
                entry(QStringLiteral("The light went from grey to gold over the water, and for an hour nobody said "
                                     "anything. Later we found the little bookshop again, still with the cat asleep in "
                                     "the window."),
                    2023) } },
        { QStringLiteral("3 years ago"),
            { entry(QStringLiteral("First night in the new flat. Boxes everywhere."), 2021),
                entry(QStringLiteral("Nothing to see here."), 2021, concealed),
                entry(QStringLiteral("Rain all day; read two chapters and made soup."), 2021) } },
    };

    QWidget window;
    window.resize(900, 620);
    // Both roles get the colour because an auto-filled background is painted from the widget's
    // background role, which is Window by default but Base for the viewport of a scroll area.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QMXMultiEntryColorNamed(QStringLiteral("MultiEntryBackgroundColor")));
    palette.setColor(QPalette::Base, QMXMultiEntryColorNamed(QStringLiteral("MultiEntryBackgroundColor")));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* view = new QMXCollectionView(&window);
    view->setGeometry(window.rect());
    view->viewport()->setPalette(palette);
    view->viewport()->setAutoFillBackground(true);
    auto owned = std::make_unique<QMFlowingColumnsLayout>();
    // The view takes ownership of the layout below; this plain pointer stays usable as long as the
    // view keeps that layout.
    QMFlowingColumnsLayout* layout = owned.get();
    layout->setUseHeaders(true);
    layout->setUseStickySectionHeaders(true);
    view->setCollectionViewLayout(std::move(owned));
    // Made before the source becomes the delegate, since collectionViewItemHeight() uses it
    // without a null check. It shares the text cache with the cards on screen.
    source.heights = std::make_unique<QMXMultiEntryHeightGenerator>(
        view, source.cache, QMXMultipleEntryViewItem::itemIdentifier());
    view->setDataSource(&source);
    view->setDelegate(&source);
    // Both factories are registered before the window is shown, because laying out asks for cards
    // and headers by these identifiers.
    view->registerItem(QMXMultipleEntryViewItem::itemIdentifier(), [] { return new QMXMultipleEntryViewItem; });
    view->registerSupplementaryView(QMFlowingColumnsLayout::sectionHeader(),
        QMXMultipleEntryHeaderView::headerIdentifier(), [] { return new QMXMultipleEntryHeaderView; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Settles the layout now, so that the frames read below are final.
    view->layoutIfNeeded();

    const int columns = int(layout->layoutAlgorithm().columnCount());
    // An assertion that stops the test, because the loop below reads three column offsets and
    // expects items 0 to 2 side by side.
    ASSERT_EQ(columns, 3);
    const auto xs = layout->layoutAlgorithm().columnXOffsets();
    // The first row of each section fills the columns left to right, each card as tall as measured.
    for (qint64 section = 0; section < 2; ++section) {
        auto* header = view->supplementaryViewAt(
            QMFlowingColumnsLayout::sectionHeader(), QMIndexPath::indexPathWithSection(section, 0));
        ASSERT_TRUE(header) << section;
        for (qint64 item = 0; item < 3; ++item) {
            const QMIndexPath indexPath = QMIndexPath::indexPathWithSection(section, item);
            QMXCollectionViewItem* card = view->itemAtIndexPath(indexPath);
            ASSERT_TRUE(card) << section << "/" << item;
            const QRect frame = card->view()->geometry();
            EXPECT_EQ(frame.x(), int(xs[size_t(item)]));
            // QRect::bottom() is the last row inside the rectangle: a header at 0 that is 38 tall
            // has bottom 37, and the card starts at 38.
            EXPECT_EQ(frame.top(), header->geometry().bottom() + 1) << "the row starts under the header";
            // The measured height is a double and the frame is in whole pixels: for 120.4 a frame
            // of 120 passes and one of 121 does not.
            EXPECT_NEAR(frame.height(), source.measured.value(indexPath), 0.5);
        }
    }
    // The fourth card of section 0 goes under the shortest of the first three.
    const QRect second = view->itemAtIndexPath(QMIndexPath::indexPathWithSection(0, 1))->view()->geometry();
    const QRect fourth = view->itemAtIndexPath(QMIndexPath::indexPathWithSection(0, 3))->view()->geometry();
    // The second card holds a single short line, so its column ends highest and takes the next
    // card.
    EXPECT_EQ(fourth.x(), second.x());
    // bottom() + 1 is the first free row under the second card; the 10 is the gap between cards in
    // a column.
    EXPECT_EQ(fourth.top(), second.bottom() + 1 + 10);

    const auto shot
        = platform::uitest::screenshotOfWindow(&window, QStringLiteral("panes"), QStringLiteral("cards-layout"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}
