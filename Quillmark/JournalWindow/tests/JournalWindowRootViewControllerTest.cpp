// The journal window's root view controller: its filter and plug-ins, the
// three columns, command validation, reading and editing, starring,
// deleting, and the journal, template and photo order of new entries.

#include "JournalWindowTestSupport.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/entities/Entries/tests/QMRecordedMetadataRequests.h"
#include "core/services/Import/QMToolbarMetadataFormatter.h"
#include "core/services/Lists/QMFilteredEntriesPhotoCounter.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/tests/QMScriptedDetailsLookup.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/ResponderChain.h"

#include <QLabel>
#include <QSplitter>
#include <QTimeZone>
#include <QTest>

#include "platform/ui/Window.h"

using namespace journalwindowtest;
namespace A = QMXResponderActions;

using JournalWindowRootViewControllerTest = JournalWindowFixture;

// Exercises the window's root controller together with its selection, entry commands and new-entry
// helper on a small store of journals. Most tests build the controller with makeRoot for a set of
// journals, where an empty set means All Entries, then act through a command or the selection and
// read the outcome from the entries, the display mode or the context's unsaved changes. The
// filtered journals decide which commands are enabled and where a new entry goes. Some effects
// arrive later through the event loop, so tests settle or wait before they look.
TEST_F(JournalWindowRootViewControllerTest, the_filter_carries_photo_counter_and_selection_before_any_view)
{
    JournalWindowRootViewController controller(&context());
    EXPECT_FALSE(controller.isViewLoaded());
    const auto& filter = controller.filterController();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(QMFilteredEntriesPhotoCounter::photoCounterForFilter(*filter));
    EXPECT_TRUE(QMFilteredEntriesSelection::selectionForFilter(*filter));
    EXPECT_EQ(filter->selectionManager(), controller.selection());
}

TEST_F(JournalWindowRootViewControllerTest, three_columns_with_their_widths_and_limits)
{
    // The sidebar's width is stored twice, in the split view's saved state and in a preference.
    // Both are emptied with an invalid QVariant, or a width left by an earlier run would replace
    // the defaults of 190 and 300.
    platform::UserDefaults::standard().setObjectForKey(QVariant(), RootViewControllerSplitViewAutoSaveName);
    QMXPrefs::s().setObjectForPropertySelector(QVariant(), QStringLiteral("rootWindowSplitViewPosition"));
    JournalWindowRootViewController& controller = makeRoot({ work });
    controller.view()->show();
    settle();
    QSplitter* split = controller.splitView();
    ASSERT_EQ(split->count(), 3);
    EXPECT_EQ(split->objectName(), QStringLiteral("RootViewControllerSplitViewIdentifier"));
    EXPECT_EQ(controller.view()->objectName(), QStringLiteral("RootControllerView"));
    const QList<int> sizes = split->sizes();
    EXPECT_EQ(sizes.at(0), 190);
    EXPECT_EQ(sizes.at(1), 300);
    // The detail column takes what is left of a width of 1000: with handles 1 pixel wide that is
    // 1000 - 190 - 300 - 2 = 508.
    EXPECT_EQ(sizes.at(2), 1000 - 190 - 300 - 2 * split->handleWidth());
    EXPECT_EQ(split->widget(0)->maximumWidth(), 500);
    EXPECT_EQ(split->widget(1)->minimumWidth(), 285);
    EXPECT_EQ(split->widget(2)->minimumWidth(), 250);
    EXPECT_EQ(split->widget(2), controller.detailController()->view());
    EXPECT_EQ(controller.entryDisplayController(), controller.detailController()->entryDisplayViewController());

    // The user's widths come back in the next window.
    split->setSizes({ 240, 320, 440 });
    // QSplitter emits splitterMoved for a user's drag but not for setSizes, so the signal is sent
    // by hand to have the widths treated as the user's.
    emit split->splitterMoved(240, 1);
    // The old root goes before the next is made, so the widths can only come back from storage.
    // The references controller and split must not be used after this.
    root.reset();
    JournalWindowRootViewController& again = makeRoot({ work });
    again.view()->show();
    settle();
    EXPECT_EQ(again.splitView()->sizes().at(0), 240);
    EXPECT_EQ(again.splitView()->sizes().at(1), 320);
    EXPECT_EQ(QMXPrefs::s().rootWindowSplitViewPosition(), 240) << "the sidebar's width is kept in its preference";

    // The preference alone puts the sidebar back.
    platform::UserDefaults::standard().setObjectForKey(QVariant(), RootViewControllerSplitViewAutoSaveName);
    root.reset();
    JournalWindowRootViewController& third = makeRoot({ work });
    third.view()->show();
    settle();
    // The preference holds a single number, the sidebar's 240, so the entries column's 320 is not
    // expected back here.
    EXPECT_EQ(third.splitView()->sizes().at(0), 240);
    // Both stores are emptied again so that later tests start from the default widths.
    platform::UserDefaults::standard().setObjectForKey(QVariant(), RootViewControllerSplitViewAutoSaveName);
    QMXPrefs::s().setObjectForPropertySelector(QVariant(), QStringLiteral("rootWindowSplitViewPosition"));
}

