// The bar under an entry: which fields show for which entry, the tag chips,
// the heart, the menus and what their items change in the store, and the
// refresh that follows the entry at most once per five seconds.

#include "EntryMetadataTestSupport.h"

#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"
#include "Quillmark/EntryDisplay/WordCount/QMXEntryWordCounting.h"
#include "Quillmark/EntryDisplay/QMXMetadataFieldRow.h"
#include "Quillmark/EntryDisplay/WordCount/QMXWordCountPopover.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"
#include "QMXKit/EntryActions/QMXLocationMenu.h"
#include "QMXKit/Controls/QMXJournalSelectorMenu.h"
#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/Popovers/QMXHoverPopoverController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/ui/Alert.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <QTest>
#include <QTimer>

using namespace entrymetadatatest;

namespace {

// The throttle's wake-up runs its work on the main queue and waits for it,
// so the clock moves on another thread while the main queue is served.
void advanceOffTheMainThread(timing_test::FakeClock& clock, std::chrono::milliseconds step)
{
    // Written by the mover thread and polled by this one. With a plain bool that would be a data
    // race, and the loop below might never see the change.
    std::atomic<bool> done = false;
    // If advance ran on this thread, it would wait for main-queue work that this same thread has
    // to run, and neither could finish. The lambda holds references to locals, which stay valid
    // because of the join below.
    std::thread mover([&] {
        clock.advance(step);
        done = true;
    });
    // Both are served on each turn: the platform's main queue, where the throttle's work lands,
    // and Qt's event loop, for whatever that work posts there.
    while (!done) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::processEvents();
    }
    // The join has to come before mover goes out of scope, since destroying a joinable std::thread
    // ends the program. The mover has set done by now, so the wait is short.
    mover.join();
    // Work queued between the loop's last drain and the end of the advance runs here, so a caller
    // can read the refresh count straight away.
    platform::DispatchQueue::drainMainQueue();
}

