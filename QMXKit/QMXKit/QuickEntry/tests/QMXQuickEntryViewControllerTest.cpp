// The quick-entry controller on the offscreen platform over a test store:
// what Save puts into the store (text, journal, tags, date, media), what a
// pop-out opens, how a failed save keeps the text, the place taken from
// media, templates, the coalesced view refresh and the photo-import alert.

#include "QMXKit/QuickEntry/QMXQuickEntryViewController.h"

#include "QMXKit/Extensions/QMXOpenEntryInNewWindow.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverItems.h"

#include "platform/ui/testing/LinkRecorder.h"

#include "platform/ui/testing/WindowTexts.h"

#include "core/foundation/Localization/QMTranslation.h"

#include <QTranslator>
#include <QApplication>
#include <QToolButton>
#include <QUrlQuery>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using platform::uitest::LinkRecorder;

// A host that only counts and records what the controller asks of it. With useDefaultOpen off, an
// entry to open ends in the list and no link is made, so a test picks whether the base class's own
// opening runs.
class QuickEntryHostDelegate : public QMXQuickEntryViewControllerDelegate {
public:
    int saveRequests = 0;
    int prepareCalls = 0;
    QList<QMEntry*> opened;
    bool useDefaultOpen = false;
    void userRequestsToCreateEntryForController(QMXQuickEntryViewController&) override { ++saveRequests; }
    void openEntryInNewWindowForEntry(QMXQuickEntryViewController& controller, QMEntry* entry) override
    {
        opened.append(entry);
        if (useDefaultOpen)
            QMXQuickEntryViewControllerDelegate::openEntryInNewWindowForEntry(controller, entry);
    }
    void prepareToOpenEntry() override { ++prepareCalls; }
};

// Each test gets its own store with two saved journals and a controller whose place lookups and
// errors land in lists. The members' order matters: the controller is declared after the store and
// the delegate it points to, so it is destroyed before them.
class QuickEntryControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journals are saved before the controller is set up, since the set-up rolls the
        // context back and would drop them; the save also lets the other contexts of the store
        // find them.
        travel = QMJournal::insertInManagedObjectContext(&store.mainContext());
        travel->setName(QStringLiteral("Travel"));
        home = QMJournal::insertInManagedObjectContext(&store.mainContext());
        home->setName(QStringLiteral("Home"));
        QMTestStore::save(store.mainContext());
        // The hooks go in before the set-up below, which may already start a lookup or report an
        // error. An empty optional is recorded like a coordinate.
        controller.setLocationLookup(
            [this](const std::optional<QMLocationCoordinate2D>& coordinate) { lookups.append(coordinate); });
        controller.setErrorPresenter([this](const QMError& error) { presented.append(error); });
        controller.setDelegate(&delegate);
        controller.setContext(&store.mainContext());
        // No media and no text: the blank composition from which the tests start.
        controller.setupForNewEntryWithAttachments(std::nullopt, QString());
    }

    // The entries as another context of the store reads them.
    QList<QMEntry*> savedEntries()
    {
        // A new context knows nothing of the main context's pending objects, so it finds only what
        // was really saved. Each call replaces the reader, which ends the use of entries returned
        // by an earlier call.
        reader = store.newPrivateContext();
        QList<QMEntry*> entries;
        reader->performAndWait([&] {
            platform::FetchRequest request;
            request.entityName = QStringLiteral("Entry");
            const auto found = reader->executeFetchRequest(request);
            if (found)
                for (platform::ManagedObject* object : found->objects)
                    entries.append(static_cast<QMEntry*>(object));
        });
        // The entries belong to the reader, so their values are to be read inside its
        // performAndWait. Counting them needs no such block.
        return entries;
    }

    // The controller leaves its next composition and its view refresh to the main loop. Running
    // the pending events lets both happen, so a test can look at the state before and after.
    static void settle() { QApplication::processEvents(); }

    QMTestStore store;
    // Kept as a member because the entries handed out by savedEntries need their context alive
    // after the function returns.
    std::unique_ptr<QMManagedObjectContext> reader;
    QMJournal* travel = nullptr;
    QMJournal* home = nullptr;
    QuickEntryHostDelegate delegate;
    QMXQuickEntryViewController controller;
    QList<std::optional<QMLocationCoordinate2D>> lookups;
    QList<QMError> presented;
};

