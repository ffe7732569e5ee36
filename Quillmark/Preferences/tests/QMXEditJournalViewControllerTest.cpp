// The journal settings sheet: a new journal's name, colour and encryption, and every stored field.
#include "Quillmark/Preferences/QMXEditJournalViewController.h"

#include "JournalSettingsTestSupport.h"

#include "QMXKit/Pickers/QMXJournalColorPickerButton.h"
#include "QMXKit/Pickers/QMXJournalColorOptionsView.h"
#include "QMXKit/Pickers/QMXJournalColorPickerWindowController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/entities/Templates/QMTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace journalsettingstest {

// Holds one open sheet at a time and collects how the sheets ended. A test opens the sheet, works
// its controls or calls its handlers, and then reads the store again through stored().
class QMXEditJournalViewControllerTest : public JournalStoreFixture {
protected:
    void TearDown() override
    {
        // The sheet works on a journal in the fixture's store, so it has to go before the store
        // does.
        sheet.reset();
        JournalStoreFixture::TearDown();
    }
    // Without a journal the sheet makes a new one itself; with one it edits that. The journal is
    // set before the sheet begins. The reference is valid until the sheet is reset or open is
    // called again.
    QMXEditJournalViewController& open(QMJournal* journal = nullptr)
    {
        sheet = std::make_unique<QMXEditJournalViewController>(editEnvironment());
        if (journal)
            sheet->setJournal(journal);
        // The answers are added to one list across all sheets of a test, so a test that opens two
        // sees both, in the order they ended.
        EXPECT_TRUE(
            sheet->beginSheet(&parentWindow, [this](platform::ModalResponse response) { responses.append(response); }));
        settle();
        return *sheet;
    }
    // Finds a journal by its name after a save and gives null if there is none, which the tests
    // check before use. With equal names the first one found wins.
    QMJournal* stored(const QString& name)
    {
        for (QMJournal* journal : storedJournals())
            if (journal->name() == name)
                return journal;
        return nullptr;
    }

    std::unique_ptr<QMXEditJournalViewController> sheet;
    QList<platform::ModalResponse> responses;
};

TEST_F(QMXEditJournalViewControllerTest,
    a_new_journal_takes_a_unique_name_a_palette_colour_and_encryption_only_with_the_key)
{
    // Takes the plain default name, so that the new journal has to move on to "Journal 2".
    makeJournal(QStringLiteral("Journal"), 0);
    QMTestStore::save(context());
    struct Case {
        bool key;
        bool encrypted;
        bool switchEnabled;
        bool invitationShown;
    };
    // With the key a new journal starts encrypted and the switch can be used. Without it the
    // journal starts unencrypted, the switch is locked and the invitation to enter the key appears
    // instead.
    for (const Case& c : { Case { true, true, true, false }, Case { false, false, false, true } }) {
        SCOPED_TRACE(c.key ? "with the master key" : "without the master key");
        // Set before the sheet is opened, since the starting state of the switch depends on it.
        masterKey = c.key;
        QMXEditJournalViewController& s = open();
        ASSERT_TRUE(s.journal());
        // The new journal already exists as an unsaved object in its context while the sheet is
        // open. This is why cancelling has to be checked against the store at the end.
        EXPECT_TRUE(s.journal()->isInserted());
        EXPECT_EQ(s.journalNameField()->text(), QStringLiteral("Journal 2")) << "the core's default name, made unique";
        // Which palette colour is taken is left open; the test asks that it is one of them and
        // that the button shows the same.
        EXPECT_TRUE(QMJournal::colorOptions().contains(s.journal()->color()));
        EXPECT_EQ(s.journalColorButton()->color(), s.journal()->color());
        EXPECT_EQ(s.journal()->wantsEncryptionValue(), c.encrypted);
        EXPECT_EQ(s.encryptionButton()->isChecked(), c.encrypted);
        EXPECT_EQ(s.encryptionButton()->isEnabled(), c.switchEnabled);
        EXPECT_FALSE(s.encryptionButton()->isHidden());
        // A new journal shows the switch and hides the On or Off text. For a stored unencrypted
        // journal it is the other way round.
        EXPECT_TRUE(s.encryptionStatusLabel()->isHidden());
        EXPECT_EQ(!s.missingEncryptionKeyLabel()->isHidden(), c.invitationShown);
        EXPECT_EQ(s.titleField()->text(), QStringLiteral("New Journal"));
        EXPECT_EQ(s.saveButton()->text(), QStringLiteral("Create Journal"));
        EXPECT_TRUE(s.journalIDField()->text().isEmpty());
        s.clickedCancel();
        settle();
        sheet.reset();
    }
    // One abort for each of the two rounds, so cancelling reported its end once per sheet.
    EXPECT_EQ(
        responses, (QList<platform::ModalResponse> { platform::ModalResponseAbort, platform::ModalResponseAbort }));
    EXPECT_EQ(storedJournals().size(), 1) << "cancelling leaves no journal behind";
}

