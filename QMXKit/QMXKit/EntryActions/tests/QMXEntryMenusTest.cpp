// The entry menus: which items the context menu shows for which entries,
// its counts and its Trash fallback; the Edit submenu's items, marks, moves
// and pins; Share's entry link and mail; the delete confirmation; Open In's
// single-entry items and application lists; saving a copy to disk; and
// starting a desktop application with a file.

#include "EntryActionsTestSupport.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"
#include "QMXKit/EntryActions/QMXDeleteEntriesConfirmationAlert.h"
#include "QMXKit/EntryActions/QMXDesktopApplications.h"
#include "QMXKit/EntryActions/QMXLocationMenu.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithEntry.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithFile.h"
#include "QMXKit/EntryActions/QMXMenuShareEntry.h"
#include "QMXKit/EntryActions/QMXSaveToDiskSharingService.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/testsupport/ScopedEnvironment.h"
#include "platform/ui/ResponderChain.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

using namespace entryactionstest;

namespace {

// Stands for the window's e-mail command.
class MailCommandCatcher : public QObject, public platform::Responder {
public:
    // Every command appends one list, so the length of `mailed` tells how often the command ran,
    // and each list tells which entries it carried and in what order. The handler captures this
    // object, which must therefore outlive its time as the window's controller.
    MailCommandCatcher()
    {
        registerAction(QMXResponderActions::handleEmailForEntries,
            [this](const platform::ActionSender& sender) { mailed.append(QMXEntriesOfSender(sender)); });
    }
    QList<QList<QMEntry*>> mailed;
};

class QMXEntryMenusTest : public EntryActionsFixture {
protected:
    void SetUp() override
    {
        // The provider reads the field each time it is asked, so a test can switch signedIn after
        // set-up and the next check sees the new value.
        ContextualEntryMenu::setSignedInProvider([this] { return signedIn; });
    }
    void TearDown() override
    {
        // These hooks are static and outlast the test. Left in place, they would hold references
        // to this fixture and to local variables of a finished test.
        ContextualEntryMenu::setSignedInProvider({});
        QMXMenuOpenWithFile::setApplicationSource({}, {});
        QMXMenuOpenWithFile::setOpener({});
    }
    // Goes through Travel and then the trash, as a user's entry would, and saves so that the test
    // starts without pending changes.
    QMEntry* trashed(const QString& text)
    {
        QMEntry* made = entry(travel, day(2, 1), text);
        made->moveToTrash();
        saveIfPossible(context());
        return made;
    }
    // The tags of the items a user would see, in order.
    static QList<int> visibleTags(QMenu& menu)
    {
        QList<int> tags;
        // Disabled items are kept, since a user still sees them; only separators and hidden items
        // are passed over.
        for (QAction* item : menu.actions()) {
            if (!item->isSeparator() && item->isVisible())
                tags.append(item->data().toInt());
        }
        return tags;
    }
    static void fileWith(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // A failed ASSERT returns from this helper only, which is also why it has to return void.
        // The test itself runs on with a recorded failure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    bool signedIn = true;
};

using MenuTag = ContextualEntryMenu::Tag;

// Runs the same menu through a table of selections and compares the complete list of visible tags,
// so a surplus item or a changed order fails just as a missing one does.
TEST_F(QMXEntryMenusTest, the_context_menu_shows_the_items_its_entries_allow)
{
    QMEntry* live = entry(travel, day(3, 1), QStringLiteral("live"));
    QMEntry* other = entry(travel, day(3, 2), QStringLiteral("other"));
    QMEntry* inTrash = trashed(QStringLiteral("gone"));
    // The clicked entry and the selection are separate inputs, because the menu takes them through
    // separate setters.
    struct Case {
        const char* name;
        bool signedIn;
        QMEntry* clicked;
        std::optional<QList<QMEntry*>> entries;
        QList<int> expected;
    };
    // Version history needs both a signed-in user and a single entry. One trashed entry in the
    // selection is enough to replace all the usual items by restore and permanent deletion, even
    // with a live entry beside it. With no entries, the trash item goes but the others stay
    // visible.
    const QList<Case> cases = {
        { "one live entry, signed in", true, live, QList<QMEntry*> { live },
            { MenuTag::wordsCount, MenuTag::charactersCount, MenuTag::edit, MenuTag::versionHistory, MenuTag::share,
                MenuTag::exportItem, MenuTag::openIn, MenuTag::trash } },
        { "signed out: no history at all", false, live, QList<QMEntry*> { live },
            { MenuTag::wordsCount, MenuTag::charactersCount, MenuTag::edit, MenuTag::share, MenuTag::exportItem,
                MenuTag::openIn, MenuTag::trash } },
        { "two entries: no history", true, live, QList<QMEntry*> { live, other },
            { MenuTag::wordsCount, MenuTag::charactersCount, MenuTag::edit, MenuTag::share, MenuTag::exportItem,
                MenuTag::openIn, MenuTag::trash } },
        { "a trashed entry in the selection", true, live, QList<QMEntry*> { live, inTrash },
            { MenuTag::restore, MenuTag::deletePermanently } },
        { "nothing to act on", true, nullptr, QList<QMEntry*> {},
            { MenuTag::wordsCount, MenuTag::charactersCount, MenuTag::edit, MenuTag::share, MenuTag::exportItem,
                MenuTag::openIn } },
    };
    for (const Case& c : cases) {
        signedIn = c.signedIn;
        // A new menu for each case, so nothing carries over from the one before. The second
        // argument asks for the count rows; the next test shows that false leaves them out.
        ContextualEntryMenu menu(&context(), true, &window);
        menu.setEntry(c.clicked);
        menu.setEntries(c.entries);
        menu.validateItems();
        EXPECT_EQ(visibleTags(menu), c.expected) << c.name;
    }
}

TEST_F(QMXEntryMenusTest, the_count_rows_add_up_all_the_entries_once)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("one two three"));
    QMEntry* two = entry(travel, day(3, 2), QStringLiteral("four five"));
    ContextualEntryMenu menu(&context(), true, &window);
    menu.setEntry(one);
    menu.setEntries(QList<QMEntry*> { one, two });
    // `one` is both clicked and selected. Counted twice, it would make the words below 3 + 3 + 2 =
    // 8 instead of 5.
    EXPECT_EQ(menu.allEntries().size(), 2) << "the clicked entry in the selection counts once";
    menu.menuNeedsUpdate();
    const QMXContextualEntryMenuCounts counts = QMXContextualEntryMenuCounts::countsFromEntries(menu.allEntries());
    EXPECT_EQ(counts.words, 5u);
    EXPECT_EQ(counts.entries, 2u);
    // The row holds its label, a tab and the number in the user's locale, so the expected text is
    // formatted through QLocale too.
    EXPECT_EQ(menu.itemWithTag(MenuTag::wordsCount)->text(), QStringLiteral("Words\t%1").arg(QLocale().toString(5)));
    // The expected number comes from the counts object, so this checks what the row displays and
    // not how characters are counted.
    EXPECT_EQ(menu.itemWithTag(MenuTag::charactersCount)->text(),
        QStringLiteral("Characters\t%1").arg(QLocale().toString(qulonglong(counts.chars))));
    // The count rows only inform, so they cannot be chosen.
    EXPECT_FALSE(menu.itemWithTag(MenuTag::wordsCount)->isEnabled());
    ContextualEntryMenu plain(&context(), false, &window);
    // Made without count rows, the menu has no such item to find, and the lookup gives null.
    EXPECT_EQ(plain.itemWithTag(MenuTag::wordsCount), nullptr);
}