TEST_F(QuickEntryControllerTest, save_writes_the_text_journal_tags_and_date_and_starts_a_new_entry)
{
    controller.setJournal(home);
    controller.quickEntryView()->setEntryText(QStringLiteral("Walked to the harbour"));
    controller.setSelectedTagNames({ QStringLiteral("sea"), QStringLiteral("walk") });
    // The second call adds to the first: "sea" is there already and stays single, and " evening "
    // loses its spaces, so { sea, walk } becomes { sea, walk, evening }.
    controller.addToSelectedTagNames({ QStringLiteral("sea"), QStringLiteral(" evening ") });
    // One second of slack keeps the comparison below true even if the stored date drops its
    // fraction of a second.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    QMEntry* saved = controller.saveAndPrepareForNewEntry();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->journal(), home);
    EXPECT_TRUE(saved->markdownText().contains(QStringLiteral("Walked to the harbour")));
    QSet<QString> tags;
    for (QMTag* tag : saved->tags())
        tags.insert(tag->name());
    EXPECT_EQ(tags, (QSet<QString> { QStringLiteral("sea"), QStringLiteral("walk"), QStringLiteral("evening") }));
    EXPECT_GE(saved->creationDate(), before) << "no chosen date: the moment of saving";
    // The entry, its tags and its journal link all went out with the save; nothing is left pending
    // in the main context.
    EXPECT_FALSE(store.mainContext().hasChanges());

    const QList<QMEntry*> inStore = savedEntries();
    ASSERT_EQ(inStore.size(), 1);
    // The two contexts hold different objects for the same entry, so the identifiers are compared
    // and not the pointers.
    reader->performAndWait([&] { EXPECT_EQ(inStore.first()->uuid(), saved->uuid()); });

    EXPECT_EQ(controller.entry(), saved) << "the next composition waits for the main loop";
    settle();
    // After one turn of the loop the controller holds another entry, with the text and the tags of
    // the saved one cleared.
    EXPECT_NE(controller.entry(), saved);
    EXPECT_TRUE(controller.currentEntryText().isEmpty());
    EXPECT_TRUE(controller.selectedTagNames().isEmpty());
}

TEST_F(QuickEntryControllerTest, an_empty_save_files_an_empty_entry_in_the_default_journal)
{
    // No test step chooses a journal here, so the save itself has to fill one in. Both sides use
    // the main context, which is why the pointers can be compared.
    QMJournal* fallback = QMJournal::defaultJournalInContext(store.mainContext());
    // An empty composition is not refused: the result is a real entry, and the reader finds
    // exactly one in the store.
    QMEntry* saved = controller.saveAndPrepareForNewEntry();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->journal(), fallback);
    EXPECT_EQ(savedEntries().size(), 1);
}

TEST_F(QuickEntryControllerTest, a_journal_deleted_meanwhile_gives_the_default_journal)
{
    controller.setJournal(home);
    // Another context of the store deletes it.
    auto other = store.newPrivateContext();
    // Object IDs are valid across the contexts of a store while object pointers are not, so the ID
    // carries the journal into the other context and serves for the comparison after the deletion.
    const platform::ManagedObjectID homeID = home->objectID();
    other->performAndWait([&] {
        other->deleteObject(other->objectWithID(homeID));
        ASSERT_TRUE(other->save());
    });
    // The main context still holds the journal as it was loaded. Refreshing drops those values, so
    // the save meets the journal as deleted, with the controller still pointing at it.
    store.mainContext().refreshAllObjects();
    QMEntry* saved = controller.saveAndPrepareForNewEntry();
    ASSERT_NE(saved, nullptr);
    // The save must neither fail nor leave the entry without a journal. The check by ID shows that
    // the deleted journal was not used again.
    ASSERT_NE(saved->journal(), nullptr);
    EXPECT_NE(saved->journal()->objectID(), homeID);
}

