// The entry card: what it shows of its entry, which represented objects it
// takes, the journal's name by the host's journal count, the conceal
// overlay (decided for every entry, also one without a journal on a reused
// card), and how it follows its entry on and off screen.

#include "Quillmark/MultipleEntries/QMXAttributedLabel.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"

#include "QMXKit/CollectionView/QMXCollectionView.h"
#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"
#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMEntryObserver.h"

#include "platform/ui/testing/DesktopLook.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh store with one named journal. The cards are locals of the test bodies and
// hold plain entry pointers, so they are gone before the store is.
class QMXMultipleEntryViewItemTest : public testing::Test {
protected:
    void SetUp() override
    {
        journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(QStringLiteral("Harbour Notes"));
    }
    // The manager is shared by the whole process, so a reveal left behind by one test would change
    // the overlays in the next.
    void TearDown() override { QMConcealedJournalsManager::shared().setTemporarilyRevealedEntries({}); }

    // The journal may be null, for an entry that belongs to none. The uuids count up from E1 and
    // the date is fixed, so the metadata does not depend on when the test runs.
    QMEntry* makeEntry(const QString& text, QMJournal* in)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(QStringLiteral("E%1").arg(++count));
        entry->setJournal(in);
        entry->setCreationDate(QDateTime(QDate(2024, 3, 5), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(text);
        return entry;
    }
    // The text as the editor holds it (the markdown it would write adds the first line's header mark).
    QString shownText(QMXMultipleEntryViewItem& card) { return card.entryView()->richStorage()->string().trimmed(); }
    // Asks isHidden() and not isVisible(), because most of these cards are never put on screen: a
    // child of an unshown widget is not visible even when nothing has hidden it.
    bool overlayShown(QMXMultipleEntryViewItem& card) { return !card.concealView()->isHidden(); }

    QMTestStore store;
    QMJournal* journal = nullptr;
    int count = 0;
};

// Lays the cards out in a shown collection view and counts invalidations.
struct CountingLayout : QMFlowingColumnsLayout {
    // One set of index paths for each invalidation that names items, in order of arrival. Tests
    // clear it before a step to see that step alone.
    std::vector<QSet<QMIndexPath>> partial;
    void invalidateLayout(QMCollectionViewLayoutInvalidationContext& context) override
    {
        // An invalidation that names no items is not recorded, so a relayout of everything cannot
        // be mistaken for one of a single card.
        if (context.invalidatedItemIndexPaths())
            partial.push_back(*context.invalidatedItemIndexPaths());
        // Still passed on, so the view under test is really laid out again.
        QMFlowingColumnsLayout::invalidateLayout(context);
    }
};

// A single section with a fixed height of 160 for each card, so no measuring takes part and a
// recorded invalidation does not come from a changed height.
struct CardList : QMXCollectionViewDataSource, QMXCollectionViewDelegate, QMFlowingColumnsLayoutDelegate {
    QList<QMEntry*> entries;
    std::optional<qint64> numberOfSections(QMXCollectionView*) override { return 1; }
    qint64 numberOfItemsInSection(QMXCollectionView*, qint64) override { return entries.size(); }
    QMXCollectionViewItem* itemForRepresentedObjectAtIndexPath(
        QMXCollectionView* view, const QMIndexPath& indexPath) override
    {
        auto* item = view->makeItem(QMXMultipleEntryViewItem::itemIdentifier(), indexPath);
        // Setting the object is virtual, so the item needs no cast to the card's type here.
        item->setRepresentedObject(QVariant::fromValue(entries.at(indexPath.itemIndex())));
        return item;
    }
    double collectionViewItemHeight(QMCollectionViewLayoutHost*, const QMIndexPath&, double) override { return 160; }
};

} // namespace