TEST_F(QMXEntryMenusTest, trash_without_a_window_to_take_it_trashes_and_forgets_the_entries)
{
    // With the confirmation on, trashing may ask first, and nobody here would answer. Tests that
    // depend on this preference set it themselves, as its value outlives a test.
    QMXPrefs::s().setShouldDisplayTrashConfirmation(false);
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("to trash"));
    ContextualEntryMenu menu(&context(), false, &window);
    menu.setEntry(one);
    menu.setEntries(QList<QMEntry*> { one });
    // No controller has been set on the window to take the command, so the menu has to do the work
    // itself.
    menu.deleteItemClicked();
    EXPECT_TRUE(one->inTrashJournal());
    EXPECT_EQ(menu.entry(), nullptr);
    // The selection goes back to unset, which is not the same as an empty list.
    EXPECT_FALSE(menu.entries().has_value());

    // Restore with nobody taking it brings it back and saves.
    menu.setEntry(one);
    // The entry had to be set again just above, because trashing made the menu forget it.
    menu.restoreItemClicked();
    EXPECT_FALSE(one->inTrashJournal());
    EXPECT_FALSE(context().hasChanges());
}

// Follows the trash question through its first showing and a cancel, then checks that the next
// trashing goes ahead unasked, and last that permanent deletion asks although the preference is
// now off.
TEST_F(QMXEntryMenusTest, trashing_asks_once_and_permanent_deletion_always)
{
    QMXPrefs::s().setShouldDisplayTrashConfirmation(true);
    QMEntry* first = entry(travel, day(3, 1), QStringLiteral("first"));
    QMEntry* second = entry(travel, day(3, 2), QStringLiteral("second"));
    {
        // The second argument chooses between trash (false) and permanent deletion (true). The
        // block ends this alert's life before the next one is made.
        QMXDeleteEntriesConfirmationAlert alert(QList<QMEntry*> { first, second }, false, &window);
        EXPECT_EQ(alert.messageText(), QStringLiteral("Move to Trash"));
        EXPECT_EQ(
            alert.informativeText(), QStringLiteral("You can recover entries from Trash, or delete them permanently."));
        EXPECT_EQ(buttonTitles(alert), (QStringList { "Trash", "Cancel" }));
        EXPECT_FALSE(alert.performActionIfPossibleInWindow(&window)) << "the first trash asks";
        // Starts empty, so that a callback that never ran is told apart from one that answered
        // false.
        std::optional<bool> answered;
        alert.presentConfirmationInWindow(&window, [&](bool done) { answered = done; });
        settle();
        // Index 1 is Cancel, by the button order checked above. The settle() calls around the
        // click let the sheet appear first and its answer arrive afterwards.
        alert.buttons().at(1)->click();
        settle();
        EXPECT_EQ(answered, false);
        EXPECT_FALSE(first->inTrashJournal());
    }
    EXPECT_FALSE(QMXPrefs::s().shouldDisplayTrashConfirmation()) << "asked once, even when cancelled";
    QMXDeleteEntriesConfirmationAlert again(QList<QMEntry*> { second }, false, &window);
    // True means that the action was carried out without a question.
    EXPECT_TRUE(again.performActionIfPossibleInWindow(&window));
    EXPECT_TRUE(second->inTrashJournal());

    QList<QMEntry*> five;
    for (int index = 0; index < 5; ++index)
        five.append(entry(home, day(4, index + 1), QStringLiteral("e%1").arg(index)));
    // Counted after the five entries exist, so the deletion must bring the total down by exactly
    // five.
    const qint64 before = QMEntryQueries::totalEntryCount(context());
    QMXDeleteEntriesConfirmationAlert permanent(five, true, &window);
    EXPECT_EQ(permanent.messageText(), QStringLiteral("Are you sure you want to delete 5 entries permanently?"));
    EXPECT_EQ(buttonTitles(permanent), (QStringList { "Delete", "Cancel" }));
    EXPECT_FALSE(permanent.performActionIfPossibleInWindow(&window)) << "permanent deletion always asks";
    std::optional<bool> answered;
    permanent.presentConfirmationInWindow(&window, [&](bool done) { answered = done; });
    settle();
    // Index 0 is Delete here.
    permanent.buttons().at(0)->click();
    settle();
    EXPECT_EQ(answered, true);
    EXPECT_EQ(QMEntryQueries::totalEntryCount(context()), before - 5);
}