TEST_F(QuickEntryControllerTest, a_journal_given_before_any_context_brings_its_context)
{
    QMXQuickEntryViewController fresh;
    // Without a context of its own, the controller takes over the one the journal lives in, so a
    // host may call setJournal before or instead of setContext.
    fresh.setJournal(travel);
    EXPECT_EQ(fresh.context(), &store.mainContext());
    EXPECT_EQ(fresh.journal(), travel);
    EXPECT_EQ(fresh.journalName(), QStringLiteral("Travel"));
    // With neither journal nor context the getters still answer, with a placeholder name and a
    // default colour, so the view can be filled before anything is chosen.
    QMXQuickEntryViewController none;
    EXPECT_EQ(none.journalName(), QStringLiteral("Not Selected"));
    EXPECT_EQ(none.journalColor(), QColor(0x44, 0xC0, 0xFF));
}

TEST_F(QuickEntryControllerTest, the_pop_out_without_text_opens_the_new_entry_link_and_saves_nothing)
{
    // One journal to compose in and the exact link expected for it. A named journal is passed in
    // the query; with an empty name the whole query is left out, not sent as "journal=".
    struct Case {
        QMJournal* journal;
        const char* link;
    };
    // Made and saved elsewhere: a save here would also store the composition.
    auto other = store.newPrivateContext();
    platform::ManagedObjectID unnamedID;
    other->performAndWait([&] {
        QMJournal* made = QMJournal::insertInManagedObjectContext(other.get());
        made->setName(QString());
        ASSERT_TRUE(other->save());
        unnamedID = made->objectID();
    });
    // The journal is loaded afresh into the main context through its ID, because the controller
    // works there and the object made above belongs to the other context.
    auto* unnamed = dynamic_cast<QMJournal*>(*store.mainContext().existingObjectWithID(unnamedID));
    ASSERT_NE(unnamed, nullptr);
    const Case cases[] = {
        { travel, "quillmark://post?journal=Travel" },
        { unnamed, "quillmark://post" },
    };
    for (const Case& c : cases) {
        // A recorder for each round, so that the single link expected below is this round's and
        // not a leftover of the one before.
        LinkRecorder links;
        int completions = 0;
        // Setting a completion is what puts the controller in the extension's role; openEntry has
        // to call it once after the link is opened.
        controller.setExtensionRequestCompletion([&] { ++completions; });
        controller.setJournal(c.journal);
        controller.openEntry();
        ASSERT_EQ(links.opened.size(), 1);
        EXPECT_EQ(links.opened.first().toString(), QString::fromLatin1(c.link));
        EXPECT_EQ(completions, 1) << "inside an extension the request ends";
    }
    // The delegate lives through both rounds, so one prepareToOpenEntry per pop-out adds up to
    // two. Neither the store nor the delegate sees an entry, since without text there is nothing
    // to save.
    EXPECT_EQ(delegate.prepareCalls, 2);
    EXPECT_TRUE(savedEntries().isEmpty());
    EXPECT_TRUE(delegate.opened.isEmpty());
}

