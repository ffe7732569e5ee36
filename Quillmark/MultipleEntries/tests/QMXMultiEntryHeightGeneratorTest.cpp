// Card heights measured on the one shared off-screen card: the same entry at
// the same width gives the same height without a resize, a narrower width
// a taller card for wrapping text, no observer is ever made, and the answer
// is the height a card on screen needs at that width.

#include "Quillmark/MultipleEntries/QMXMultiEntryHeightGenerator.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Preview/QMEditorTextCache.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QMEntry* makeEntry(QMTestStore& store, const QString& markdown)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setMarkdownText(markdown);
    return entry;
}

const QString longText = QStringLiteral(
    "We walked along the river to the old harbour, where the boats were tied up for the winter and the "
    "gulls sat on every post. The café by the bridge was open, so we sat by the window for an hour and "
    "watched the light go from grey to gold over the water.");

} // namespace

TEST(QMXMultiEntryHeightGenerator, repeated_measurements_reuse_the_width)
{
    QMTestStore store;
    auto cache = std::make_shared<QMEditorTextCache>(&store.mainContext());
    QMXMultiEntryHeightGenerator generator(nullptr, cache, QStringLiteral("EntryItem"));
    QMEntry* entry = makeEntry(store, longText);

    const double first = generator.heightForEntry(entry, 316);
    const int resizes = QMXMultiEntryHeightGenerator::sizingItemResizeCount();
    const double again = generator.heightForEntry(entry, 316);
    EXPECT_EQ(again, first);
    EXPECT_EQ(QMXMultiEntryHeightGenerator::sizingItemResizeCount(), resizes);
    EXPECT_TRUE(cache->attributedStringForEntry(entry)) << "the built text went into the shared cache";

    const double narrow = generator.heightForEntry(entry, 180);
    EXPECT_GT(narrow, first);
    EXPECT_EQ(QMXMultiEntryHeightGenerator::sizingItemResizeCount(), resizes + 1);
    EXPECT_EQ(generator.sizingItem().entryObserver(), nullptr);
    EXPECT_FALSE(generator.sizingItem().autoupdates());
    QMXMultiEntryHeightGenerator other(nullptr, cache, QStringLiteral("EntryItem"));
    EXPECT_EQ(&other.sizingItem(), &generator.sizingItem()) << "one measuring card for all";

    // More text, taller card; a short entry is at least the card's fixed parts.
    const double one = generator.heightForEntry(makeEntry(store, QStringLiteral("One line")), 316);
    EXPECT_LT(one, first);
    EXPECT_GT(one, QMXMultipleEntryViewItem::editorTopMargin + QMXMultipleEntryViewItem::metadataAreaHeight);
}

TEST(QMXMultiEntryHeightGenerator, the_measuring_card_outlives_every_generator)
{
    QMTestStore store;
    auto cache = std::make_shared<QMEditorTextCache>(&store.mainContext());
    QMEntry* entry = makeEntry(store, longText);
    double first = 0;
    {
        QMXMultiEntryHeightGenerator page(nullptr, cache, QStringLiteral("EntryItem"));
        first = page.heightForEntry(entry, 233);
    }
    // The last generator is gone; the next page measures on the same card,
    // still laid out at the column width the first page left.
    const int resizes = QMXMultiEntryHeightGenerator::sizingItemResizeCount();
    QMXMultiEntryHeightGenerator next(nullptr, cache, QStringLiteral("EntryItem"));
    EXPECT_EQ(next.sizingItem().view()->width(), 233);
    EXPECT_EQ(next.heightForEntry(entry, 233), first);
    EXPECT_EQ(QMXMultiEntryHeightGenerator::sizingItemResizeCount(), resizes) << "no new card to size";
}

TEST(QMXMultiEntryHeightGenerator, a_card_of_the_measured_height_holds_its_text)
{
    QMTestStore store;
    auto cache = std::make_shared<QMEditorTextCache>(&store.mainContext());
    QMXMultiEntryHeightGenerator generator(nullptr, cache, QStringLiteral("EntryItem"));
    QMEntry* entry = makeEntry(store, longText);
    const double height = generator.heightForEntry(entry, 260);

    QWidget window;
    window.resize(400, 600);
    QMXMultipleEntryViewItem card;
    card.setRepresentedObject(QVariant::fromValue(entry));
    card.view()->setParent(&window);
    window.show();
    card.view()->resize(260, int(std::ceil(height)));
    card.layoutCard();
    QMXEntryEditorView* editor = card.entryView();
    EXPECT_NEAR(editor->contentHeight(), editor->height(), 1.0) << "the editor gets exactly its text's height";
}