TEST_F(QMXEditJournalViewControllerTest, the_first_name_typed_into_a_new_journal_replaces_the_made_up_one)
{
    makeJournal(QStringLiteral("Journal"), 0);
    QMTestStore::save(context());
    QMXEditJournalViewController& s = open();
    ASSERT_EQ(s.journalNameField()->text(), QStringLiteral("Journal 2"));
    // The field is neither cleared nor selected by the test. The made-up name must give way by
    // itself, or typing would lead to something like "Journal 2Travel".
    QTest::keyClicks(s.journalNameField(), QStringLiteral("Travel"));
    // Checked before the focus, as the text alone shows that nothing of the old name is left.
    EXPECT_EQ(s.journalNameField()->text(), QStringLiteral("Travel"));
    // Asks the window which widget would get the keys, not whether the field has the focus now, so
    // it also works when the test window is not the active one.
    EXPECT_EQ(s.journalNameField()->window()->focusWidget(), s.journalNameField())
        << "the sheet opens with the keys in the name";
}

TEST_F(QMXEditJournalViewControllerTest, create_journal_stores_every_field_of_the_sheet)
{
    QMTemplate* morning = QMTemplate::createUserCreatedTemplateWithOrder(context());
    morning->setTitle(QStringLiteral("Morning pages"));
    QMTestStore::save(context());
    QMXEditJournalViewController& s = open();
    s.journalNameField()->setText(QStringLiteral("Travel"));
    s.journalDescriptionField()->setPlainText(QStringLiteral("Trips and places"));
    // For the sort order the picked row alone must reach the saved journal: no handler is called
    // here, unlike for the template below.
    s.sortOrderPicker()->setCurrentIndex(QMXEditJournalViewController::SortByEditDateIndex);
    const int templateRow = s.defaultTemplateOptionsPicker()->findText(QStringLiteral("Morning pages"));
    ASSERT_EQ(templateRow, 1) << "after None";
    s.defaultTemplateOptionsPicker()->setCurrentIndex(templateRow);
    // QComboBox sends its activated signal for a user's choice and not for setCurrentIndex, so the
    // handler is called by hand after the row is set.
    s.selectedTemplateAtIndex(templateRow);
    const QColor chosen = QMJournal::colorOptions().at(5);
    s.journalColorButton()->showColorOptions();
    QMXJournalColorPickerWindowController* picker = s.journalColorButton()->colorPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->optionsView()->colors().size(), QMJournal::colorOptions().size());
    // Clicks the middle of swatch 5. The stored colour is later compared with entry 5 of the
    // palette, so this also checks that the grid keeps the palette's order.
    QTest::mouseClick(
        picker->optionsView(), Qt::LeftButton, {}, picker->optionsView()->frameForColorCellAtIndex(5).center());
    settle();
    EXPECT_EQ(s.journalColorButton()->colorPicker(), nullptr) << "a chosen swatch closes the grid";
    // The click flips whatever state the button had. The stored value is later compared with the
    // button and not with a fixed value, so the test does not depend on the default.
    QTest::mouseClick(s.onThisDayButton(), Qt::LeftButton);
    // Set to off explicitly, so that the stored value must be false whatever state the new journal
    // started in.
    s.encryptionButton()->setChecked(false);
    QTest::mouseClick(s.saveButton(), Qt::LeftButton);
    settle();

    ASSERT_EQ(responses, (QList<platform::ModalResponse> { platform::ModalResponseOK }));
    QMJournal* travel = stored(QStringLiteral("Travel"));
    ASSERT_TRUE(travel);
    EXPECT_EQ(travel->journalDescription(), QStringLiteral("Trips and places"));
    EXPECT_EQ(travel->sortModeValue(), JournalSortMode::editDate);
    EXPECT_EQ(travel->templateID(), morning->uuid());
    EXPECT_EQ(travel->color(), chosen);
    EXPECT_EQ(travel->shouldBeIncludedInOnThisDayValue(), s.onThisDayButton()->isChecked());
    EXPECT_FALSE(travel->wantsEncryptionValue());
}