TEST_F(QuickEntryControllerTest, the_pop_out_with_text_saves_and_opens_the_entry_for_editing)
{
    LinkRecorder links;
    QWidget window;
    // The view needs a window around it: the link's position is worked out from that window, and
    // it is the window that closes at the end.
    controller.quickEntryView()->setParent(&window);
    window.show();
    // The delegate passes the call on to the base class, which builds the edit link. Otherwise the
    // recorder would stay empty.
    delegate.useDefaultOpen = true;
    controller.quickEntryView()->setEntryText(QStringLiteral("To be continued"));
    controller.openEntry();
    // With text the path is save first, then the delegate with the saved entry, then the link that
    // names the entry by its uuid.
    ASSERT_EQ(delegate.opened.size(), 1);
    QMEntry* saved = delegate.opened.first();
    EXPECT_EQ(savedEntries().size(), 1);
    ASSERT_EQ(links.opened.size(), 1);
    const QUrl link = links.opened.first();
    EXPECT_EQ(link.scheme(), QStringLiteral("quillmark"));
    EXPECT_EQ(link.host(), QStringLiteral("edit"));
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("entryId")), saved->uuid());
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("xValue")) && query.hasQueryItem(QStringLiteral("yValue")));
    // The link writes its numbers with "%f", so a width of 300 reads "300.000000"; the expected
    // text has to be formatted the same way.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("wValue")),
        QString::asprintf("%f", double(controller.quickEntryView()->width())));
    // This test sets no extension completion, so the controller closes the view's window where it
    // would otherwise end the request.
    EXPECT_FALSE(window.isVisible()) << "outside an extension the window closes";
}

TEST_F(QuickEntryControllerTest, the_edit_link_places_the_window_from_the_view)
{
    QWidget window;
    window.setGeometry(100, 200, 600, 400);
    QWidget view(&window);
    view.setGeometry(0, 0, 300, 100);
    // The link needs only the entry's uuid and the view's geometry, so the entry is not saved.
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    const QUrlQuery query(QMXEditEntryLink(*entry, &view));
    // The frame is used and not the geometry, as a window manager may add borders and a title bar
    // that shift the origin.
    const QRect frame = window.frameGeometry();
    // The view is centred across the frame and moved by 20. With a frame equal to the geometry set
    // above, x is 100 + (600 - 300) * 0.5 + 20 = 270.
    const double x = frame.x() + (frame.width() - 300) * 0.5 + 20;
    // The vertical place also takes off the 200 by which the view is lower than 300. For the same
    // frame, y is 200 + (400 - 100) * 0.5 - 200 - 20 = 130.
    const double y = frame.y() + (frame.height() - 100) * 0.5 - (300 - 100) - 20;
    EXPECT_EQ(query.queryItemValue(QStringLiteral("xValue")), QString::asprintf("%f", x));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("yValue")), QString::asprintf("%f", y));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("wValue")), QStringLiteral("300.000000"));
}

TEST_F(QuickEntryControllerTest, a_failed_save_keeps_the_text_and_reports_the_error)
{
    controller.setJournal(travel);
    controller.quickEntryView()->setEntryText(QStringLiteral("Not lost"));
    // Another process renames the journal while this one has renamed it too:
    // the save fails on the conflict.
    auto other = store.newPrivateContext();
    const platform::ManagedObjectID travelID = travel->objectID();
    other->performAndWait([&] {
        other->objectWithID(travelID)->setValueForKey(QStringLiteral("name"), QStringLiteral("Trips"));
        ASSERT_TRUE(other->save());
    });
    // Renamed after the other context has saved and left pending, so this change rests on a name
    // the store no longer has. Saving the entry takes the rename along and so runs into the
    // conflict; without it the save would succeed.
    travel->setName(QStringLiteral("Journeys"));
    QMEntry* saved = controller.saveAndPrepareForNewEntry();
    // A failed save shows in three ways: a null result, one error for the presenter and the text
    // still in the editor.
    EXPECT_EQ(saved, nullptr);
    EXPECT_EQ(presented.size(), 1);
    EXPECT_TRUE(controller.currentEntryText().contains(QStringLiteral("Not lost")));
    ASSERT_NE(controller.journal(), nullptr);
    EXPECT_EQ(controller.journal()->objectID(), travelID) << "the journal is found again after the reset";
    // The reset has thrown "Journeys" away, so the name now read is the one the other context
    // stored.
    EXPECT_EQ(controller.journal()->name(), QStringLiteral("Trips"));
    EXPECT_TRUE(savedEntries().isEmpty());

    // Nothing is typed or chosen again before this call. The pending rename went with the reset,
    // so the conflict does not come back.
    saved = controller.saveAndPrepareForNewEntry();
    ASSERT_NE(saved, nullptr) << "a second Save starts a fresh entry with the text";
    EXPECT_TRUE(saved->markdownText().contains(QStringLiteral("Not lost")));
    EXPECT_EQ(saved->journal()->objectID(), travelID);
    // Exactly one entry: the failed attempt left none behind in the store.
    EXPECT_EQ(savedEntries().size(), 1);
}