TEST_F(JournalWindowRootViewControllerTest, commands_are_enabled_by_selection_and_trash)
{
    // The trash flag picks the journal that is filtered and the pool that entries are taken from;
    // selected is how many of that pool are selected before the action is validated.
    struct Case {
        const char* name;
        bool trash;
        int selected;
        QString action;
        bool enabled;
    };
    // The Trash blocks creating, starring and editing but leaves printing and reading enabled.
    // Editing wants exactly one entry, while starring and the preview also take two, and reading
    // is enabled with nothing selected.
    const QList<Case> cases = {
        { "new entry", false, 0, A::handleNewEntry, true },
        { "new entry in trash", true, 0, A::handleNewEntry, false },
        { "new window entry in trash", true, 0, A::handleNewEntryInNewWindow, false },
        { "star nothing", false, 0, A::toggleFavoriteForSelectedEntries, false },
        { "star two", false, 2, A::toggleFavoriteForSelectedEntries, true },
        { "star in trash", true, 1, A::toggleFavoriteForSelectedEntries, false },
        { "edit one", false, 1, A::toggleEditingEntry, true },
        { "edit two", false, 2, A::toggleEditingEntry, false },
        { "edit in trash", true, 1, A::toggleEditingEntry, false },
        { "print one in trash", true, 1, A::printSelectedEntries, true },
        { "print nothing", false, 0, A::printSelectedEntries, false },
        { "preview two", false, 2, A::pdfPreviewOfSelectedEntries, true },
        { "read", true, 0, A::handleReadForEntry, true },
    };
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    QList<QMEntry*> trashed;
    for (int i = 0; i < 2; ++i)
        trashed.append(makeEntry(trash, day2024(1, 1 + i), QStringLiteral("gone")));
    QMTestStore::save(context());
    for (const Case& c : cases) {
        JournalWindowRootViewController& controller = makeRoot({ c.trash ? trash : work });
        const QList<QMEntry*>& pool = c.trash ? trashed : workEntries;
        // For a count of 0, mid gives an empty list, so nothing is selected in that case.
        selection().selectEntries(pool.mid(0, c.selected));
        EXPECT_EQ(controller.validateAction(c.action, nullptr), c.enabled) << c.name;
    }
}