// The texts are taken raw, ampersand markers included, and a separator becomes "-". A separator
// that turned up in a list compared against plain titles would therefore fail that comparison.
QStringList metadataMenuTitles(QMenu* menu)
{
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

// Gives the first action whose raw text equals the title exactly, dots included, and does not look
// into submenus. The null result matters too: tests use it to show that an item is absent, as with
// "Remove Activity".
QAction* metadataMenuAction(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

} // namespace

// Each test gets its own panel, already on screen at 855 by 40, reporting to a delegate that
// records what it is sent. The word count preference is forced on for the length of the test,
// whatever it was before.
class QMXEntryMetadataDetailViewControllerTest : public EntryMetadataFixture {
protected:
    void SetUp() override
    {
        EntryMetadataFixture::SetUp();
        // The preference is shared by the whole process, so its old value is kept for TearDown.
        // Otherwise the result of a later test would depend on which ones ran before it.
        wordCountWas = QMXPrefs::sharedPrefs().showWordCount();
        QMXPrefs::sharedPrefs().setShowWordCount(true);
        panel = std::make_unique<QMXEntryMetadataDetailViewController>();
        panel->setDelegate(&delegate);
        panel->view()->resize(855, 40);
        // A child widget counts as visible in Qt only when its ancestors are shown, so the
        // isVisible checks further down need the view on screen.
        panel->view()->show();
    }
    void TearDown() override
    {
        // The panel goes first, so that neither putting the preference back nor the base class's
        // teardown happens under a live panel.
        panel.reset();
        QMXPrefs::sharedPrefs().setShowWordCount(wordCountWas);
        EntryMetadataFixture::TearDown();
    }
    // Leaves the entry unsaved; the caller saves once it is fully set up. The tests look for
    // "Sunny" in the field and not for the 21 degrees, so the temperature's unit and format do not
    // matter to them.
    QMWeather* makeWeather(QMEntry* entry)
    {
        auto* weather = QMWeather::insertInManagedObjectContext(&context());
        weather->setTemperatureCelsius(21.0f);
        weather->setConditionsDescription(QStringLiteral("Sunny"));
        entry->setWeather(weather);
        return weather;
    }
    // Like makeWeather, this leaves saving to the caller. The accented name also takes a non-ASCII
    // character through to the field.
    void givePlace(QMEntry* entry)
    {
        auto* location = QMLocation::insertInManagedObjectContext(&context());
        location->setPlaceName(QStringLiteral("Harbour Café"));
        location->setLocalityName(QStringLiteral("Lisbon"));
        location->setLatitude(38.7);
        location->setLongitude(-9.1);
        entry->setLocation(location);
    }

    RecordingMetadataDelegate delegate;
    // Declared after delegate, and so destroyed before it, which keeps the panel's pointer to the
    // delegate valid even if the panel is still there when the fixture is destroyed.
    std::unique_ptr<QMXEntryMetadataDetailViewController> panel;
    bool wordCountWas = false;
};

TEST_F(QMXEntryMetadataDetailViewControllerTest, fields_show_what_the_entry_has)
{
    // The four flags after the name build the entry, and the last two say what should show. The
    // heart needs no column of its own, as it is expected exactly when the entry is starred, and
    // the journal is expected in each case.
    struct Case {
        const char* name;
        bool weather;
        bool place;
        bool starred;
        bool sortedByEditDate;
        bool expectWeather;
        bool expectPlace;
    };
    // The last row is the one to note: the entry has weather, a place and a star, yet with its
    // journal sorted by edit date the weather and place are expected hidden while the heart still
    // shows.
    const Case cases[] = {
        { "bare", false, false, false, false, false, false },
        { "weather and place", true, true, true, false, true, true },
        { "weather only", true, false, false, false, true, false },
        { "journal sorted by edit date", true, true, true, true, false, false },
    };
    for (const Case& c : cases) {
        // The journal is named after the case, so the text check below also shows that the panel
        // has moved on from the previous round's entry.
        QMJournal* journal = makeJournal(QString::fromLatin1(c.name));
        journal->setSortModeValue(c.sortedByEditDate ? JournalSortMode::editDate : JournalSortMode::entryDate);
        QMEntry* entry = makeEntry(QStringLiteral("one two three"), journal);
        if (c.weather)
            makeWeather(entry);
        if (c.place)
            givePlace(entry);
        entry->setStarredValue(c.starred);
        QMTestStore::save(context());
        panel->setEntry(entry);
        EXPECT_EQ(panel->journalTextField()->text(), QString::fromLatin1(c.name)) << c.name;
        // isHidden tells whether the field itself was hidden, so this check does not depend on its
        // parents being on screen.
        EXPECT_FALSE(panel->journalTextField()->isHidden()) << c.name;
        EXPECT_EQ(!panel->weatherTextField()->isHidden(), c.expectWeather) << c.name;
        EXPECT_EQ(!panel->placeTextField()->isHidden(), c.expectPlace) << c.name;
        EXPECT_EQ(!panel->favoriteButton()->isHidden(), c.starred) << c.name;
        // The text is looked at only where the field should show; what a hidden field holds is
        // left open.
        if (c.expectWeather) {
            EXPECT_TRUE(panel->weatherTextField()->text().contains(QStringLiteral("Sunny"))) << c.name;
        }
        if (c.expectPlace) {
            EXPECT_TRUE(panel->placeTextField()->text().contains(QStringLiteral("Harbour Café"))) << c.name;
        }
    }
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, word_count_follows_the_preference_at_once)
{
    QString text;
    for (int i = 0; i < 1234; ++i)
        text += QStringLiteral("word ");
    QMEntry* entry = makeEntry(text);
    // Overrides the value from SetUp before the entry is set, so the panel first shows this entry
    // with the count switched off.
    QMXPrefs::sharedPrefs().setShowWordCount(false);
    panel->setEntry(entry);
    EXPECT_TRUE(panel->wordCountTextField()->isHidden());
    EXPECT_EQ(panel->wordCountPopover(), nullptr) << "nothing shows on hover";

    // There is no second setEntry after this change: the panel has to notice the preference by
    // itself and fill in the count for the entry it already shows.
    QMXPrefs::sharedPrefs().setShowWordCount(true);
    settle();
    EXPECT_FALSE(panel->wordCountTextField()->isHidden());
    // 1234 is above a thousand so that the locale's digit grouping takes part: in US English the
    // field should read "1,234 Words". Building the expected text with QLocale keeps the test
    // independent of the machine's locale.
    EXPECT_EQ(panel->wordCountTextField()->text(), QLocale().toString(1234) + QStringLiteral(" Words"));
    ASSERT_NE(panel->wordCountPopover(), nullptr);
    EXPECT_EQ(QMXWordCountPopover::view()->entry(), entry);
}

// The footer counts the words a reader sees (the count the book uses too):
// no link address, no list number.
TEST_F(QMXEntryMetadataDetailViewControllerTest, word_count_is_of_the_words_a_reader_sees)
{
    // Six words count here: Read, the, guide, first, pack, sleep. The address in the link and the
    // markers "1." and "2." would raise the number if the raw Markdown were counted.
    QMEntry* entry
        = makeEntry(QStringLiteral("Read [the guide](https://example.org/guide) first.\n\n1. pack\n2. sleep"));
    panel->setEntry(entry);
    settle();
    EXPECT_FALSE(panel->wordCountTextField()->isHidden());
    EXPECT_EQ(panel->wordCountTextField()->text(), QStringLiteral("6 Words"));
}

// A body of millions of characters takes seconds to count: the panel shows
// without it and the count comes after, never over a later entry's.
TEST_F(
    QMXEntryMetadataDetailViewControllerTest, a_long_body_is_counted_after_the_panel_shows_and_a_late_count_is_dropped)
{
    QMXPrefs::sharedPrefs().setShowWordCount(true);
    QMEntry* longEntry = makeEntry(longListBody());
    QMEntry* shortEntry = makeEntry(QStringLiteral("Three short words"));
    // The expected text comes from the entry's own count through the popover's formatter, so the
    // test does not depend on how many words the long body holds.
    const QString longCount = QMXWordCountPopover::wordCountText(qint64(longEntry->wordCount()));
    // Guards the test itself: if the body counted as zero words, a label that simply said zero
    // would pass as a finished count.
    ASSERT_NE(longCount, QMXWordCountPopover::wordCountText(0));

    panel->setEntry(longEntry);
    // The label is read before any events are served. It has to be empty yet not hidden, which
    // shows that setEntry returned without counting and kept the field's place for the number.
    EXPECT_EQ(panel->wordCountTextField()->text(), QString()) << "counted on the main thread";
    EXPECT_FALSE(panel->wordCountTextField()->isHidden());
    // Two waits are needed: the first until the background work has ended, the second so that its
    // result can reach the label on this thread.
    ASSERT_TRUE(waitForBackgroundCounts());
    settle();
    EXPECT_EQ(panel->wordCountTextField()->text(), longCount);

    // The long entry's count is under way when the short one is shown.
    panel->setEntry(longEntry);
    // Nothing is served between the two setEntry calls, so the long count cannot have reached the
    // label yet. The short body is counted within the call, as the next line reads its number
    // without waiting.
    panel->setEntry(shortEntry);
    EXPECT_EQ(panel->wordCountTextField()->text(), QStringLiteral("3 Words"));
    ASSERT_TRUE(waitForBackgroundCounts());
    settle();
    // Read again once the long count has ended. A result applied without checking which entry is
    // on show would have replaced "3 Words" by now.
    EXPECT_EQ(panel->wordCountTextField()->text(), QStringLiteral("3 Words"));
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, tags_show_sorted_at_most_twenty_and_the_rest_as_a_count)
{
    struct Case {
        int tags;
        int expectFields;
        QString expectMore;
    };
    // 20 is the edge: twenty tags make twenty chips and no extra field. With 25 the first twenty
    // are shown and the rest become 25 - 20 = 5, hence "+5 more tags".
    const Case cases[] = { { 0, 0, {} }, { 3, 3, {} }, { 20, 20, {} }, { 25, 20, QStringLiteral("+5 more tags") } };
    for (const Case& c : cases) {
        QMEntry* entry = makeEntry(QStringLiteral("tagged"));
        // Made in reverse so that the order shown must come from sorting.
        for (int i = c.tags; i >= 1; --i)
            entry->addTagsObject(QMTag::tagWithName(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), context()));
        QMTestStore::save(context());
        panel->setEntry(entry);
        const QList<ClickableTextField*> fields = panel->tagFields();
        int chips = 0;
        QString more;
        QStringList names;
        // tagFields() returns the "more" field along with the chips, so the two are told apart by
        // object name. For 25 tags the list has 21 members, of which 20 are counted as chips.
        for (ClickableTextField* field : fields) {
            if (field->objectName() == QStringLiteral("moreTagsField")) {
                more = field->text();
            } else {
                ++chips;
                names.append(field->text());
            }
        }
        EXPECT_EQ(chips, c.expectFields) << c.tags;
        EXPECT_EQ(more, c.expectMore) << c.tags;
        // The names are padded to two digits, so plain text sorting agrees with the numbers: t02
        // comes before t10, where t2 would come after it.
        QStringList sorted = names;
        sorted.sort();
        EXPECT_EQ(names, sorted) << c.tags;
        // first() must not be called on an empty list, which the case without tags gives. That t01
        // leads also shows that sorting comes before the cut to twenty: cutting first could have
        // dropped it, as it was added last.
        if (!names.isEmpty()) {
            EXPECT_EQ(names.first(), QStringLiteral("t01")) << c.tags;
        }
    }
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, removing_the_tags_hides_the_row)
{
    QMEntry* entry = makeEntry(QStringLiteral("tagged"));
    entry->addTagsObject(QMTag::tagWithName(QStringLiteral("gone"), context()));
    QMTestStore::save(context());
    panel->setEntry(entry);
    // Has to be an ASSERT, because the next line calls first() on this list.
    ASSERT_EQ(panel->tagFields().size(), 1);
    EXPECT_TRUE(panel->tagFields().first()->isVisible());
    entry->setTags({});
    QMTestStore::save(context());
    // The refresh is called directly, so this test covers what a refresh does with the missing
    // tags and does not wait for the panel to follow the save.
    panel->setMetadataLabelText(entry);
    EXPECT_TRUE(panel->tagFields().isEmpty());
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, a_narrow_bar_leaves_out_the_last_tags_and_cuts_nothing)
{
    QMEntry* entry = makeEntry(QStringLiteral("narrow"));
    makeWeather(entry);
    givePlace(entry);
    for (int i = 1; i <= 12; ++i)
        entry->addTagsObject(QMTag::tagWithName(QStringLiteral("tag%1").arg(i, 2, 10, QLatin1Char('0')), context()));
    QMTestStore::save(context());
    panel->setEntry(entry);
    // The same panel is narrowed step by step, so each width starts from the layout of the one
    // before and fields shown earlier have to be taken away again.
    for (const int width : { 1400, 855, 560, 365, 200 }) {
        panel->view()->resize(width, 40);
        settle();
        QStringList shownTags;
        // Together the two flags check that the visible tags are an unbroken run from the start.
        // With shown, shown, hidden, shown, gapSeen is set at the third and outOfOrder at the
        // fourth, and it then stays set.
        bool gapSeen = false;
        bool outOfOrder = false;
        for (ClickableTextField* field : panel->tagFields()) {
            if (field->isVisible()) {
                shownTags.append(field->text());
                outOfOrder = outOfOrder || gapSeen;
            } else {
                gapSeen = true;
            }
        }
        EXPECT_FALSE(outOfOrder) << width << ": the last tags go first";
        // This covers the other fields of the row as well as the tags. A field may be left out
        // entirely, but one that shows must have at least its hinted width and end inside the row.
        for (QWidget* field : panel->fieldRow()->fields()) {
            if (!field->isVisible())
                continue;
            EXPECT_GE(field->width(), field->sizeHint().width())
                << width << " cuts " << qobject_cast<QLabel*>(field)->text().toStdString();
            // QRect::right() is left + width - 1, so a field that ends flush with the row's edge
            // gives one less than the row's width and passes.
            EXPECT_LE(field->geometry().right(), panel->fieldRow()->width()) << width;
        }
        // The journal and the place are required at 1400 and 855. At 560, 365 and 200 they may be
        // left out, but the rules above still hold for whatever shows.
        if (width >= 855) {
            EXPECT_TRUE(panel->journalTextField()->isVisible()) << width;
            EXPECT_TRUE(panel->placeTextField()->isVisible()) << width;
        }
        // Without this, a bar that hid its tags at each width would pass the checks above. It is a
        // lower bound and not twelve because text widths depend on the font.
        if (width == 1400) {
            EXPECT_GE(shownTags.size(), 3);
        }
    }
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, clicking_the_heart_unstars_and_saves)
{
    QMEntry* entry = makeEntry(QStringLiteral("loved"));
    entry->setStarredValue(true);
    QMTestStore::save(context());
    panel->setEntry(entry);
    ASSERT_FALSE(panel->favoriteButton()->isHidden());
    // A real mouse event and not a direct call, so the button has to be visible, enabled and
    // connected for the star to go.
    QTest::mouseClick(panel->favoriteButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(entry->starredValue());
    EXPECT_FALSE(context().hasChanges()) << "saved at once";
    EXPECT_TRUE(panel->favoriteButton()->isHidden());
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, trashed_entries_offer_no_content_actions)
{
    QMEntry* live = makeEntry(QStringLiteral("live"));
    QMEntry* trashed = makeEntry(QStringLiteral("trashed"), QMJournal::trashJournalInContext(context()));
    // The live entry comes first, so the controls have to be switched off from the enabled state,
    // not merely start out disabled.
    for (QMEntry* entry : { live, trashed }) {
        panel->setEntry(entry);
        const bool enabled = entry == live;
        EXPECT_EQ(panel->contentButton()->isEnabled(), enabled);
        EXPECT_EQ(panel->tagButton()->isEnabled(), enabled);
        EXPECT_EQ(panel->journalTextField()->isEnabled(), enabled);
        EXPECT_EQ(panel->weatherTextField()->isEnabled(), enabled);
        EXPECT_EQ(panel->placeTextField()->isEnabled(), enabled);
        // The handler is called directly and not through the button, which is disabled for the
        // trashed entry. The handler therefore has to refuse by itself.
        panel->contentMenuButtonClicked();
        EXPECT_EQ(panel->openMenu() != nullptr, enabled) << "the content menu opens only for a live entry";
        // A menu left open by the live entry would still be there in the next round, where
        // openMenu() has to be null.
        if (QMenu* menu = panel->openMenu())
            menu->close();
        settle();
    }
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, content_menu_lists_its_items_in_order)
{
    QMEntry* entry = makeEntry(QStringLiteral("menu"));
    panel->setEntry(entry);
    // The menu is built without being opened, so its items can be read with no popup on screen.
    // The test holds it and deletes it at the end.
    std::unique_ptr<QMenu> menu(panel->buildContentMenu());
    EXPECT_EQ(metadataMenuTitles(menu.get()),
        (QStringList { QStringLiteral("Move"), QStringLiteral("Tag"), QStringLiteral("Location"),
            QStringLiteral("Date"), QStringLiteral("Favorite"), QStringLiteral("Activity"), QStringLiteral("Template"),
            QStringLiteral("Browse Files..."), QStringLiteral("Record Video..."),
            QStringLiteral("Add Media from Today") }));
    QAction* location = metadataMenuAction(menu.get(), QStringLiteral("Location"));
    ASSERT_TRUE(location && location->menu());
    // The cast checks that the submenu is the location menu class itself, which is what gives
    // access to the entries it acts on.
    auto* locationMenu = qobject_cast<QMXLocationMenu*>(location->menu());
    ASSERT_TRUE(locationMenu);
    EXPECT_EQ(locationMenu->entries(), QList<QMEntry*> { entry }) << "the location menu acts on the shown entry alone";
    // The star is set in memory and not saved, and a second menu is built: the title is chosen
    // from the entry's state at the time of building.
    entry->setStarredValue(true);
    std::unique_ptr<QMenu> starred(panel->buildContentMenu());
    EXPECT_TRUE(metadataMenuAction(starred.get(), QStringLiteral("Un-Favorite")));
    EXPECT_FALSE(metadataMenuAction(starred.get(), QStringLiteral("Favorite")));
}

// "R&D" showed as "RD" in the Move and Template submenus, with Alt+D taken
// from the other items; "&&" showed as "&".
TEST_F(QMXEntryMetadataDetailViewControllerTest, journal_and_template_names_with_an_ampersand_show_as_written)
{
    // In a Qt menu text a single & marks the next letter and && stands for one &. To show as
    // written, "R&D" has to be set as "R&&D", and "&&" needs four.
    const QString names[]
        = { QStringLiteral("R&D"), QStringLiteral("Walks & Talks"), QStringLiteral("&&"), QStringLiteral("Q&&A") };
    // Each name is given to a journal and to a template, so one loop below can check both submenus
    // against the same list.
    for (const QString& name : names) {
        makeJournal(name);
        QMTemplate::createUserCreatedTemplateWithOrder(context())->setTitle(name);
    }
    panel->setEntry(makeEntry(QStringLiteral("lists")));
    std::unique_ptr<QMenu> menu(panel->buildContentMenu());
    QAction* move = metadataMenuAction(menu.get(), QStringLiteral("Move"));
    QAction* templates = metadataMenuAction(menu.get(), QStringLiteral("Template"));
    ASSERT_TRUE(move && move->menu() && templates && templates->menu());
    // As they open: the menu, then its submenu, each taking its Alt letters.
    QMetaObject::invokeMethod(menu.get(), "aboutToShow");
    for (QMenu* list : { move->menu(), templates->menu() }) {
        // Raising the signal by hand runs what is connected to it, as a real opening would,
        // without putting a menu on screen.
        QMetaObject::invokeMethod(list, "aboutToShow");
        const QList<QAction*> items = list->actions();
        for (const QString& name : names) {
            // Compares the title as a reader sees it, after markers are resolved, so an item may
            // carry a marker on some other letter and still match.
            const auto item = std::find_if(items.begin(), items.end(),
                [&name](const QAction* each) { return platform::titleAsShown(each->text()) == name; });
            ASSERT_NE(item, items.end()) << name.toStdString() << " in "
                                         << metadataMenuTitles(list).join(u'|').toStdString();
            // The letter that the unescaped name would claim, D for "R&D". The item must not
            // answer to it, since that would mean the name's own & was taken as a marker. A name
            // that claims no letter skips the check.
            const QChar marked = platform::mnemonicOf(name);
            if (!marked.isNull()) {
                EXPECT_NE(platform::mnemonicOf((*item)->text()), marked) << (*item)->text().toStdString();
            }
        }
    }
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, format_menu_sends_each_command_to_the_editor)
{
    QMEntry* entry = makeEntry(QStringLiteral("format"));
    panel->setEntry(entry);
    std::unique_ptr<QMenu> menu(panel->buildFormatMenu());
    // Header 1 and Header 6 stand for the six headers, so 13 of the 18 items are triggered here;
    // the total is checked by counting at the end.
    const struct {
        const char* title;
        const char* command;
    } cases[] = {
        { "Clear", "removeFormatting" },
        { "Code Span", "doCodeSpan" },
        { "Quote Block", "doQuote" },
        { "Code Block", "doCodeBlock" },
        { "Rule Line", "doRuleLine" },
        { "List", "doList" },
        { "Check List", "doTask" },
        { "Numbered List", "doNumberedList" },
        { "Header 1", "doHeader1" },
        { "Header 6", "doHeader6" },
        { "Bold", "doBold" },
        { "Italic", "doItalic" },
        { "Highlight", "doHighlight" },
    };
    for (const auto& c : cases) {
        QAction* action = metadataMenuAction(menu.get(), QString::fromLatin1(c.title));
        ASSERT_TRUE(action) << c.title;
        // Cleared before each trigger, so the comparison with a one-element list also proves that
        // the item sent its command exactly once.
        delegate.commands.clear();
        action->trigger();
        EXPECT_EQ(delegate.commands, QStringList { QString::fromLatin1(c.command) }) << c.title;
    }
    int separators = 0;
    for (QAction* action : menu->actions())
        separators += action->isSeparator() ? 1 : 0;
    // 1 + 1 + 1 + 3 + 3 + 6 + 3 = 18 items; with the six separators the menu has 24 actions.
    EXPECT_EQ(menu->actions().size() - separators, 18)
        << "Fonts, Clear, Code Span, 3 blocks, 3 lists, 6 headers, 3 styles";
    EXPECT_EQ(separators, 6);
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, activities_keep_the_step_count_and_can_be_removed)
{
    QMEntry* entry = makeEntry(QStringLiteral("walked"));
    panel->setEntry(entry);
    std::unique_ptr<QMenu> none(panel->buildActivityMenu());
    EXPECT_FALSE(metadataMenuAction(none.get(), QStringLiteral("Remove Activity"))) << "nothing to remove";
    // This counts actions, so a separator would add to the number as well as an item.
    EXPECT_EQ(none->actions().size(), 8);

    entry->setUserActivity(QMUserActivity::userActivityWithActivityName(QStringLiteral("Walking"), 4200, context()));
    // Saved here so that the later hasChanges checks speak of the menu's own work: if the menu did
    // not save, they would fail.
    QMTestStore::save(context());
    std::unique_ptr<QMenu> walking(panel->buildActivityMenu());
    ASSERT_TRUE(metadataMenuAction(walking.get(), QStringLiteral("Walking")));
    EXPECT_TRUE(metadataMenuAction(walking.get(), QStringLiteral("Walking"))->isChecked());
    EXPECT_FALSE(metadataMenuAction(walking.get(), QStringLiteral("Running"))->isChecked());
    // Choosing another activity changes the name but has to carry over the 4200 steps recorded
    // with the old one.
    metadataMenuAction(walking.get(), QStringLiteral("Running"))->trigger();
    ASSERT_TRUE(entry->userActivity());
    EXPECT_EQ(entry->userActivity()->activityName(), QStringLiteral("Running"));
    // Compared as optionals, so a count that was lost and left empty fails just as a wrong number
    // does.
    EXPECT_EQ(entry->userActivity()->stepCount(), std::optional<qint64>(4200));
    EXPECT_FALSE(context().hasChanges());

    // Built anew, since the removal item depends on the entry having an activity when the menu is
    // made.
    std::unique_ptr<QMenu> running(panel->buildActivityMenu());
    QAction* remove = metadataMenuAction(running.get(), QStringLiteral("Remove Activity"));
    ASSERT_TRUE(remove);
    remove->trigger();
    EXPECT_EQ(entry->userActivity(), nullptr);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, a_journal_chosen_in_the_menu_gets_the_entry)
{
    QMEntry* entry = makeEntry(QStringLiteral("moving"));
    panel->setEntry(entry);
    EXPECT_EQ(panel->journalTextField()->text(), QStringLiteral("Work"));
    // The menu is not opened. It serves as the sender for the handler, which is called with the
    // chosen journal as though the user had picked it.
    QMXJournalSelectorMenu menu(entry, panel.get());
    panel->journalMenuSelectedJournal(menu, home);
    EXPECT_EQ(entry->journal(), home);
    EXPECT_FALSE(context().hasChanges());
    // No settle() comes before this check, so the label has to be updated within the handler and
    // not by the throttled refresh.
    EXPECT_EQ(panel->journalTextField()->text(), QStringLiteral("Home")) << "refreshed at once";
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, many_edits_refresh_the_bar_at_most_every_five_seconds)
{
    auto clock = std::make_shared<timing_test::FakeClock>();
    // Time for the throttle now moves only when the test advances it, so the ten edits below all
    // fall at one moment however slowly the machine runs. The clock goes in before the entry is
    // set.
    panel->setRefreshClock(clock);
    QMEntry* entry = makeEntry(QStringLiteral("start"));
    panel->setEntry(entry);
    settle();
    const int afterSet = panel->refreshCount();
    for (int i = 0; i < 10; ++i) {
        entry->setMarkdownText(QStringLiteral("edit %1").arg(i));
        QMTestStore::save(context());
        // Each save is followed by a settle, so a panel without the throttle would have had ten
        // chances to refresh.
        settle();
    }
    EXPECT_LE(panel->refreshCount() - afterSet, 1) << "the first edit may refresh at once, the rest wait";
    const int beforeWait = panel->refreshCount();
    // Six seconds is past the five-second limit. Exactly one refresh is expected whether or not
    // the first edit was shown at once, because later edits are waiting in both cases.
    advanceOffTheMainThread(*clock, std::chrono::seconds(6));
    EXPECT_EQ(panel->refreshCount(), beforeWait + 1) << "the folded edits refresh once";
    // A second step with no edits between: a throttle that kept firing on a timer would raise the
    // count here.
    advanceOffTheMainThread(*clock, std::chrono::seconds(6));
    EXPECT_EQ(panel->refreshCount(), beforeWait + 1) << "and nothing more without edits";
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, the_location_editor_opens_for_live_entries_only)
{
    QMEntry* live = makeEntry(QStringLiteral("live"));
    givePlace(live);
    QMTestStore::save(context());
    panel->setEntry(live);
    ASSERT_FALSE(panel->placeTextField()->isHidden());
    panel->showLocationEditor(panel->placeTextField());
    ASSERT_TRUE(panel->locationPopoverManager());
    // The editor is positioned at the control it was asked from, so the same call made with the
    // paperclip below has to move it there.
    EXPECT_EQ(panel->locationPopoverManager()->positioningView, panel->placeTextField());
    EXPECT_EQ(panel->locationPopoverManager()->entries, QList<QMEntry*> { live });
    panel->showLocationEditor(panel->contentButton());
    EXPECT_EQ(panel->locationPopoverManager()->positioningView, panel->contentButton())
        << "a button anchors on the paperclip";
    panel->closePopoversIfNecessary();
    settle();

    QMEntry* trashed = makeEntry(QStringLiteral("trashed"), QMJournal::trashJournalInContext(context()));
    panel->setEntry(trashed);
    // The trashed entry must leave the manager as it was, whether that is none or the one from the
    // live entry, so before and after are compared. QPointer turns null if the object is deleted
    // in between.
    QPointer<QObject> before = panel->locationPopoverManager();
    panel->showLocationEditor(panel->placeTextField());
    EXPECT_EQ(panel->locationPopoverManager(), before.data()) << "no editor for a trashed entry";
    EXPECT_EQ(panel->buildLocationMenu(), nullptr);
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, a_click_on_the_place_pins_its_details_with_actions_and_a_second_unpins)
{
    QMEntry* entry = makeEntry(QStringLiteral("placed"));
    givePlace(entry);
    QMTestStore::save(context());
    panel->setEntry(entry);
    ASSERT_NE(panel->locationPopoverViewController(), nullptr);
    EXPECT_EQ(panel->locationPopoverViewController()->entry(), entry);
    QMXHoverPopoverController* hover = panel->locationPopover();
    ASSERT_NE(hover, nullptr);
    // Has to stop the test on failure, as first() below needs a model to return.
    ASSERT_EQ(hover->models().size(), 1);
    EXPECT_EQ(hover->models().first()->trackingView, panel->placeTextField()) << "the details rest on the place";

    QMXHoverPopoverModel* details = hover->models().first();
    // A lambda, so each use looks at the current state. The popover is tested for null first,
    // before it is asked whether it is shown.
    const auto shown = [&] { return details->popover() && details->popover()->isShown(); };
    panel->placeTextField()->clickHandler();
    settle();
    // Pinned and shown are checked separately: keepOpen is the state that the click sets, and the
    // popover on screen is what follows from it.
    EXPECT_TRUE(hover->keepOpen());
    ASSERT_TRUE(shown()) << "the click opens the details";
    EXPECT_TRUE(panel->locationPopoverViewController()->shouldShowMenu());
    EXPECT_TRUE(panel->locationPopoverViewController()->menuView()->isVisible()) << "with their actions";

    // Edit in the details opens the location editor at the paperclip.
    panel->locationPopoverViewController()->actionButton(QStringLiteral("editLocation"))->click();
    settle();
    ASSERT_TRUE(panel->locationPopoverManager());
    // The details rest on the place field, but the editor opened from them is expected at the
    // paperclip.
    EXPECT_EQ(panel->locationPopoverManager()->positioningView, panel->contentButton());
    EXPECT_EQ(panel->locationPopoverManager()->entries, QList<QMEntry*> { entry });
    panel->closePopoversIfNecessary();
    settle();

    // This click has to open the details again. If the pin from the first click were still set
    // after the editor was used, it would be taken as the second click and would close them.
    panel->placeTextField()->clickHandler();
    settle();
    ASSERT_TRUE(shown());
    panel->placeTextField()->clickHandler();
    settle();
    EXPECT_FALSE(hover->keepOpen());
    EXPECT_FALSE(shown()) << "a second click closes the pinned details";
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, the_format_button_is_enabled_only_while_editing)
{
    panel->setEntry(makeEntry(QStringLiteral("edit")));
    EXPECT_FALSE(panel->editorButton()->isEnabled());
    // Disabled and hidden are checked apart, since a disabled button can still be on screen.
    EXPECT_TRUE(panel->editorButton()->isHidden());
    panel->updateEditorActionsEnabled(true);
    EXPECT_TRUE(panel->editorButton()->isEnabled());
    EXPECT_FALSE(panel->editorButton()->isHidden());
    panel->updateEditorActionsEnabled(false);
    EXPECT_TRUE(panel->editorButton()->isHidden());
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, every_control_has_an_accessible_name)
{
    panel->setEntry(makeEntry(QStringLiteral("names")));
    // findChildren searches the whole tree and returns hidden widgets too, so controls that do not
    // show for this plain entry must have names as well. The object name in the message tells
    // which one failed.
    for (QWidget* widget : panel->view()->findChildren<QWidget*>()) {
        if (qobject_cast<QMXMouseTrackingButton*>(widget) || qobject_cast<ClickableTextField*>(widget)) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        }
    }
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, record_video_opens_one_recorder_window_for_the_entry)
{
    QMEntry* entry = makeEntry(QStringLiteral("filmed"));
    panel->setEntry(entry);
    std::unique_ptr<QMenu> menu(panel->buildContentMenu());
    QAction* record = metadataMenuAction(menu.get(), QStringLiteral("Record Video..."));
    ASSERT_TRUE(record);
    record->trigger();
    // QPointer turns null when the recorder is deleted, which is what the wait near the end of the
    // test looks for.
    QPointer<QMXVideoRecorderViewController> first = panel->videoRecorder();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->entry(), entry);
    EXPECT_EQ(first->delegate(), panel.get());
    // Asked again: the same window, brought forward.
    std::unique_ptr<QMenu> again(panel->buildContentMenu());
    metadataMenuAction(again.get(), QStringLiteral("Record Video..."))->trigger();
    EXPECT_EQ(panel->videoRecorder(), first.data());
    first->close();
    // Closing hides the window at once, but its deletion may come later from the event loop.
    // qWaitFor serves that loop for up to 20 seconds and returns as soon as the pointer is null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 20000)) << "the closed recorder is never deleted";
    EXPECT_EQ(panel->videoRecorder(), nullptr) << "a closed recorder is forgotten";
}