TEST_F(QuickEntryControllerTest, media_give_the_date_and_place_and_stop_the_position_lookup)
{
    // Makes a photo with just the facts given; a missing date or place stays unset on the photo,
    // which is what the cases below tell apart.
    auto photo = [&](std::optional<QDateTime> date, std::optional<QMLocationCoordinate2D> place) {
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&store.mainContext());
        if (date)
            made->setDate(*date);
        if (place) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&store.mainContext());
            location->setLatitudeValue(place->latitude);
            location->setLongitudeValue(place->longitude);
            made->setLocation(location);
        }
        return QMXQuickEntryAttachment(made);
    };
    const QDateTime first(QDate(2023, 5, 1), QTime(8, 0), QTimeZone::utc());
    const QDateTime second(QDate(2023, 5, 2), QTime(9, 0), QTimeZone::utc());
    const QDateTime third(QDate(2023, 5, 3), QTime(10, 0), QTimeZone::utc());
    // A list of media in the order shared, the creation date expected from it, and whether the
    // place is to come from one of the media.
    struct Case {
        QList<QMXQuickEntryAttachment> media;
        std::optional<QDateTime> date;
        bool placeFromMedia;
    };
    const QMLocationCoordinate2D harbour { 53.55, 9.99 };
    // In the first case the located photo gives both place and date, although an earlier one in
    // the list has a date. Without any place, the first dated photo in list order counts: 3 May
    // wins over 1 May because it comes first. An undated photo gives no date at all.
    const std::vector<Case> cases = {
        { { photo(first, std::nullopt), photo(second, harbour) }, second, true },
        { { photo(std::nullopt, std::nullopt), photo(third, std::nullopt), photo(first, std::nullopt) }, third, false },
        { { photo(std::nullopt, std::nullopt) }, std::nullopt, false },
    };
    // Saved, as the extensions' media are before they reach the controller,
    // whose set-up rolls its context back.
    QMTestStore::save(store.mainContext());
    for (const Case& c : cases) {
        // The fixture's set-up and the earlier rounds may have left lookups in the list, which
        // would spoil the count of one.
        lookups.clear();
        controller.setupForNewEntryWithAttachments(c.media, QStringLiteral("with media"));
        EXPECT_EQ(controller.createDate(), c.date);
        EXPECT_EQ(controller.foundLocationInImage(), c.placeFromMedia);
        // Without a place in the media the number of lookups is not checked, as a position lookup
        // then depends on whether the place service is allowed.
        if (c.placeFromMedia) {
            ASSERT_EQ(lookups.size(), 1) << "only the medium's coordinate is looked up";
            ASSERT_TRUE(lookups.first().has_value());
            EXPECT_EQ(*lookups.first(), harbour);
        }
        EXPECT_TRUE(controller.currentEntryText().contains(QStringLiteral("with media")));
    }
}