// Builds the submenu for one, three and no entries and compares titles, enabled states and journal
// marks.
TEST_F(QMXEntryMenusTest, the_edit_submenu_offers_what_its_entries_allow)
{
    QMEntry* a = entry(travel, day(3, 1), QStringLiteral("a"));
    QMEntry* b = entry(travel, day(3, 2), QStringLiteral("b"));
    QMEntry* c = entry(home, day(3, 3), QStringLiteral("c"));
    // Separators are not filtered out and would show up as empty strings, so the lists below also
    // state that the submenu has none.
    const auto titles = [](QMenu& menu) {
        QStringList list;
        for (QAction* item : menu.actions())
            list.append(item->text());
        return list;
    };
    // The provider captures this variable by reference, so a new value here is what later menus
    // are given.
    QList<QMEntry*> current { a };
    QMXMenuEditEntry one;
    one.setContext(&context());
    one.setEntryProvider([&] { return current; });
    // The items are there after the update; validateItems() then settles which of them are
    // enabled.
    one.menuNeedsUpdate();
    one.validateItems();
    EXPECT_EQ(titles(one), (QStringList { "Move to...", "Copy to...", "Tag", "Date", "Location", "Pin", "Favorite" }));
    EXPECT_TRUE(one.itemWithTag(QMXMenuEditEntry::date)->isEnabled());
    // Travel comes first because the fixture gives it sort order 1 and Home 2.
    QAction* travelItem = one.moveToMenu()->actions().at(0);
    EXPECT_EQ(travelItem->text(), QStringLiteral("Travel"));
    EXPECT_TRUE(travelItem->isChecked()) << "one entry's journal carries the on mark";

    current = { a, b, c };
    QMXMenuEditEntry three;
    three.setContext(&context());
    three.setEntryProvider([&] { return current; });
    three.menuNeedsUpdate();
    three.validateItems();
    // Several entries add Merge and change the location item's title, while Date stays in the list
    // but is disabled.
    EXPECT_EQ(titles(three),
        (QStringList { "Move to...", "Copy to...", "Merge", "Tag", "Date", "Multiple Locations", "Pin", "Favorite" }));
    EXPECT_FALSE(three.itemWithTag(QMXMenuEditEntry::date)->isEnabled());
    // A QAction's checked flag knows only on and off, so the mixed state is read from a property
    // of the item.
    EXPECT_EQ(three.moveToMenu()->actions().at(0)->property("qm_state").toInt(), int(Qt::PartiallyChecked))
        << "several entries mark their journals mixed";

    current = {};
    QMXMenuEditEntry none;
    none.setContext(&context());
    none.setEntryProvider([&] { return current; });
    none.menuNeedsUpdate();
    none.validateItems();
    // Without entries the location item is absent altogether, while tag and pin are present but
    // disabled.
    EXPECT_EQ(none.itemWithTag(QMXMenuEditEntry::location), nullptr);
    EXPECT_FALSE(none.itemWithTag(QMXMenuEditEntry::tag)->isEnabled());
    EXPECT_FALSE(none.itemWithTag(QMXMenuEditEntry::pin)->isEnabled());
}