TEST_F(QMXEntryMetadataDetailViewControllerTest, a_recording_of_an_entry_trashed_meanwhile_goes_to_a_new_entry)
{
    QMEntry* live = makeEntry(QStringLiteral("live"));
    panel->setEntry(live);
    EXPECT_EQ(panel->entryForRecordedVideo(live), live);

    // An entry counts as trashed when its journal is the trash journal; the object itself stays
    // valid and can still be passed in.
    live->setJournal(QMJournal::trashJournalInContext(context()));
    QMTestStore::save(context());
    // The user is told, with the one button.
    bool told = false;
    // The alert is modal and holds up entryForRecordedVideo until it is answered, so the answer
    // has to be queued beforehand. The timer fires inside the alert's own event loop; if no dialog
    // is up by then, told stays false and the test fails.
    QTimer::singleShot(0, [&told] {
        if (auto* alert = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            told = true;
            alert->done(int(platform::AlertFirstButtonReturn));
        }
    });
    QMEntry* fresh = panel->entryForRecordedVideo(live);
    EXPECT_TRUE(told);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, live);
    EXPECT_EQ(fresh->journal(), QMJournal::defaultJournalInContext(context()));
    EXPECT_FALSE(fresh->objectID().isTemporaryID()) << "the new entry is saved before the video goes in";
}