TEST_F(QuickEntryControllerTest, media_from_another_context_are_attached_from_this_one)
{
    auto other = store.newPrivateContext();
    platform::ManagedObjectID photoID;
    QMPhoto* foreign = nullptr;
    // The photo is saved by its own context, as only then can the main context find it by ID.
    other->performAndWait([&] {
        foreign = QMPhoto::insertInManagedObjectContext(other.get());
        ASSERT_TRUE(other->save());
        photoID = foreign->objectID();
    });
    // The controller is handed the object of the foreign context itself and has to find its
    // counterpart in its own.
    controller.setupForNewEntryWithAttachments(QList<QMXQuickEntryAttachment> { QMXQuickEntryAttachment(foreign) }, {});
    QMEntry* saved = controller.saveAndPrepareForNewEntry();
    ASSERT_NE(saved, nullptr);
    const QList<QMAttachment*> attached = saved->attachmentsArray();
    ASSERT_EQ(attached.size(), 1);
    // The same photo by ID, but an object of the main context: an entry can only be related to
    // objects of its own context.
    EXPECT_EQ(attached.first()->objectID(), photoID);
    EXPECT_EQ(attached.first()->managedObjectContext(), &store.mainContext());
}

TEST_F(QuickEntryControllerTest, a_template_gives_its_text_and_an_unknown_one_an_empty_entry)
{
    QMTemplate* gratitude = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    gratitude->setTitle(QStringLiteral("Gratitude"));
    // A template keeps its body as serialized rich text, so the plain sentence is turned into that
    // JSON here and read back by the set-up.
    gratitude->setRichTextJSON(QMEditorRichTextSerialization::jsonStringFromAttributedString(
        platform::AttributedString(QStringLiteral("Three good things"))));
    QMTestStore::save(store.mainContext());
    // The fixture's own new entry looks its place up when an earlier test of
    // the process left the place service allowed: only the template's
    // set-ups count here.
    lookups.clear();

    controller.setupForNewEntryWithTemplate(gratitude->uuid());
    EXPECT_EQ(controller.entry()->template_(), gratitude);
    EXPECT_TRUE(controller.currentEntryText().contains(QStringLiteral("Three good things")));

    // This set-up follows one that filled the editor, so the empty text also shows that the former
    // template's words do not linger.
    controller.setupForNewEntryWithTemplate(QStringLiteral("NO-SUCH-TEMPLATE"));
    EXPECT_EQ(controller.entry()->template_(), nullptr);
    EXPECT_TRUE(controller.currentEntryText().isEmpty());
    EXPECT_TRUE(lookups.isEmpty()) << "a template starts no place lookup";
}

TEST_F(QuickEntryControllerTest, many_changes_in_one_turn_refresh_the_view_once)
{
    // The fixture's set-up may have left a refresh waiting. It has to run before the count is
    // taken, or it would be mixed up with the one under test.
    settle();
    const int before = controller.viewRefreshCount();
    // Twenty setter calls, with the journals in turn. The last round has i = 9, which is odd, so
    // Travel is the journal that must remain.
    for (int i = 0; i < 10; ++i) {
        controller.setCreateDate(QDateTime::currentDateTimeUtc().addSecs(i));
        controller.setJournal(i % 2 ? travel : home);
    }
    controller.setSelectedTagNames({ QStringLiteral("sea") });
    // The setters only ask for a refresh; none happens until the main loop gets its turn, and then
    // one covers them all.
    EXPECT_EQ(controller.viewRefreshCount(), before);
    settle();
    EXPECT_EQ(controller.viewRefreshCount(), before + 1);
    EXPECT_EQ(controller.quickEntryViewModel().journalName, QStringLiteral("Travel")) << "the last journal set";
    EXPECT_EQ(controller.quickEntryViewModel().tagString, controller.tagString());
    EXPECT_TRUE(controller.quickEntryViewModel().tagString.contains(QStringLiteral("sea")));
}