TEST_F(QMXEntryMenusTest, the_edit_submenus_place_item_is_the_place_menu_whose_edit_opens_the_location_editor)
{
    // Counts each request by kind, so the test can show that the location editor was asked for and
    // that nothing else was.
    struct Presenter : QMXMenuEditEntryDelegate {
        void presentTagSelection() override { ++tags; }
        void presentLocationSelection() override { ++locations; }
        void editDateClicked() override { ++dates; }
        int tags = 0;
        int locations = 0;
        int dates = 0;
    } presenter;
    QMLocation* pier = QMLocation::insertInManagedObjectContext(&context());
    pier->setLatitudeValue(-33.8688);
    pier->setLongitudeValue(151.2093);
    pier->setPlaceName(QStringLiteral("Pier"));
    QMEntry* located = entry(travel, day(4, 1), QStringLiteral("located"));
    located->setLocation(pier);
    // Stays without a location, for the cases where a place is missing from part or all of the
    // selection.
    QMEntry* nowhere = entry(travel, day(4, 2), QStringLiteral("nowhere"));
    saveIfPossible(context());
    const auto titles = [](QMenu& menu) {
        QStringList list;
        for (QAction* item : menu.actions()) {
            if (!item->isSeparator())
                list.append(item->text());
        }
        return list;
    };
    // Gives the first item with that title, or null when there is none.
    const auto itemTitled = [](QMenu& menu, const QString& title) -> QAction* {
        for (QAction* item : menu.actions()) {
            if (item->text() == title)
                return item;
        }
        return nullptr;
    };
    struct Case {
        const char* name;
        QList<QMEntry*> entries;
        QString title;
        QStringList placeItems;
    };
    // The place's own actions appear only when a single entry has a place. With two entries, Edit
    // alone remains, even though one of them is located.
    const Case cases[] = {
        { "one entry with a place", { located }, QStringLiteral("Location"),
            { "Open in Quillmark Map", "Open in Map Application", "Open in Google Maps", "Copy Address", "Remove",
                "Edit" } },
        { "one entry without a place", { nowhere }, QStringLiteral("Location"), { "Edit" } },
        { "two entries, one without a place", { located, nowhere }, QStringLiteral("Multiple Locations"), { "Edit" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QMXMenuEditEntry edit;
        edit.setContext(&context());
        edit.setPresentationDelegate(&presenter);
        edit.setEntryProvider([&] { return test.entries; });
        edit.menuNeedsUpdate();
        edit.validateItems();
        QAction* item = edit.itemWithTag(QMXMenuEditEntry::location);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), test.title);
        // The cast gives null for a plain QMenu, so it proves the kind of submenu and not merely
        // that there is one.
        auto* placeMenu = qobject_cast<QMXLocationMenu*>(item->menu());
        ASSERT_NE(placeMenu, nullptr) << "the item carries the place's own menu";
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(titles(*placeMenu), test.placeItems);
        // The place menu works on the whole selection in the same order, including the entry
        // without a place.
        EXPECT_EQ(placeMenu->entries(), test.entries);
        // The presenter is shared by all cases, so the check is for one more call than before and
        // not for a fixed total.
        const int before = presenter.locations;
        QAction* editPlace = itemTitled(*placeMenu, QStringLiteral("Edit"));
        ASSERT_NE(editPlace, nullptr);
        editPlace->trigger();
        EXPECT_EQ(presenter.locations, before + 1) << "the place menu's Edit opens the location editor";
        // These counters are never reset, so they must stay at zero through every case.
        EXPECT_EQ(presenter.tags, 0);
        EXPECT_EQ(presenter.dates, 0);
    }
}