TEST_F(QMXEditJournalViewControllerTest, the_sheet_title_counts_entries_and_photos_each_with_its_own_noun)
{
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0);
    QMTestStore::save(context());
    // The two nouns are chosen separately: 1 and 0 give "1 entry" beside "0 photos", so one shared
    // plural rule would fail. Zero takes the plural.
    const struct {
        quint64 entries;
        quint64 photos;
        const char* title;
    } cases[] = {
        { 1, 1, "1 entry • 1 photo" },
        { 1, 0, "1 entry • 0 photos" },
        { 2, 1, "2 entries • 1 photo" },
        { 0, 5, "0 entries • 5 photos" },
    };
    for (const auto& c : cases) {
        QMXEditJournalViewController::Environment environment = editEnvironment();
        // The counts are reported at once, inside the call. The case is captured by copy, so the
        // callback does not depend on the loop variable.
        environment.journalCounts
            = [c](QMJournal*, std::function<void(quint64, quint64)> report) { report(c.entries, c.photos); };
        // A local sheet is used because open() takes the fixture's environment unchanged, and here
        // the counts must differ from round to round.
        QMXEditJournalViewController counted(environment);
        counted.setJournal(home);
        ASSERT_TRUE(counted.beginSheet(&parentWindow, [](platform::ModalResponse) {}));
        settle();
        // The title holds a bullet, which is not ASCII, so the bytes have to be read as UTF-8.
        EXPECT_EQ(counted.titleField()->text(), QString::fromUtf8(c.title));
        // Ends the sheet while the controller still exists; it is destroyed at the end of this
        // round.
        counted.clickedCancel();
        settle();
    }
}

TEST_F(QMXEditJournalViewControllerTest,
    an_unencrypted_journal_never_uploaded_is_encrypted_through_the_link_without_a_question)
{
    // No sync ID is given, and this is what makes the journal count as never uploaded. The tests
    // with the confirmation pass one.
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0);
    QMTestStore::save(context());
    QMXEditJournalViewController& s = open(home);
    EXPECT_EQ(s.encryptionStatusLabel()->text(), QStringLiteral("Off"));
    EXPECT_TRUE(s.encryptionButton()->isHidden());
    ASSERT_FALSE(s.missingEncryptionKeyLabel()->isHidden());
    EXPECT_EQ(s.missingEncryptionKeyLabel()->accessibleName(), QStringLiteral("Turn on end-to-end encryption"));
    EXPECT_EQ(s.titleField()->text(), QStringLiteral("12 entries • 3 photos"));
    EXPECT_EQ(s.saveButton()->text(), QStringLiteral("Update"));

    s.enableEncryption();
    EXPECT_EQ(s.encryptionStatusLabel()->text(), QStringLiteral("On"));
    EXPECT_TRUE(s.missingEncryptionKeyLabel()->isHidden());
    EXPECT_FALSE(attachedAlert(s.window())) << "a journal the server never had needs no confirmation";
    // The same handler saves a new journal and an edited one; for an edited one the button reads
    // "Update".
    s.clickedCreateJournal();
    settle();
    QMJournal* saved = stored(QStringLiteral("Home"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->wantsEncryptionValue());

    // The first sheet is dropped so that the second has to take its state from the saved journal,
    // not from what was shown before.
    sheet.reset();
    QMXEditJournalViewController& again = open(saved);
    EXPECT_EQ(again.encryptionStatusLabel()->text(), QStringLiteral("On"));
    EXPECT_TRUE(again.missingEncryptionKeyLabel()->isHidden());
    EXPECT_FALSE(again.encryptionButton()->isEnabled()) << "encryption of a saved journal is never turned off";
}