TEST_F(QuickEntryControllerTest, a_translation_reaches_every_text_of_the_quick_entry)
{
    // The pseudo-translation marks every text the sources wrap with "⟦…⟧";
    // the texts are picked when the view is made.
    const std::unique_ptr<QTranslator> pseudo
        = QMLoadTranslations(QStringLiteral(QM_PSEUDO_TRANSLATION_DIR), QLocale(QLocale::Esperanto));
    ASSERT_NE(pseudo, nullptr);
    QCoreApplication::installTranslator(pseudo.get());
    // Declared outside the block so that the result outlives the translated view and can be judged
    // once the translator is gone.
    QStringList untranslated;
    {
        // A controller of its own, because the fixture's was made before the translator was
        // installed and picked its texts without it. The block ends its life before the translator
        // is removed.
        QMXQuickEntryViewController translated;
        translated.setDelegate(&delegate);
        translated.setContext(&store.mainContext());
        translated.setupForNewEntryWithAttachments(std::nullopt, QString());
        translated.quickEntryView()->show();
        // Texts that come with the postponed refresh must be in place before they are collected.
        settle();
        // The journals are the user's.
        untranslated = platform::uitest::untranslatedTextsOf(
            translated.quickEntryView(), QChar(0x27e6), { "Travel", "Home", "Quillmark" });
    }
    // Removed before the expectation and outside the block, so that later tests of the process
    // read plain texts again.
    QCoreApplication::removeTranslator(pseudo.get());
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts pass no translator:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

TEST_F(QuickEntryControllerTest, the_save_button_asks_the_host)
{
    // The click travels from the view to the controller and on to the delegate. Saving is left to
    // the host, which answers by calling saveAndPrepareForNewEntry.
    controller.quickEntryView()->saveButton()->click();
    EXPECT_EQ(delegate.saveRequests, 1);
    EXPECT_TRUE(savedEntries().isEmpty()) << "the controller never saves on its own from the button";
    EXPECT_EQ(controller.quickEntryView()->tagPickerButton()->accessibleName(), QStringLiteral("Tag Picker"));
}

TEST_F(QuickEntryControllerTest, the_tag_picker_shows_the_entrys_tags_and_its_choice_becomes_them)
{
    controller.setSelectedTagNames({ QStringLiteral("sea") });
    QWidget window;
    // The popover is looked up among the window's children below, so the view must sit in that
    // window before the button is clicked.
    controller.quickEntryView()->setParent(&window);
    window.show();
    controller.quickEntryView()->tagPickerButton()->click();
    auto* popover = window.findChild<QMXTagsPopover*>();
    ASSERT_NE(popover, nullptr) << "the button opens the tag picker";
    const QList<QMXTagsPopoverItem> shown = popover->tagsController()->selectedTags();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->popoverTagDisplayName(), QStringLiteral("sea"));

    QMTag* walk = QMTag::tagWithName(QStringLiteral("walk"), store.mainContext());
    // The delegate method is called directly, as the popover would on a change. The new choice
    // replaces the old one: "sea" is gone and only "walk" remains.
    controller.tagsPopoverViewControllerDidChangeSelectedTags(
        popover->tagsController(), { QMXTagsPopoverTagItem::make(walk) });
    EXPECT_EQ(controller.selectedTagNames(), QSet<QString> { QStringLiteral("walk") });
    popover->close();
}

TEST_F(QuickEntryControllerTest, the_photo_import_alert_opens_the_entry_only_from_its_second_button)
{
    // The runner answers in place of a shown alert. 1000 is the first button's response and must
    // open nothing, 1001 is the second's.
    for (const int response : { 1000, 1001 }) {
        LinkRecorder links;
        controller.setPhotoImportAlertRunner([response](platform::Alert&) { return response; });
        // The uuid goes into the link as given; no entry with this uuid is in the store.
        controller.showAlertForPhotoImportProblemForEntryUUID(QStringLiteral("ABC-1"));
        if (response == 1001) {
            ASSERT_EQ(links.opened.size(), 1);
            EXPECT_EQ(links.opened.first().toString(), QStringLiteral("quillmark://edit?entryId=ABC-1"));
        } else {
            EXPECT_TRUE(links.opened.isEmpty());
        }
    }
}

} // namespace