TEST_F(JournalWindowRootViewControllerTest, reading_and_editing_commands)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    QMXEntryDisplayViewController* display = controller.entryDisplayController();

    // The command does three things in one call, each checked below: it selects the entry, shows
    // it and switches to editing.
    controller.handleEditForEntry(workEntries.at(0));
    EXPECT_EQ(selection().selected(), QSet<QMEntry*> { workEntries.at(0) });
    EXPECT_EQ(display->entry(), workEntries.at(0));
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeEditing);

    // A null entry means different things to the two commands: editing ignores it and keeps the
    // selection, while reading clears the selection and falls back to the journal summary.
    controller.handleEditForEntry(nullptr);
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeEditing) << "no entry: nothing happens";
    EXPECT_TRUE(selection().hasSelection());

    controller.handleReadForEntry(nullptr);
    EXPECT_FALSE(selection().hasSelection());
    EXPECT_EQ(display->entry(), nullptr);
    EXPECT_EQ(controller.detailController()->displayMode(), QMXDetailAreaJournalSummary);

    // Sent up the chain from inside the window, as the panes send it.
    ASSERT_TRUE(platform::ResponderChain::tryToPerform(controller.detailController()->view(), A::handleReadForEntries,
        platform::ActionSender::withValue(QList<QMEntry*> { workEntries.at(1), workEntries.at(2) })));
    EXPECT_EQ(selection().selected().size(), 2);
    EXPECT_EQ(controller.detailController()->displayMode(), QMXDetailAreaMultipleEntries);

    // The selection still holds two entries here; reading one of them has to narrow it and bring
    // the detail area back to its single-entry mode.
    controller.handleReadWithoutDismissalForEntry(workEntries.at(2));
    EXPECT_EQ(controller.detailController()->displayMode(), QMXDetailAreaEntry);
    // Toggling needs exactly one selected entry, which the read command above has provided.
    controller.toggleEditingEntry();
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeEditing);
    // Any change of the selection ends editing, the same entry included.
    selection().selectEntries({ workEntries.at(2) }, true);
    selection().selectEntry(workEntries.at(1));
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeReading);
}

TEST_F(JournalWindowRootViewControllerTest, the_date_field_reads_as_the_toolbar_and_follows_a_new_date)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    QMXEntryDisplayViewController* display = controller.entryDisplayController();
    QMEntry* entry = workEntries.at(0);
    controller.handleReadWithoutDismissalForEntry(entry);
    ASSERT_EQ(display->entry(), entry);
    QLabel* field = display->dateField();
    ASSERT_NE(field, nullptr);
    // The expected text is formatted anew on each call, so the same lambda gives the right answer
    // before and after the date changes. The colour is taken from the field because the formatter
    // asks for one, but only the plain text is compared.
    const auto toolbarText = [&] {
        return QMToolbarMetadataFormatter()
            .singleEntryString(*entry, field->palette().color(QPalette::WindowText))
            .string();
    };
    EXPECT_EQ(field->text(), toolbarText()) << "one entry reads the same in the header and the toolbar";
    // The old text is kept as the mark to wait against, since the header may follow the new date
    // only after events have run.
    const QString before = field->text();
    entry->setCreationDate(QDateTime(QDate(2019, 2, 3), QTime(7, 45), QTimeZone::utc()), QTimeZone::utc());
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() != before; }, 5000)) << "the header kept the old date";
    EXPECT_TRUE(field->text().contains(QStringLiteral("2019"))) << field->text().toStdString();
    EXPECT_EQ(field->text(), toolbarText());
}

TEST_F(JournalWindowRootViewControllerTest, starring_stars_all_unless_all_are_starred)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    // The flags start out mixed. Flipping each entry would take the star from these two, whereas
    // the command stars every entry first and removes the stars only on the second call, when all
    // have one.
    workEntries.at(0)->setStarredValue(true);
    workEntries.at(1)->setStarredValue(true);
    QMTestStore::save(context());
    selection().selectEntries(workEntries);
    controller.entryCommands().toggleFavoriteForSelectedEntries();
    for (QMEntry* entry : workEntries)
        EXPECT_TRUE(entry->starredValue());
    // The context was saved before the command ran, so a clean context now means that the command
    // saved its own changes.
    EXPECT_FALSE(context().hasChanges()) << "saved";
    controller.entryCommands().toggleFavoriteForSelectedEntries();
    for (QMEntry* entry : workEntries)
        EXPECT_FALSE(entry->starredValue());
}