TEST_F(
    QMXEditJournalViewControllerTest, a_connected_journal_warns_about_its_first_service_and_cancel_undoes_the_turn_on)
{
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0, QStringLiteral("SYNC-HOME"));
    // The order given here does not decide which service is named: the other one comes first, yet
    // the warning speaks of SMS.
    home->setConnectedServices({ QStringLiteral("instagram"), QStringLiteral("sms") });
    QMTestStore::save(context());
    struct Step {
        const char* name;
        bool continueWarning;
    };
    // There are two places to turn back. The first round stops at the warning about the service;
    // the second accepts it and stops at the confirmation that follows. Both must leave the same
    // state behind.
    for (const Step& step : { Step { "cancel on the warning", false }, Step { "cancel on the confirmation", true } }) {
        SCOPED_TRACE(step.name);
        QMXEditJournalViewController& s = open(home);
        s.enableEncryption();
        platform::Alert* warning = attachedAlert(s.window());
        ASSERT_TRUE(warning);
        EXPECT_EQ(warning->messageText(), QStringLiteral("SMS Connection")) << "only the first service is named";
        EXPECT_EQ(warning->informativeText(), QStringLiteral("Encrypting this journal will disconnect it from SMS."));
        if (step.continueWarning) {
            // The first button goes on and the second cancels. Going on replaces the warning by
            // the confirmation on the same window, so the attached alert has to be looked up
            // again.
            warning->endSheet(platform::AlertFirstButtonReturn);
            platform::Alert* confirmation = attachedAlert(s.window());
            ASSERT_TRUE(confirmation);
            EXPECT_EQ(confirmation->messageText(), QStringLiteral("Turn On End-To-End Encryption"));
            confirmation->endSheet(platform::AlertSecondButtonReturn);
        } else
            warning->endSheet(platform::AlertSecondButtonReturn);
        settle();
        // The sheet keeps the wish to encrypt in several places: the switch, the status text, the
        // link and a pending mark. All of them must be taken back, or the sheet would show one
        // thing and save another.
        EXPECT_FALSE(s.encryptionButton()->isChecked());
        EXPECT_EQ(s.encryptionStatusLabel()->text(), QStringLiteral("Off"));
        EXPECT_FALSE(s.missingEncryptionKeyLabel()->isHidden()) << "the link is offered again";
        EXPECT_FALSE(s.hasPendingEnableEncryption());
        // Saving after the cancel shows that nothing of the abandoned wish reaches the store. The
        // unchanged sync ID shows that the journal was not set up for a new upload either.
        s.clickedCreateJournal();
        settle();
        sheet.reset();
        QMJournal* saved = stored(QStringLiteral("Home"));
        ASSERT_TRUE(saved);
        EXPECT_FALSE(saved->wantsEncryptionValue());
        EXPECT_EQ(saved->syncJournalID(), QStringLiteral("SYNC-HOME"));
    }
}