// Follows one card through a first entry, the same entry again, values that are no entry, and a
// second entry.
TEST_F(QMXMultipleEntryViewItemTest, shows_the_entry_and_ignores_what_is_no_entry)
{
    QMXMultipleEntryViewItem card;
    QMEntry* entry = makeEntry(QStringLiteral("We walked along the river."), journal);
    card.setRepresentedObject(QVariant::fromValue(entry));
    EXPECT_EQ(card.entry(), entry);
    EXPECT_EQ(shownText(card), QStringLiteral("We walked along the river."));
    EXPECT_FALSE(card.metadataLabel()->stringValue().isEmpty());
    QMEntryObserver* observer = card.entryObserver();
    ASSERT_NE(observer, nullptr);
    EXPECT_TRUE(observer->isObserving(entry, true));

    // The same entry again: no new observer and no reload (an unsaved edit stays unshown).
    entry->setMarkdownText(QStringLiteral("Changed without telling anyone."));
    // Nothing is reloaded for an entry already shown, so the old text remaining is the proof that
    // the call returned early. Code that wants a refresh of the same entry has to call
    // updateEntryDisplay().
    card.setRepresentedObject(QVariant::fromValue(entry));
    EXPECT_EQ(card.entryObserver(), observer);
    EXPECT_EQ(shownText(card), QStringLiteral("We walked along the river."));

    // The last value has the right type but holds a null pointer; it is ignored like the others
    // and does not empty the card.
    for (const QVariant& other : { QVariant(), QVariant(QStringLiteral("text")), QVariant(42),
             QVariant::fromValue(static_cast<QMEntry*>(nullptr)) }) {
        card.setRepresentedObject(other);
        EXPECT_EQ(card.entry(), entry) << other.typeName();
        EXPECT_EQ(card.representedObject().value<QMEntry*>(), entry);
    }

    QMEntry* second = makeEntry(QStringLiteral("Second"), journal);
    card.setRepresentedObject(QVariant::fromValue(second));
    EXPECT_EQ(shownText(card), QStringLiteral("Second"));
    // The observer is asked for again, because the pointer kept above may no longer be valid after
    // the change of entry.
    EXPECT_TRUE(card.entryObserver()->isObserving(second, true));
}

// The name shows for a count of 0 and is left out for 1 and 4; the second 0 checks that it comes
// back on a card that had dropped it.
TEST_F(QMXMultipleEntryViewItemTest, journal_name_only_when_the_host_names_no_journal)
{
    QMXMultipleEntryViewItem card;
    // Without an entry only the count is stored.
    card.setSelectedJournalsCount(3);
    EXPECT_EQ(card.selectedJournalsCount(), 3);
    EXPECT_TRUE(card.metadataLabel()->stringValue().isEmpty());

    card.setRepresentedObject(QVariant::fromValue(makeEntry(QStringLiteral("Text"), journal)));
    const struct {
        qint64 journals;
        bool name;
    } cases[] = { { 0, true }, { 1, false }, { 4, false }, { 0, true } };
    for (const auto& c : cases) {
        // With an entry set, the call rebuilds the formatter and the line at once, so both can be
        // read straight after it.
        card.setSelectedJournalsCount(c.journals);
        EXPECT_EQ(card.metadataLabel()->stringValue().contains(QStringLiteral("Harbour Notes")), c.name) << c.journals;
        EXPECT_FALSE(card.metadataFormatter()->limitTags());
    }
}