TEST_F(JournalWindowRootViewControllerTest, the_windows_undo_takes_a_trash_back_and_deleting_for_good_forgets_it)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    platform::Window window;
    // The view is placed in the window before any command runs, because the test expects the undo
    // steps in that window's undo manager.
    window.setCentralWidget(controller.view());
    controller.entryCommands().setDeletionConfirmation([](const QList<QMEntry*>&, bool) { return true; });
    platform::UndoManager& undo = window.undoManager();

    selection().selectEntries({ workEntries.at(0), workEntries.at(1) });
    // The argument false moves entries to the Trash; true, used further down, deletes them for
    // good.
    controller.entryCommands().handleDeleteSelectedEntries(false);
    ASSERT_TRUE(workEntries.at(0)->inTrashJournal());
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move 2 to Trash"));
    // One undo brings both entries back to the journal they came from: the two moves form a single
    // step, as its name with the count 2 says.
    undo.undo();
    EXPECT_EQ(workEntries.at(0)->journal(), work);
    EXPECT_EQ(workEntries.at(1)->journal(), work);
    EXPECT_FALSE(context().hasChanges()) << "the undo is saved";

    // Even an empty restore leaves a step on the stack. It is needed here: the move has been
    // undone already, so without a new step canUndo would be false before the permanent deletion
    // and the last check would prove nothing.
    controller.entryCommands().handleRestoreEntries({}); // a restore registers its own undo
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Restore 0 Entries"));

    selection().selectEntry(workEntries.at(0));
    controller.entryCommands().handleDeleteSelectedEntries(true);
    EXPECT_FALSE(undo.canUndo()) << "entries deleted for good cannot come back";
}

TEST_F(JournalWindowRootViewControllerTest, deleting_asks_and_moves_to_the_trash_or_removes)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    QWidget window;
    controller.view()->setParent(&window);
    // Keeps one pair per question, the number of entries and whether the deletion is permanent, so
    // the list's size also tells how often the user was asked.
    QList<std::pair<qsizetype, bool>> asked;
    // Captured by reference, so changing it later changes the reply of the confirmation that is
    // already installed. It starts as a refusal.
    bool answer = false;
    controller.entryCommands().setDeletionConfirmation([&](const QList<QMEntry*>& entries, bool permanently) {
        asked.append({ entries.size(), permanently });
        return answer;
    });

    selection().selectEntry(workEntries.at(0));
    controller.entryCommands().handleDeleteSelectedEntries(false);
    EXPECT_FALSE(workEntries.at(0)->inTrashJournal()) << "declined";

    answer = true;
    controller.entryCommands().handleDeleteSelectedEntries(false);
    EXPECT_TRUE(workEntries.at(0)->inTrashJournal());

    QMJournal* trash = QMJournal::trashJournalInContext(context());
    // Deleting all entries works on what the filter shows, so the filter is moved to the Trash and
    // given time to refetch first.
    controller.filterController()->criteria()->setJournals(QSet<QMJournal*> { trash });
    settle();
    controller.entryCommands().handlePermanentlyDeleteAllEntries();
    settle();
    EXPECT_EQ(controller.filterController()->countOfResultsWithSections(false), 0);
    ASSERT_EQ(asked.size(), 3);
    // The first two questions were the refused and the accepted move. The third covers the single
    // entry that reached the Trash, now with the permanent flag set.
    EXPECT_EQ(asked.at(2), std::make_pair(qsizetype(1), true));

    // An empty Trash asks nothing.
    controller.entryCommands().handlePermanentlyDeleteAllEntries();
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(JournalWindowRootViewControllerTest, a_new_entry_goes_to_the_shown_journal_of_lowest_sort_order)
{
    // A QSet has no order of its own, so the order in which the journals are written here has no
    // say; their sort order must decide, and home comes first by it.
    JournalWindowRootViewController& controller = makeRoot({ work, home });
    QMEntry* entry = controller.newEntries().handleNewEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->journal(), home);
    EXPECT_FALSE(context().hasChanges()) << "saved";
    EXPECT_EQ(selection().selected(), QSet<QMEntry*> { entry });
    // Creating an entry also selects it and opens it for editing, so the user can type straight
    // away.
    EXPECT_EQ(controller.entryDisplayController()->displayMode(), QMXEntryDisplayModeEditing);
}