TEST_F(QMXEditJournalViewControllerTest, confirming_encryption_of_an_uploaded_journal_recreates_it_on_the_server)
{
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0, QStringLiteral("SYNC-HOME"));
    // The entry gets a known UUID, so that a new one can be told from it after the save.
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setJournal(home);
    entry->setUuid(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    QMTestStore::save(context());
    QMXEditJournalViewController& s = open(home);
    s.enableEncryption();
    // The journal has no connected service, so the first alert is already the confirmation.
    platform::Alert* confirmation = attachedAlert(s.window());
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->messageText(), QStringLiteral("Turn On End-To-End Encryption"));
    confirmation->endSheet(platform::AlertFirstButtonReturn);
    settle();
    EXPECT_TRUE(s.encryptionButton()->isChecked());
    s.clickedCreateJournal();
    settle();
    QMJournal* saved = stored(QStringLiteral("Home"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->wantsEncryptionValue());
    EXPECT_TRUE(saved->syncJournalID().isEmpty()) << "uploaded anew as another journal";
    // The entry stays in the journal but under another UUID, in keeping with the journal's upload
    // as a new one.
    ASSERT_EQ(saved->entries().size(), 1);
    EXPECT_NE(saved->entries().first()->uuid(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
}

TEST_F(QMXEditJournalViewControllerTest, the_key_invitation_colours_only_its_last_words_in_english)
{
    masterKey = false;
    struct Case {
        QString language;
        int linkStart;
    };
    // The text is the same English one in all three rounds; the language code changes just the
    // range that is coloured.
    const QString text
        = QStringLiteral("To use end-to-end encryption on this device, enter your existing encryption key.");
    // "To use end-to-end encryption on this device, " is 45 characters long, so in English the
    // link starts at "enter". That position would not fit a translated sentence, so for another
    // language or none the whole text is the link.
    for (const Case& c :
        { Case { QStringLiteral("en"), 45 }, Case { QStringLiteral("fr"), 0 }, Case { QString(), 0 } }) {
        SCOPED_TRACE(c.language.toStdString());
        languageCode = c.language;
        QMXEditJournalViewController& s = open();
        EXPECT_EQ(s.missingEncryptionKeyLabel()->accessibleName(), text);
        // The pair is start and end, not start and length. The text has 80 characters, so English
        // gives 45 and 80 and the others give 0 and 80.
        EXPECT_EQ(s.missingKeyLinkRange(), std::make_pair(c.linkStart, int(text.size())));
        EXPECT_EQ(text.mid(s.missingKeyLinkRange().first).startsWith(QStringLiteral("enter")), c.linkStart == 45);
        // Sends the label's signal directly in place of a click on the link. Three rounds must
        // then lead to three key prompts.
        emit s.missingEncryptionKeyLabel()->linkActivated(QStringLiteral("action"));
        s.clickedCancel();
        settle();
        sheet.reset();
    }
    EXPECT_EQ(keyPromptsShown, 3) << "the invitation opens the key entry";
}

TEST_F(QMXEditJournalViewControllerTest, switching_encryption_on_without_the_key_turns_it_off_again_and_explains)
{
    masterKey = false;
    QMXEditJournalViewController& s = open();
    // Without the key the switch of a new journal is disabled, so a mouse click would not reach
    // it. The test sets the state and calls the handler itself.
    s.encryptionButton()->setChecked(true);
    s.clickedEncryptionButton();
    settle();
    EXPECT_FALSE(s.encryptionButton()->isChecked());
    EXPECT_TRUE(s.encryptionHelpPopover()) << "the help popover tells why";
    // The same help button closes the popover when it is already open, so this second call must
    // leave none.
    s.clickedEncryptionHelp();
    EXPECT_FALSE(s.encryptionHelpPopover());
}

TEST_F(QMXEditJournalViewControllerTest, only_a_changed_conceal_setting_resets_the_concealed_journals)
{
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0);
    QMTestStore::save(context());
    for (const bool toggle : { false, true }) {
        SCOPED_TRACE(toggle ? "conceal changed" : "conceal unchanged");
        // Cleared in each round, so that the count belongs to this round's save alone.
        concealResets = 0;
        QMXEditJournalViewController& s = open(home);
        if (toggle)
            QTest::mouseClick(s.concealContentButton(), Qt::LeftButton);
        s.clickedCreateJournal();
        settle();
        EXPECT_EQ(concealResets, toggle ? 1 : 0);
        sheet.reset();
        // Fetched again after the save, so that the next round and the check after the loop work
        // on the stored journal.
        home = stored(QStringLiteral("Home"));
        ASSERT_TRUE(home);
    }
    // The journal was saved twice, but conceal was clicked in the second round alone, and that one
    // click must be what is stored.
    EXPECT_TRUE(home->concealValue());
}

TEST_F(QMXEditJournalViewControllerTest, none_clears_the_default_template_and_a_missing_template_shows_none)
{
    QMTemplate* evening = QMTemplate::createUserCreatedTemplateWithOrder(context());
    evening->setTitle(QStringLiteral("Evening"));
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0);
    home->setTemplateID(evening->uuid());
    QMJournal* work = makeJournal(QStringLiteral("Work"), 1);
    // No template in the store has this identifier, so the picker has no row for it and must fall
    // back to None instead of showing another template.
    work->setTemplateID(QStringLiteral("DELETED-TEMPLATE"));
    QMTestStore::save(context());

    QMXEditJournalViewController& s = open(work);
    EXPECT_EQ(s.defaultTemplateOptionsPicker()->currentText(), QStringLiteral("None"));
    s.clickedCancel();
    settle();
    sheet.reset();

    QMXEditJournalViewController& h = open(home);
    EXPECT_EQ(h.defaultTemplateOptionsPicker()->currentText(), QStringLiteral("Evening"));
    h.defaultTemplateOptionsPicker()->setCurrentIndex(0);
    // As with any row set from code, the handler has to be called by hand. For row 0 it must clear
    // the stored identifier.
    h.selectedTemplateAtIndex(0);
    h.clickedCreateJournal();
    settle();
    QMJournal* saved = stored(QStringLiteral("Home"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->templateID().isEmpty());
}

} // namespace journalsettingstest