TEST_F(QMXMultipleEntryViewItemTest, the_metadata_line_takes_the_desktops_label_inks)
{
    // The card is made inside the scope of each look, so its formatter is built from that look's
    // palette and not from the one before.
    for (const platform::uitest::DesktopLook& look : { platform::uitest::lightLook, platform::uitest::otherLooks[0] }) {
        SCOPED_TRACE(look.name);
        const platform::uitest::DesktopLookScope scope(look);
        QMXMultipleEntryViewItem card;
        card.setRepresentedObject(QVariant::fromValue(makeEntry(QStringLiteral("Text"), journal)));
        // Read while the look is in force; the expected ink is whatever the desktop's palette
        // gives, not a fixed colour.
        const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
        const QColor text = card.metadataFormatter()->textColor();
        EXPECT_EQ(text.rgb(), ink.rgb()) << "dark ink on a dark card cannot be read";
        // The line uses the label ink at about half opacity, 128 of 255; the secondary colour is
        // the same ink, fainter still.
        EXPECT_EQ(text.alpha(), 128);
        EXPECT_EQ(card.metadataFormatter()->secondaryTextColor().rgb(), ink.rgb());
        EXPECT_LT(card.metadataFormatter()->secondaryTextColor().alpha(), text.alpha());
    }
}

// One card is reused for the whole sequence, with the concealed entry between the others, so an
// overlay state left over from the previous entry shows up as a failure.
TEST_F(QMXMultipleEntryViewItemTest, the_overlay_hides_exactly_when_the_entry_may_be_revealed)
{
    QMJournal* concealed = QMJournal::insertInManagedObjectContext(&store.mainContext());
    concealed->setName(QStringLiteral("Private"));
    concealed->setConcealValue(true);
    QMEntry* secret = makeEntry(QStringLiteral("Secret"), concealed);
    QMEntry* plain = makeEntry(QStringLiteral("Plain"), journal);
    QMEntry* loose = makeEntry(QStringLiteral("No journal"), nullptr);

    QMXMultipleEntryViewItem card;
    const struct {
        const char* name;
        QMEntry* entry;
        bool overlay;
    } sequence[] = {
        { "concealed", secret, true },
        // A reused card: an entry without a journal needs no reveal.
        { "no journal after concealed", loose, false },
        { "concealed again", secret, true },
        { "plain journal", plain, false },
        { "concealed once more", secret, true },
    };
    for (const auto& step : sequence) {
        card.setRepresentedObject(QVariant::fromValue(step.entry));
        EXPECT_EQ(overlayShown(card), step.overlay) << step.name;
    }

    // The sequence ends on the concealed entry, which the card still shows here. Revealing it does
    // not tell the card, and setting the same entry again would be ignored, so
    // updateEntryDisplay() is what makes it decide on the overlay anew.
    QMConcealedJournalsManager::shared().temporarilyRevealEntry(secret);
    EXPECT_TRUE(overlayShown(card)) << "the card picks the reveal up at its next update";
    card.updateEntryDisplay();
    EXPECT_FALSE(overlayShown(card));
}