TEST_F(JournalWindowRootViewControllerTest, a_new_entry_of_all_entries_goes_to_the_default_journal)
{
    // With no journal in the filter there is none to choose by sort order, hence the fallback to
    // the default journal.
    JournalWindowRootViewController& controller = makeRoot({});
    QMEntry* entry = controller.newEntries().handleNewEntry();
    EXPECT_EQ(entry->journal(), QMJournal::defaultJournalInContext(context()));
}

TEST_F(JournalWindowRootViewControllerTest, a_new_entry_starts_from_its_journals_template)
{
    // This entry serves only to produce valid rich text JSON, which the template then carries and
    // the new entry must repeat unchanged.
    QMEntry* source = makeEntry(home, day2024(1, 5), QStringLiteral("Three good things"));
    const QString body = source->richTextJSON();
    QMTemplate* entryTemplate = QMTemplate::insertInManagedObjectContext(&context());
    entryTemplate->setUuid(QStringLiteral("TEMPLATE-1"));
    entryTemplate->setRichTextJSON(body);
    // A journal refers to its template by identifier rather than by object, so the identifier can
    // outlive the template, as the last case shows.
    home->setTemplateID(QStringLiteral("TEMPLATE-1"));
    QMTestStore::save(context());

    JournalWindowRootViewController& controller = makeRoot({ home });
    QMEntry* entry = controller.newEntries().handleNewEntry();
    EXPECT_EQ(entry->template_(), entryTemplate);
    EXPECT_EQ(entry->richTextJSON(), body);

    // A template that is gone leaves the entry empty.
    home->setTemplateID(QStringLiteral("MISSING"));
    QMEntry* plain = controller.newEntries().handleNewEntry();
    EXPECT_TRUE(plain->richTextJSON().isEmpty());
}

TEST_F(JournalWindowRootViewControllerTest, new_entries_report_their_creation_their_template_and_the_end_of_editing)
{
    QMTemplate* entryTemplate = QMTemplate::insertInManagedObjectContext(&context());
    entryTemplate->setUuid(QStringLiteral("TEMPLATE-7"));
    entryTemplate->setGalleryTemplateID(QStringLiteral("GALLERY-3"));
    entryTemplate->setRichTextJSON(makeEntry(home, day2024(1, 5), QStringLiteral("Gratitude"))->richTextJSON());
    QMTestStore::save(context());
    JournalWindowRootViewController& controller = makeRoot({ work });
    // Has to exist before the first entry is made, as both creations are counted below.
    QMUsageEventListener listener;

    QMEntry* blank = controller.newEntries().handleNewEntry();
    // Set between the two creations, so the same journal yields one blank entry and one from a
    // template. It uses the template's own identifier; the gallery identifier is only reported
    // along with it.
    work->setTemplateID(QStringLiteral("TEMPLATE-7"));
    QMEntry* fromTemplate = controller.newEntries().handleNewEntry();

    const auto created = listener.named(QStringLiteral("mac_entry_create"));
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[0].value(QStringLiteral("initial_content")), QStringLiteral("blank"));
    EXPECT_EQ(created[1].value(QStringLiteral("initial_content")), QStringLiteral("template"));
    // The journal's name is reported as a hash, never in clear, and both events must carry the
    // hash of the same journal.
    for (const auto& properties : created)
        EXPECT_EQ(
            properties.value(QStringLiteral("journal_name_sha256")), QMPathlogEvent::journalNameHash(work->name()));
    const auto applied = listener.named(QStringLiteral("mac_template_applied"));
    ASSERT_EQ(applied.size(), 1) << "only the entry that starts from a template";
    EXPECT_EQ(applied[0].value(QStringLiteral("template_id")), QStringLiteral("TEMPLATE-7"));
    EXPECT_EQ(applied[0].value(QStringLiteral("gallery_template_id")), QStringLiteral("GALLERY-3"));
    // Numbers are reported as strings, so the expected counts are converted before they are
    // compared.
    EXPECT_EQ(applied[0].value(QStringLiteral("markdown_character_count")),
        QString::number(fromTemplate->markdownText().size()));

    // The second entry ended the editing of the first; leaving editing
    // reports the edited entry once, and reading again adds nothing.
    ASSERT_EQ(listener.named(QStringLiteral("mac_entry_edit_finish")).size(), 1);
    QMXEntryDisplayViewController* display = controller.entryDisplayController();
    ASSERT_EQ(display->displayMode(), QMXEntryDisplayModeEditing);
    display->setDisplayMode(QMXEntryDisplayModeReading);
    display->setDisplayMode(QMXEntryDisplayModeReading);
    const auto finished = listener.named(QStringLiteral("mac_entry_edit_finish"));
    ASSERT_EQ(finished.size(), 2);
    // The events come in the order in which editing ended: the blank entry first, when the second
    // one took its place, then the entry from the template.
    EXPECT_EQ(finished[0].value(QStringLiteral("entry_length")), QString::number(blank->characterCount()));
    EXPECT_EQ(finished[1].value(QStringLiteral("entry_length")), QString::number(fromTemplate->characterCount()));
    EXPECT_EQ(finished[1].value(QStringLiteral("attachments_added_during_edit")), QStringLiteral("0"));
}