TEST_F(QMXEntryMenusTest, pin_and_favorite_follow_their_mark_and_save)
{
    QMEntry* a = entry(travel, day(3, 1), QStringLiteral("a"));
    QMEntry* b = entry(travel, day(3, 2), QStringLiteral("b"));
    a->setIsPinnedValue(true);
    saveIfPossible(context());
    // The mark is on when all flags are set, mixed when only some are, and off for an empty list,
    // where "all of them" could otherwise be taken as true.
    EXPECT_EQ(QMXMenuEditEntry::stateForFlags({ true, false }), Qt::PartiallyChecked);
    EXPECT_EQ(QMXMenuEditEntry::stateForFlags({}), Qt::Unchecked);
    EXPECT_EQ(QMXMenuEditEntry::stateForFlags({ true, true }), Qt::Checked);

    const QList<QMEntry*> both { a, b };
    QMXMenuEditEntry mixed;
    mixed.setContext(&context());
    mixed.setEntryProvider([&] { return both; });
    mixed.menuNeedsUpdate();
    EXPECT_EQ(mixed.pinState(), Qt::PartiallyChecked);
    // A mixed mark sets every entry. Were each entry toggled by itself, `a` would lose its pin
    // while `b` gained one.
    mixed.itemWithTag(QMXMenuEditEntry::pin)->trigger();
    EXPECT_TRUE(a->isPinnedValue());
    EXPECT_TRUE(b->isPinnedValue()) << "a mixed mark pins both";
    EXPECT_FALSE(context().hasChanges());

    // A second menu reads the entries afresh and now finds both pinned, so choosing the item takes
    // both pins away.
    QMXMenuEditEntry pinned;
    pinned.setContext(&context());
    pinned.setEntryProvider([&] { return both; });
    pinned.menuNeedsUpdate();
    EXPECT_EQ(pinned.pinState(), Qt::Checked);
    pinned.itemWithTag(QMXMenuEditEntry::pin)->trigger();
    EXPECT_FALSE(a->isPinnedValue());
    EXPECT_FALSE(b->isPinnedValue());

    // Favorite follows the same rule from the other side: neither entry is starred, so both become
    // so.
    pinned.itemWithTag(QMXMenuEditEntry::favorite)->trigger();
    EXPECT_TRUE(a->starredValue());
    EXPECT_TRUE(b->starredValue());
}

TEST_F(QMXEntryMenusTest, moving_stops_at_an_entry_that_cannot_change_and_keeps_the_ones_before)
{
    QMEntry* first = entry(travel, day(3, 1), QStringLiteral("first"));
    QMEntry* gone = trashed(QStringLiteral("in the trash"));
    QMEntry* third = entry(travel, day(3, 3), QStringLiteral("third"));
    // The order matters: the trashed entry stands between two that could move, so the test can
    // tell stopping there from skipping it or from refusing the whole list.
    const QList<QMEntry*> list { first, gone, third };
    QMXMenuEditEntry menu;
    menu.setContext(&context());
    menu.setEntryProvider([&] { return list; });
    menu.menuNeedsUpdate();
    QAction* homeItem = nullptr;
    for (QAction* item : menu.moveToMenu()->actions()) {
        if (item->text() == QStringLiteral("Home"))
            homeItem = item;
    }
    // Stops the test here if the journal is not offered, as the next line uses the pointer.
    ASSERT_NE(homeItem, nullptr);
    homeItem->trigger();
    EXPECT_EQ(first->journal(), home);
    EXPECT_TRUE(gone->inTrashJournal());
    EXPECT_EQ(third->journal(), travel) << "nothing from the read-only entry on";
    EXPECT_FALSE(context().hasChanges()) << "what moved is saved";

    // Copy takes every entry, read-only or not.
    QAction* copyHome = nullptr;
    for (QAction* item : menu.copyToMenu()->actions()) {
        if (item->text() == QStringLiteral("Home"))
            copyHome = item;
    }
    // Taken after the move, so the entry that has just arrived in Home is already included and the
    // three copies are all that can be added.
    const qsizetype before = home->entriesSet().count();
    copyHome->trigger();
    EXPECT_EQ(home->entriesSet().count(), before + 3);
}

TEST_F(QMXEntryMenusTest, share_copies_one_entry_link_and_mails_the_text)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("Tea & cake = joy"));
    // A known identifier, so that the expected link can be written out below.
    one->setUuid(QStringLiteral("ABC123"));
    QMEntry* two = entry(travel, day(3, 2), QStringLiteral("second"));
    QMEntry* three = entry(travel, day(3, 3), QStringLiteral("third"));
    QMXMenuShareEntry many(&window);
    // The entries are handed over directly here, while the menu further down gets its entry from a
    // provider; both ways are covered.
    many.setEntries({ one, two, three });
    many.menuWillOpen();
    // A link names one entry, so copying it is not offered for three.
    EXPECT_FALSE(many.copyEntryURLItem()->isEnabled());
    EXPECT_NE(many.serviceItem(QMXMenuShareEntry::Service::email), nullptr) << "the share targets stay for several";
    EXPECT_EQ(many.entrySharedItems().size(), 3);

    QMXMenuShareEntry single(&window);
    single.setEntryProvider([&] { return QList<QMEntry*> { one }; });
    // Stands in for the code that builds links. The test's scheme and the identifier together make
    // up the text expected on the clipboard.
    single.setEntryIDToURLBlock(
        [](const QString& id) { return QUrl(QStringLiteral("quillmark://view?entryId=") + id); });
    // The entries are taken up when the menu opens, so this has to come before the item is looked
    // at.
    single.menuWillOpen();
    ASSERT_TRUE(single.copyEntryURLItem()->isEnabled());
    single.copyEntryURLItem()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("quillmark://view?entryId=ABC123"));

    // Email asks the window to mail the entries, in the menu's order; the
    // window writes the message.
    MailCommandCatcher catcher;
    // Puts the catcher where the e-mail command looks for a handler: the controller of the menus'
    // window.
    platform::ResponderChain::setWindowController(&window, &catcher);
    const struct {
        QMXMenuShareEntry* menu;
        QList<QMEntry*> mailed;
    } cases[] = { { &single, { one } }, { &many, { one, two, three } } };
    for (const auto& c : cases) {
        // Emptied for each case, so the size below counts the commands of this click alone.
        catcher.mailed.clear();
        QAction* email = c.menu->serviceItem(QMXMenuShareEntry::Service::email);
        ASSERT_NE(email, nullptr);
        email->trigger();
        // Checked without settle(), so the command must reach the window during trigger(). It is
        // an ASSERT because first() needs an element.
        ASSERT_EQ(catcher.mailed.size(), 1) << "one e-mail command per click";
        EXPECT_EQ(catcher.mailed.first(), c.mailed);
    }
    // The window belongs to the fixture and outlives the catcher, so the pointer is taken back
    // before the catcher goes out of scope.
    platform::ResponderChain::setWindowController(&window, nullptr);
}