// Calls entryWasChanged() directly for each set of fields first, then lets a saved edit arrive
// through the observer.
TEST_F(QMXMultipleEntryViewItemTest, on_screen_changes_refresh_and_only_text_and_media_relay_out)
{
    // Declared before the view, so the view, which keeps plain pointers to it, is destroyed first.
    CardList list;
    list.entries = { makeEntry(QStringLiteral("First"), journal), makeEntry(QStringLiteral("Second"), journal) };
    QMXCollectionView view;
    auto owned = std::make_unique<CountingLayout>();
    CountingLayout* layout = owned.get();
    view.setCollectionViewLayout(std::move(owned));
    view.setDataSource(&list);
    view.setDelegate(&list);
    view.registerItem(QMXMultipleEntryViewItem::itemIdentifier(), [] { return new QMXMultipleEntryViewItem; });
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.layoutIfNeeded();
    auto* card = qobject_cast<QMXMultipleEntryViewItem*>(view.itemAtIndexPath(QMIndexPath::indexPathWithSection(0, 1)));
    ASSERT_NE(card, nullptr);
    // The loop depends on this: a card that is off screen only notes that a change is pending and
    // refreshes nothing.
    ASSERT_TRUE(card->view()->isVisible());

    const struct {
        QStringList fields;
        bool relayout;
    } cases[] = {
        { { QStringLiteral("tags") }, false },
        { { QStringLiteral("starred"), QStringLiteral("markdownText") }, true },
        { { QStringLiteral("richTextJSON") }, true },
        { { QStringLiteral("attachments") }, true },
        { { QStringLiteral("weather") }, false },
    };
    for (const auto& c : cases) {
        layout->partial.clear();
        // The text carries the names of the fields, as in "Now with tags", so it differs at each
        // step and an old text cannot pass for a refreshed one.
        list.entries[1]->setMarkdownText(QStringLiteral("Now with %1").arg(c.fields.join(u',')));
        card->entryWasChanged(list.entries[1], c.fields);
        EXPECT_EQ(shownText(*card), QStringLiteral("Now with %1").arg(c.fields.join(u','))) << "refreshed";
        // Stops the test on a mismatch, since the next check reads the first recorded set.
        ASSERT_EQ(layout->partial.size(), c.relayout ? 1u : 0u) << c.fields.join(u',').toStdString();
        if (c.relayout) {
            EXPECT_EQ(layout->partial[0].contains(QMIndexPath::indexPathWithSection(0, 1)), true);
        }
    }

    // Through the observer: a saved edit reaches the card and relays out only that card onwards.
    layout->partial.clear();
    list.entries[1]->setMarkdownText(QStringLiteral("Saved text"));
    // Saving is what sets the observer off; the unsaved edits in the loop reached the card only
    // because it was told of them by hand.
    ASSERT_TRUE(store.mainContext().save().ok());
    // The notice may arrive later through the event loop, so events are processed until the text
    // shows, for at most 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownText(*card) == QStringLiteral("Saved text"); }, 5000));
    EXPECT_EQ(shownText(*card), QStringLiteral("Saved text"));
    ASSERT_FALSE(layout->partial.empty());
    // Items before the changed card cannot move when its height changes, so the first invalidation
    // has to leave out item 0.
    EXPECT_FALSE(layout->partial.front().contains(QMIndexPath::indexPathWithSection(0, 0)))
        << "the first card keeps its place";
}

TEST_F(QMXMultipleEntryViewItemTest, changes_off_screen_wait_until_the_card_appears)
{
    QWidget window;
    window.resize(400, 300);
    QMXMultipleEntryViewItem card;
    QMEntry* entry = makeEntry(QStringLiteral("Before"), journal);
    card.setRepresentedObject(QVariant::fromValue(entry));
    card.view()->setParent(&window);
    // Hidden explicitly, so that showing the window does not show the card along with it.
    card.view()->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    entry->setMarkdownText(QStringLiteral("After"));
    // Off screen the change is only remembered: the pending flag goes up and the editor keeps its
    // old text.
    card.entryWasChanged(entry, { QStringLiteral("markdownText") });
    EXPECT_TRUE(card.hasPendingEntryChanges());
    EXPECT_EQ(shownText(card), QStringLiteral("Before"));

    // Showing the card in a window already on screen makes it appear at once, so the pending
    // change is applied by the time show() returns.
    card.view()->show();
    EXPECT_FALSE(card.hasPendingEntryChanges());
    EXPECT_EQ(shownText(card), QStringLiteral("After"));
}

// Takes the path of a host that measures. setEntry() only stores the pointer, unlike
// setRepresentedObject(), so the two update calls have to follow.
TEST_F(QMXMultipleEntryViewItemTest, a_measuring_host_gets_no_observer)
{
    QMXMultipleEntryViewItem card;
    // Has to come before updateEntryObserver(), which would otherwise make an observer for the
    // entry.
    card.setAutoupdates(false);
    card.setEntry(makeEntry(QStringLiteral("Measured"), journal));
    card.updateEntryObserver();
    card.updateEntryDisplay();
    EXPECT_EQ(card.entryObserver(), nullptr);
    EXPECT_EQ(shownText(card), QStringLiteral("Measured"));
    // Outside a collection view asking for a new layout does nothing.
    card.invalidateLayout()();
}