TEST_F(JournalWindowRootViewControllerTest, a_new_entry_for_another_day_is_an_all_day_entry)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    const QDateTime now = QDateTime::currentDateTime();
    controller.newEntries().handleNewEntryForDate(now);
    // The new entry is picked up from the selection, where it is the only member. An empty set
    // would make this dereference invalid, so the command must have selected its entry by now.
    QMEntry* today = *selection().selected().begin();
    EXPECT_FALSE(today->isAllDayValue());

    const QDateTime yesterday = now.addDays(-1);
    controller.newEntries().handleNewEntryForDate(yesterday);
    QMEntry* earlier = *selection().selected().begin();
    EXPECT_TRUE(earlier->isAllDayValue());
    // Compared in whole seconds: 5987 ms and 5000 ms both give 5, so a lost fraction of a second
    // does not matter. The entry keeps its time of day although it is an all-day entry.
    EXPECT_EQ(earlier->creationDate().toMSecsSinceEpoch() / 1000, yesterday.toMSecsSinceEpoch() / 1000);
    EXPECT_EQ(earlier->journal(), work);
}

TEST_F(JournalWindowRootViewControllerTest, photos_of_a_new_entry_go_oldest_first_and_give_it_place_and_date)
{
    const auto at = [](int hour) { return QDateTime(QDate(2024, 5, 4), QTime(hour, 0), QTimeZone::utc()); };
    // With no hour given, the photo's date is left unset, which is how the undated photos are
    // made.
    const auto photoAt = [&](std::optional<int> hour) {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        if (hour)
            photo->setDate(at(*hour));
        return photo;
    };

    // No place anywhere: the earliest date wins.
    QMPhoto* ten = photoAt(10);
    QMPhoto* nine = photoAt(9);
    QMPhoto* undated = photoAt(std::nullopt);
    // Deliberately out of order, with the undated photo in the middle: sorting must bring 09:00
    // before 10:00 and move the undated one to the end.
    QList<QMPhoto*> photos { ten, undated, nine };
    QMXJournalWindowNewEntries::orderPhotosOldestFirst(photos);
    EXPECT_EQ(photos, (QList<QMPhoto*> { nine, ten, undated }));
    QMEntry* entry = makeEntry(work, day2024(1, 1), QString());
    // The entry starts on 1 January 2024, so the 4 May date checked next can only have come from
    // the photos.
    QMXJournalWindowNewEntries::takePlaceAndDateFromPhotos(entry, photos);
    EXPECT_EQ(entry->creationDate(), at(9));
    EXPECT_FALSE(entry->location());

    // Only the 10:00 photo has a place: place and date come from it.
    QMLocation* harbour = QMLocation::insertInManagedObjectContext(&context());
    // The list is still sorted nine, ten, undated. Taking the first photo would give 09:00, so the
    // check for 10:00 shows that a photo with a place outranks an earlier one without.
    ten->setLocation(harbour);
    QMEntry* located = makeEntry(work, day2024(1, 1), QString());
    QMXJournalWindowNewEntries::takePlaceAndDateFromPhotos(located, photos);
    EXPECT_EQ(located->location(), harbour);
    EXPECT_EQ(located->creationDate(), at(10));

    // Neither dates nor places: the entry keeps its own date.
    QList<QMPhoto*> bare { photoAt(std::nullopt), photoAt(std::nullopt) };
    // The lists hold pointers, so comparing them tells the two photos apart although neither has a
    // date.
    const QList<QMPhoto*> bareOrder = bare;
    QMXJournalWindowNewEntries::orderPhotosOldestFirst(bare);
    EXPECT_EQ(bare, bareOrder) << "undated photos keep their order";
    QMEntry* untouched = makeEntry(work, day2024(1, 1), QString());
    QMXJournalWindowNewEntries::takePlaceAndDateFromPhotos(untouched, bare);
    EXPECT_EQ(untouched->creationDate(), day2024(1, 1));
}