TEST_F(QMXEntryMenusTest, open_in_enables_the_single_entry_items_for_exactly_one_entry)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("one"));
    QMEntry* two = entry(travel, day(3, 2), QStringLiteral("two"));
    // Read by reference through the block below, so a later assignment changes what the menu sees.
    QList<QMEntry*> current { one, two };
    QMXMenuOpenWithEntry menu(&window);
    menu.setEntriesBlock([&] { return current; });
    menu.menuNeedsUpdate();
    menu.validateItems();
    for (QAction* item : { menu.newWindowItem(), menu.mapItem(), menu.mapsApplicationItem() })
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // One item is called Maps, as the journal window's pane.
    EXPECT_EQ(menu.mapItem()->text(), QStringLiteral("Maps"));
    EXPECT_EQ(menu.mapsApplicationItem()->text(), QStringLiteral("Map Application"));
    EXPECT_EQ(menu.jsonMenu()->menuAction()->text(), QStringLiteral("JSON"));
    EXPECT_EQ(menu.pdfMenu()->menuAction()->text(), QStringLiteral("PDF"));
    EXPECT_EQ(menu.txtMenu()->menuAction()->text(), QStringLiteral("Plain Text / Markdown"));
    // The file format submenus remain available for two entries, unlike the three items above.
    EXPECT_TRUE(menu.jsonMenu()->menuAction()->isEnabled());
    current = { one };
    // Validation alone asks the block again, so the enabled states follow the new selection
    // without rebuilding the menu.
    menu.validateItems();
    EXPECT_TRUE(menu.newWindowItem()->isEnabled());
    EXPECT_EQ(menu.entryIDs(), QList<platform::ManagedObjectID> { one->objectID() });
    EXPECT_TRUE(QMXMenuOpenWithEntry::geoURLForEntry(one).isEmpty()) << "no place, no map link";
}

TEST_F(QMXEntryMenusTest, the_default_application_comes_first_under_its_own_separator)
{
    // Beta is given before Alpha, so Alpha can come first only by being the default. The second
    // list, without a default, shows that the given order is otherwise kept and not sorted by
    // name.
    const QList<QMXDesktopApplication> apps {
        { QStringLiteral("b.desktop"), QStringLiteral("Beta"), {}, QStringLiteral("beta %f"), {} },
        { QStringLiteral("a.desktop"), QStringLiteral("Alpha"), {}, QStringLiteral("alpha %f"), {} },
    };
    QString defaultID = QStringLiteral("a.desktop");
    // Both functions ignore the MIME type they are given and read local variables, so changing
    // defaultID takes effect at the next update.
    QMXMenuOpenWithFile::setApplicationSource(
        [&](const QString&) { return apps; }, [&](const QString&) { return defaultID; });
    QMXMenuOpenWithFile* menu = QMXMenuOpenWithFile::menuForPDF(&window);
    EXPECT_EQ(menu->mimeType(), QStringLiteral("application/pdf"));
    menu->menuNeedsUpdate();
    QStringList shown;
    for (QAction* item : menu->actions())
        shown.append(item->isSeparator() ? QStringLiteral("--") : item->text());
    EXPECT_EQ(shown, (QStringList { "Alpha", "--", "Beta" }));
    defaultID.clear();
    // The same menu is updated again, so the earlier items and the separator must be cleared and
    // not added to.
    menu->menuNeedsUpdate();
    shown.clear();
    for (QAction* item : menu->actions())
        shown.append(item->isSeparator() ? QStringLiteral("--") : item->text());
    EXPECT_EQ(shown, (QStringList { "Beta", "Alpha" })) << "no default, no separator";

    // Without a producer nothing is opened; with one the file reaches the app.
    QList<QPair<QString, QString>> opens;
    // Records the request instead of starting a program, and reports success.
    QMXMenuOpenWithFile::setOpener([&](const QMXDesktopApplication& app, const QString& file) {
        opens.append({ app.desktopID, file });
        return true;
    });
    menu->itemSelected(menu->actions().at(0));
    // Gives an opening that finishes later the time to arrive, so the empty list below means more
    // than that it had not happened yet.
    settle();
    EXPECT_TRUE(opens.isEmpty());
    const QString file = QDir(directory).filePath(QStringLiteral("made.pdf"));
    fileWith(file, "%PDF-1.4");
    // Reports the finished file at once through the completion, whose URL must reach the opener as
    // a local path.
    menu->setProduceFile(
        [&](QMXMenuOpenWithFile*, QMXMenuOpenWithFile::FileCompletion done) { done(QUrl::fromLocalFile(file)); });
    menu->itemSelected(menu->actions().at(0));
    settle();
    // The default was cleared above, so the first action is Beta, and its identifier is the one
    // expected.
    EXPECT_EQ(opens, (QList<QPair<QString, QString>> { { QStringLiteral("b.desktop"), file } }));
}