namespace journalsettingstest {

TEST_F(QMXEditJournalViewControllerTest,
    a_journal_made_in_the_sheet_is_told_as_created_right_before_its_save_and_an_edit_is_not)
{
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0);
    QMTestStore::save(context());
    // The edit comes first, while no event has been recorded, so an empty list afterwards is
    // enough to show that updating does not count as creating.
    QMXEditJournalViewController& edit = open(home);
    edit.journalNameField()->setText(QStringLiteral("Home and garden"));
    edit.clickedCreateJournal();
    settle();
    sheet.reset();
    EXPECT_TRUE(journalCreatedEvents.isEmpty()) << "an edited journal is no new journal";

    QMXEditJournalViewController& made = open();
    made.journalNameField()->setText(QStringLiteral("Travel"));
    made.clickedCreateJournal();
    settle();
    ASSERT_TRUE(stored(QStringLiteral("Travel")));
    // The recorded number is how many journals the store held when the event came. It is 1, for
    // Home alone; an event sent after the save would have recorded 2, and one sent twice would
    // have added a second number.
    EXPECT_EQ(journalCreatedEvents, QList<qsizetype> { 1 }) << "once, while the store held only Home";
}

TEST_F(QMXEditJournalViewControllerTest, a_save_that_fails_keeps_the_sheet_and_its_edits_and_says_why)
{
    QMJournal* home = makeJournal(QStringLiteral("Home"), 0);
    QMTestStore::save(context());
    QMXEditJournalViewController& s = open(home);
    s.journalNameField()->setText(QStringLiteral("Home and garden"));
    // The journal goes from the store while the sheet edits it.
    context().deleteObject(home);
    // The deletion is saved as well, so the journal is really gone from the store when the sheet
    // tries to save its edit.
    QMTestStore::save(context());
    s.clickedCreateJournal();
    platform::Alert* alert = attachedAlert(s.window());
    ASSERT_TRUE(alert) << "the failed save is told";
    EXPECT_EQ(alert->messageText(), QStringLiteral("The journal could not be saved."));
    // The sheet's callback adds to this list when it ends, so an empty list means the failed save
    // did not close it.
    EXPECT_TRUE(responses.isEmpty()) << "the sheet stays open";
    EXPECT_EQ(s.journalNameField()->text(), QStringLiteral("Home and garden"));
    // The alert is attached to the sheet's window, so it is ended first; the sheet can then be
    // cancelled in the normal way.
    alert->endSheet(platform::AlertFirstButtonReturn);
    settle();
    s.clickedCancel();
    settle();
}

} // namespace journalsettingstest