TEST_F(JournalWindowRootViewControllerTest, a_new_entry_from_photos_looks_up_the_place_details_and_its_weather)
{
    namespace keys = platform::imagekeys;
    // The scripted lookup and the request recorder are both in place before the entry is made, so
    // no request can slip past them.
    fakeplaces::ScriptedDetailsLookup geocoder(QStringLiteral("Quay Street"));
    const QMRecordedMetadataRequests requests;
    JournalWindowRootViewController& controller = makeRoot({ work });

    // The 09:00 photo has no place; the 10:00 one has, without details.
    const QByteArray nine = phototest::jpegWithMetadata(
        20, 20, { { keys::Exif, QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2024:05:04 09:00:00") } } } });
    // Exif keeps a coordinate as a positive number plus a hemisphere letter: longitude 0.1 with W
    // must come out as -0.1, as checked further down.
    const QByteArray ten = phototest::jpegWithMetadata(20, 20,
        { { keys::Exif, QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2024:05:04 10:00:00") } } },
            { keys::GPS,
                QVariantMap { { keys::Latitude, 51.5 }, { keys::LatitudeRef, QStringLiteral("N") },
                    { keys::Longitude, 0.1 }, { keys::LongitudeRef, QStringLiteral("W") } } } });
    QMEntry* entry = controller.newEntries().handleNewEntryForProcessedImageDatas({ ten, nine });
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->photos().size(), 2);
    ASSERT_TRUE(entry->location());
    // Read before the event loop runs again: at this moment the entry has just the photo's
    // coordinates, and the details arrive later.
    EXPECT_FALSE(entry->location()->hasDetails());
    // The 10:00 photo has the only place, so it also gives the date. The value is kept for
    // comparison with the weather request.
    const QDateTime taken = entry->creationDate();

    // The looked-up place replaces the photo's bare one.
    const bool named = testsupport::waitUntil([&] {
        // Each round lets pending work run and then reads the location afresh, because the lookup
        // replaces the location object and a pointer kept from before would be out of date.
        settle();
        return entry->location() && entry->location()->placeName() == QStringLiteral("Quay Street");
    });
    EXPECT_TRUE(named) << "the place details never reached the entry";
    EXPECT_EQ(geocoder.askedCount(), 1);
    ASSERT_TRUE(entry->location());
    // The replacement must keep the photo's position. The tolerance of 0.0001 degrees is about 11
    // metres of latitude.
    EXPECT_NEAR(entry->location()->latitudeValue(), 51.5, 1e-4);
    EXPECT_NEAR(entry->location()->longitudeValue(), -0.1, 1e-4);

    // The place name and weather of that place at the photo's time are
    // asked for as well.
    bool reverse = false;
    bool weather = false;
    for (const QMEntryMetadataFetcher::Request& request : requests.requests()) {
        if (request.kind == QMEntryMetadataFetcher::Kind::ReverseGeoLocation) {
            // The coordinate is optional, so its presence is tested before its latitude is read.
            reverse = request.coordinate && qAbs(request.coordinate->latitude - 51.5) < 1e-4;
        } else if (request.kind == QMEntryMetadataFetcher::Kind::Weather) {
            weather = request.date == taken;
        }
    }
    EXPECT_TRUE(reverse) << "no reverse lookup of the photo's place";
    EXPECT_TRUE(weather) << "no weather lookup for the photo's time";

    // A place that has its details already is not looked up again.
    QMPhoto* namedPhoto = QMPhoto::insertInManagedObjectContext(&context());
    QMLocation* known = QMLocation::insertInManagedObjectContext(&context());
    // Having a place name is enough for the location to count as detailed.
    known->setPlaceName(QStringLiteral("Harbour"));
    namedPhoto->setLocation(known);
    QMEntry* other = makeEntry(work, day2024(1, 1), QString());
    QMXJournalWindowNewEntries::takePlaceAndDateFromPhotos(other, { namedPhoto });
    settle();
    EXPECT_EQ(other->location(), known);
    // The count still stands at 1 from the first entry. Settling beforehand gives an unwanted
    // second lookup the chance to show itself.
    EXPECT_EQ(geocoder.askedCount(), 1);
}

TEST_F(JournalWindowRootViewControllerTest, enclosing_root_view_controller_of_a_nested_pane)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    EXPECT_EQ(
        JournalWindowRootViewController::enclosingRootViewController(controller.entryDisplayController()), &controller);
    // A controller that belongs to no root controller gives null.
    platform::ViewController outside;
    EXPECT_EQ(JournalWindowRootViewController::enclosingRootViewController(&outside), nullptr);
}

TEST_F(JournalWindowRootViewControllerTest, the_focus_moves_between_the_columns_and_stops_at_the_ends)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    selection().selectEntry(workEntries.at(0));
    platform::Window window;
    window.setContentViewController(&controller);
    window.resize(1000, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // window is activated before any focus is read.
    window.activateWindow();
    settle();
    // The window gives its first responder the focus when shown; without
    // clearing it the first step would not start from "no focus".
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);

    // Column 0 stands both for "no focus" and for the sidebar, so a first step to the right leads
    // to column 1 either way.
    EXPECT_EQ(controller.currentColumn(), 0) << "no focus: the first column";
    controller.moveRight();
    settle();
    EXPECT_EQ(controller.currentColumn(), 1) << "from no focus to the entries column";
    controller.moveRight();
    settle();
    EXPECT_EQ(controller.currentColumn(), 2);
    controller.moveRight();
    settle();
    EXPECT_EQ(controller.currentColumn(), 2) << "the last column keeps it";
    // Two steps without settling in between, from 2 over 1 to 0: the second has to start from the
    // column the first one reached.
    controller.moveLeft();
    controller.moveLeft();
    settle();
    EXPECT_EQ(controller.currentColumn(), 0);
    controller.moveLeft();
    settle();
    EXPECT_EQ(controller.currentColumn(), 0);
    // Since column 0 is also the answer without any focus, the focused widget itself is looked up
    // to prove that the sidebar really has it.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QWidget* sidebar = controller.sideMenuViewController()->view();
    EXPECT_TRUE(focused == sidebar || sidebar->isAncestorOf(focused)) << "the focus lies in the sidebar";
    // The controller outlives the local window. A Qt parent deletes its children, so the view is
    // taken out before the window is destroyed.
    window.setContentViewController(nullptr);
    controller.view()->setParent(nullptr);
}