// Checks the argument list built from an application's Exec line, field by field, without starting
// anything.
TEST(QMXDesktopApplicationsTest, a_file_goes_to_the_program_as_one_argument_whatever_its_name)
{
    struct Case {
        const char* exec;
        QStringList expected;
    };
    // Spaces, a semicolon, a dollar sign and quotes would each mean something to a shell. The
    // expected lists hold this name as one unchanged element.
    const QString file = QStringLiteral("/tmp/a b; rm -rf $HOME \"x\".pdf");
    // %U becomes the file's URL, while %f and %F become its path. %i adds nothing here, and %%
    // becomes a single percent sign. An Exec line without a file code gets the path at its end.
    // Quotes group words and vanish, and an escaped quote inside them stays as a plain one.
    const QList<Case> cases = {
        { "evince %U", { "evince", QUrl::fromLocalFile(file).toString() } },
        { "okular --unique %f", { "okular", "--unique", file } },
        { "\"/opt/My App/run\" --open %F %i", { "/opt/My App/run", "--open", file } },
        { "viewer", { "viewer", file } },
        { "tool --percent=100%% %f", { "tool", "--percent=100%", file } },
        { "sh -c \"echo \\\"hi\\\"\" %f", { "sh", "-c", "echo \"hi\"", file } },
    };
    for (const Case& c : cases) {
        const QMXDesktopApplication app { QStringLiteral("x.desktop"), QStringLiteral("X"), {},
            QString::fromLatin1(c.exec), {} };
        EXPECT_EQ(QMXDesktopApplications::commandForOpening(app, file), c.expected) << c.exec;
    }
    // An unclosed quote makes the whole line unusable: the result is empty and not the words
    // before the quote.
    EXPECT_TRUE(QMXDesktopApplications::splitExec(QStringLiteral("broken \"quote")).isEmpty());
}

// Writes three desktop entries and a defaults list into a scratch folder, points the XDG variables
// there, and reads the applications back.
TEST(QMXDesktopApplicationsTest, applications_are_read_from_the_data_folders_with_the_default_first)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("xdg"));
    // The folders come first, as opening a file for writing does not create its parent folders.
    QDir(root).mkpath(QStringLiteral("data/applications"));
    QDir(root).mkpath(QStringLiteral("config"));
    // The ASSERT returns from this lambda only, so a file that cannot be written shows up as a
    // failure here and again in the lists below.
    const auto write = [&](const QString& relative, const QByteArray& bytes) {
        QFile file(QDir(root).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Claims both PDF and plain text; the second claim matters for the last check of this test.
    write(QStringLiteral("data/applications/zed.desktop"),
        "[Desktop Entry]\nType=Application\nName=Zed Viewer\nExec=zed %f\nMimeType=application/pdf;text/plain;\n");
    write(QStringLiteral("data/applications/able.desktop"),
        "[Desktop Entry]\nType=Application\nName=Able Reader\nExec=able %U\nMimeType=application/pdf;\n");
    // Claims PDF as well, but NoDisplay=true must keep it out of the list.
    write(QStringLiteral("data/applications/hidden.desktop"),
        "[Desktop Entry]\nType=Application\nName=Hidden\nExec=h %f\nNoDisplay=true\nMimeType=application/pdf;\n");
    // Makes Zed the default for PDF and names nothing for plain text.
    write(QStringLiteral("config/mimeapps.list"), "[Default Applications]\napplication/pdf=zed.desktop;\n");
    // Given back afterwards: the later tests' files stay in the private home.
    const testsupport::ScopedEnvironment dataHome(
        "XDG_DATA_HOME", QDir(root).filePath(QStringLiteral("data")).toUtf8());
    // The folder "none" is never created, so the applications installed on the machine cannot slip
    // into the result.
    const testsupport::ScopedEnvironment dataDirs(
        "XDG_DATA_DIRS", QDir(root).filePath(QStringLiteral("none")).toUtf8());
    const testsupport::ScopedEnvironment configHome(
        "XDG_CONFIG_HOME", QDir(root).filePath(QStringLiteral("config")).toUtf8());
    const testsupport::ScopedEnvironment configDirs(
        "XDG_CONFIG_DIRS", QDir(root).filePath(QStringLiteral("none")).toUtf8());
    QStringList names;
    for (const QMXDesktopApplication& app :
        QMXDesktopApplications::applicationsForMimeType(QStringLiteral("application/pdf")))
        names.append(app.name);
    // By name Able would come before Zed, so this order shows that the default was put first.
    EXPECT_EQ(names, (QStringList { "Zed Viewer", "Able Reader" }));
    // Zed can open plain text, but being able to open a type does not make a program its default.
    EXPECT_EQ(QMXDesktopApplications::defaultApplicationID(QStringLiteral("text/plain")), QString());
}

// Checks which items are accepted, then runs the sheet twice over an existing target: once
// cancelled, once accepted.
TEST_F(QMXEntryMenusTest, save_to_disk_copies_one_file_where_the_user_says)
{
    // The file need not exist, as only the form of the URL is looked at.
    EXPECT_TRUE(QMXSaveToDiskSharingService::canPerformWithItems(
        { QVariant(QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))) }));
    EXPECT_FALSE(
        QMXSaveToDiskSharingService::canPerformWithItems({ QVariant(QUrl(QStringLiteral("https://example.com/x"))) }));
    EXPECT_FALSE(QMXSaveToDiskSharingService::canPerformWithItems({}));
    EXPECT_FALSE(QMXSaveToDiskSharingService::canPerformWithItems(
        { QVariant(QUrl::fromLocalFile(QStringLiteral("/a"))), QVariant(QUrl::fromLocalFile(QStringLiteral("/b"))) }));
    // The same path as a plain string is refused, because it is not a URL.
    EXPECT_FALSE(QMXSaveToDiskSharingService::canPerformWithItems({ QVariant(QStringLiteral("/tmp/x.txt")) }));

    const QString source = QDir(directory).filePath(QStringLiteral("report.txt"));
    const QString target = QDir(directory).filePath(QStringLiteral("saved.txt"));
    fileWith(source, "the report");
    // Existing content makes both outcomes visible: it must survive the cancel and be replaced by
    // the save.
    fileWith(target, "an older file");
    QMXSaveToDiskSharingService service(&window, QUrl::fromLocalFile(source));
    EXPECT_EQ(service.defaultFilename(), QStringLiteral("report.txt"));
    EXPECT_EQ(QMXSaveToDiskSharingService::title(), QStringLiteral("Save to disk"));

    service.perform();
    settle();
    ASSERT_NE(service.savePanel(), nullptr);
    // The desktop's own chooser, saving under the source's name.
    EXPECT_FALSE(service.savePanel()->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(service.savePanel()->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(service.savePanel()->directory().path(), QDir::homePath());
    service.savePanel()->reject();
    settle();
    // The target is read only after settle(), when a copy wrongly started by the cancel could
    // already have shown.
    QFile untouched(target);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), QByteArray("an older file")) << "cancel leaves the disk alone";
    untouched.close();

    // The service can be used again after a cancel and puts up another sheet.
    service.perform();
    settle();
    ASSERT_NE(service.savePanel(), nullptr);
    // The panel opens in the home folder, so it is moved to the scratch folder, where the older
    // file lies.
    service.savePanel()->setDirectory(directory);
    auto* name = service.savePanel()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("report.txt")) << "the source's name is proposed";
    name->setText(QStringLiteral("saved.txt"));
    // Folder and typed name together must give the target's path. The call below goes through
    // QDialog because QFileDialog declares its own done() protected; as the function is virtual,
    // the file dialog's version still runs.
    ASSERT_EQ(service.savePanel()->selectedFiles(), QStringList { target });
    // Past the panel's own replace question, which the user answered.
    static_cast<QDialog*>(service.savePanel())->done(QDialog::Accepted);
    // Opens the file anew on each call, because the save puts another file in its place and a
    // handle kept open would go on showing the old one. A file that cannot be opened reads as
    // empty.
    const auto contents = [&] {
        QFile replaced(target);
        return replaced.open(QIODevice::ReadOnly) ? replaced.readAll() : QByteArray();
    };
    // The copy is made in the sheet's answer, which may come after done() returns, so the test
    // waits for the content instead of reading it once.
    EXPECT_TRUE(waitFor([&] { return contents() == QByteArray("the report"); })) << contents().toStdString();
}

} // namespace
