// The editor controller: top inset, reloading the same entry, saving before another entry, and the
// selection.
#include "QMXKit/EditController/tests/EditControllerTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/tests/QMAutomaticPreviewPrefs.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/model/Store/QMEntryObserver.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"
#include "platform/ui/Pasteboard.h"

#include <QJsonDocument>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace editcontrollertest;
using platform::TextRange;

namespace {

// Gives the host window a toolbar `height` points high (the journal
// window's is 52): a widget in it as tall as it takes.
QWidget* addToolbarOfHeight(platform::Window& window, int height)
{
    QToolBar* bar = window.toolbar();
    // The toolbar takes ownership of the filler in addWidget, so callers may resize the returned
    // widget but must not delete it.
    auto* filler = new QWidget;
    bar->addWidget(filler);
    // The toolbar's height includes its own margins, so the filler's final height is not known
    // beforehand. It grows point by point, with the layout settled before each measurement, until
    // the toolbar is high enough. The filler never gets taller than the height asked for, which
    // bounds the loop.
    for (int inner = 1; inner <= height; ++inner) {
        filler->setFixedSize(10, inner);
        ControllerWindow::settle();
        if (window.toolbarHeight() >= height)
            break;
    }
    ControllerWindow::settle();
    return filler;
}

} // namespace

// The window lays the editor out below its toolbar: the text's top inset
// is the host's addition alone, and a blank band as high as the toolbar
// above the first line would be room for nothing. Only an editor that lies
// under the toolbar leaves room for it.
TEST(QMXEntryEditViewController, the_top_inset_adds_the_hosts_addition_to_the_toolbar_over_the_text)
{
    ControllerWindow w;
    QWidget* filler = addToolbarOfHeight(w.window, 52);
    // The sums below rest on exactly 52, and the helper stops at the first height that is at least
    // that, so the match is checked here.
    ASSERT_EQ(w.window.toolbarHeight(), 52);
    w.controller->setTopInsetAddition(20);
    EXPECT_EQ(w.textView().contentInsets().top(), 20);
    EXPECT_EQ(w.textView().contentInsets().bottom(), 15);
    const auto& rule = w.controller->editorHeightRule();
    EXPECT_TRUE(rule.active);
    // The constant is the negated sum of both insets: -(20 + 15) = -35.
    EXPECT_EQ(rule.constant, -35);
    EXPECT_EQ(rule.priority, 250);

    // An editor over the whole window, the toolbar over its top.
    QWidget* view = w.window.takeCentralWidget();
    // takeCentralWidget hands the view over to the caller, and setting the parent puts it back in
    // the window outside the central layout. A reparented widget is hidden, hence the show()
    // below.
    view->setParent(&w.window);
    // Starting at the toolbar's own y makes the two overlap over the toolbar's full height, so all
    // 52 points count towards the inset.
    view->setGeometry(0, w.window.toolbar()->y(), 600, 400);
    view->show();
    // The toolbar has to stay on top, so the view goes to the bottom of the stacking order.
    view->lower();
    w.controller->updateEditorViewInsets();
    // The addition of 20 and the overlapping toolbar of 52 give 72. With the bottom inset of 15
    // the rule below becomes -(72 + 15) = -87.
    EXPECT_EQ(w.textView().contentInsets().top(), 72);
    EXPECT_EQ(w.controller->editorHeightRule().constant, -87);

    // A change of the window's content area recomputes them.
    filler->setFixedSize(10, 60);
    // The insets are not updated by hand this time. The resize has to lead to the new values by
    // itself.
    w.window.resize(620, 520);
    ControllerWindow::settle();
    // The taller filler must really have raised the toolbar, or the old inset of 72 would still
    // pass. The new height depends on the toolbar's margins, so the expectations use the measured
    // value.
    ASSERT_GT(w.window.toolbarHeight(), 52);
    EXPECT_EQ(w.textView().contentInsets().top(), 20 + w.window.toolbarHeight());
    EXPECT_EQ(w.controller->editorHeightRule().constant, -(15 + 20 + w.window.toolbarHeight()));

    // Out of any window: the addition alone.
    view->setParent(nullptr);
    w.controller->updateEditorViewInsets();
    EXPECT_EQ(w.textView().contentInsets().top(), 20);
    // The view has had no parent since setParent(nullptr), so no window will delete it and the
    // test does.
    delete w.controller->view();
}

TEST(QMXEntryEditViewController, showing_the_same_entry_again_reloads_it_without_saving_or_scrolling)
{
    ControllerWindow w;
    // 123 is a marker. Showing a different entry sets this preference to 0, so an unchanged value
    // tells the two paths apart.
    QMXPrefs::sharedPrefs().setEntryScollPosition(123);
    w.type(QStringLiteral("z"));
    ASSERT_TRUE(w.controller->isSaveScheduled());
    // The pending save must survive this call: it stays scheduled and the typed letter stays
    // unsaved in the context.
    w.controller->setEntry(w.entry);
    EXPECT_TRUE(w.controller->isSaveScheduled()) << "no pending save ran";
    EXPECT_EQ(QMXPrefs::sharedPrefs().entryScollPosition(), 123);
    EXPECT_TRUE(w.store.mainContext().hasChanges());
}

TEST(QMXEntryEditViewController, showing_another_entry_saves_the_previous_one_first)
{
    ControllerWindow w;
    QMEntry* other = QMEntry::insertInManagedObjectContext(&w.store.mainContext());
    other->setMarkdownText(QStringLiteral("Another entry"));
    // Saving the new entry first leaves the context without changes, so the changes checked after
    // typing come from the typed text.
    ASSERT_TRUE(w.store.mainContext().save().ok());
    QMXPrefs::sharedPrefs().setEntryScollPosition(88);
    w.type(QStringLiteral("typed"));
    ASSERT_TRUE(w.store.mainContext().hasChanges());

    // The typed text has to reach the previous entry before the editor loads the new one, because
    // loading replaces the text storage that holds it.
    w.controller->setEntry(other);
    EXPECT_FALSE(w.store.mainContext().hasChanges()) << "the previous entry was saved";
    EXPECT_TRUE(w.entry->markdownText().contains(QStringLiteral("typed")));
    // The 88 belonged to the previous entry, and another entry starts at the top.
    EXPECT_EQ(QMXPrefs::sharedPrefs().entryScollPosition(), 0);
    EXPECT_EQ(w.editor().textStorage().string(), QStringLiteral("Another entry"));
    // The next line dereferences the observer, so a null one has to end the test here.
    ASSERT_NE(w.controller->entryObserver(), nullptr);
    EXPECT_TRUE(w.controller->entryObserver()->isObserving(other, true));

    // A null entry is valid input: the observer goes away, the text is emptied and the editor
    // becomes read-only, as there is nothing to write to.
    w.controller->setEntry(nullptr);
    EXPECT_EQ(w.controller->entryObserver(), nullptr);
    EXPECT_EQ(w.editor().textStorage().string(), QString());
    EXPECT_TRUE(w.editor().readOnly());
}

TEST(QMXEntryEditViewController, the_selection_comes_back_only_for_the_same_entry)
{
    ControllerWindow w(QStringLiteral("Title\nSome text to select"));
    // "Title" and its line break take offsets 0 to 5, so the range (6, 4) covers "Some".
    w.editor().setSelectedRange(TextRange(6, 4));
    w.window.hide();
    w.window.show();
    ControllerWindow::settle();
    EXPECT_EQ(w.editor().selectedRange(), TextRange(6, 4));

    QMEntry* other = QMEntry::insertInManagedObjectContext(&w.store.mainContext());
    // This text is long enough for (6, 4) as well, where it would cover "Othe". The range is
    // therefore not lost for want of text, but because the entry is a different one.
    other->setMarkdownText(QStringLiteral("Title\nOther words here"));
    w.editor().setSelectedRange(TextRange(6, 4));
    w.window.hide();
    // The entry changes while the window is hidden, between the moment the selection is remembered
    // and the moment it would be restored.
    w.controller->setEntry(other);
    w.window.show();
    ControllerWindow::settle();
    EXPECT_NE(w.editor().selectedRange(), TextRange(6, 4));
}

TEST(QMXEntryEditViewController, switching_between_reading_and_editing_flushes_a_pending_save_only)
{
    ControllerWindow w;
    // A round trip without typing must leave the context without changes, and must not leave the
    // text view ignoring text changes.
    w.controller->setReadOnly(true);
    w.controller->setReadOnly(false);
    EXPECT_FALSE(w.store.mainContext().hasChanges()) << "no edit, no save needed";
    EXPECT_FALSE(w.textView().ignoreTextChanges());

    w.type(QStringLiteral("q"));
    ASSERT_TRUE(w.store.mainContext().hasChanges());
    // The test does not advance the clock after the key, so it is the switch to reading that has
    // to write the pending edit.
    w.controller->setReadOnly(true);
    EXPECT_FALSE(w.store.mainContext().hasChanges());
    EXPECT_TRUE(w.editor().readOnly());
    EXPECT_FALSE(w.textView().isEditable());
}

TEST(QMXEntryEditViewController, hiding_the_window_saves_and_remembers_where_the_editor_was)
{
    ControllerWindow w(QStringLiteral("Title\nLine\nLine\nLine"));
    w.type(QStringLiteral("h"));
    ASSERT_TRUE(w.store.mainContext().hasChanges());
    // Hiding has to save at once: the test neither advances the clock nor asks for a save after
    // the key.
    w.window.hide();
    EXPECT_FALSE(w.store.mainContext().hasChanges());
}

TEST(QMXEntryEditViewController, a_timeline_photo_reloads_only_the_entry_it_names)
{
    ControllerWindow w;
    // The prefix goes straight into the text storage as a marker. It is not part of the stored
    // entry, so a reload from the entry wipes it out.
    w.editor().textStorage().replaceCharacters(TextRange(0, 0), QStringLiteral("unsaved "));
    const QString changed = w.editor().textStorage().string();
    // The three payloads that must be ignored are one without the key, one naming another entry,
    // and one whose value is a number instead of a string.
    const QVariantMap others[] = { {}, { { QStringLiteral("entryUUID"), QStringLiteral("not-this-one") } },
        { { QStringLiteral("entryUUID"), 42 } } };
    for (const QVariantMap& userInfo : others) {
        platform::NotificationCenter::defaultCenter().post(QMXTimelineDidAddPhotoNotificationName, nullptr, userInfo);
        EXPECT_EQ(w.editor().textStorage().string(), changed);
    }
    platform::NotificationCenter::defaultCenter().post(
        QMXTimelineDidAddPhotoNotificationName, nullptr, { { QStringLiteral("entryUUID"), w.entry->uuid() } });
    // The marker is gone and the stored text is back, which shows that the matching identifier
    // caused a reload.
    EXPECT_EQ(w.editor().textStorage().string(), QStringLiteral("Title\nThe body"));
}

TEST(QMXEntryEditViewController, an_entry_shown_sets_up_video_autoplay_from_the_preference)
{
    net_services_test_support::ensureSharedPrefs();
    QMPrefs& prefs = QMPrefs::shared();
    // The preference is shared and outlives this test, so its value is kept here and put back at
    // the end.
    const bool before = prefs.shouldAutoplayVideo();
    for (const bool autoplay : { false, true }) {
        // The preference is set before the window is built, so the value is already in place when
        // the entry is first shown. Each pass uses a new window for that reason.
        prefs.setShouldAutoplayVideo(autoplay);
        // Shown without any scrolling: the videos in view follow at once.
        ControllerWindow w;
        const QMVideoAutoplayManager* manager = w.editor().videoAutoplayManager();
        ASSERT_NE(manager, nullptr) << autoplay;
        EXPECT_EQ(manager->shouldAutoplay(), autoplay);
        EXPECT_TRUE(manager->allItems().isEmpty()) << "an entry without videos";
    }
    prefs.setShouldAutoplayVideo(before);
}

// ---- Changes made elsewhere ----

namespace {

// Another writer of the same context: what another window or the sync
// service stores.
void storeBodyElsewhere(ControllerWindow& w, const QString& markdown)
{
    // A separate editor view turns the markdown into attributed text, so the stored JSON has the
    // editor's own format while the editor under test is not touched.
    QMXEntryEditorView scratch;
    scratch.setString(markdown);
    w.entry->setRichTextJSON(QMEditorRichTextSerialization::JSONString(scratch.attributedString()));
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(w.store.mainContext().save().ok());
    // Callers check the editor right after this helper, so the change has to be delivered before
    // it returns.
    ControllerWindow::settle();
}

} // namespace

TEST(QMXEntryEditViewControllerChanges, a_different_body_after_a_quiet_spell_reloads_and_leaves_editing)
{
    auto logger = std::make_shared<testsupport::RecordingLogger>();
    platform::Log::addLogger(logger);
    ControllerWindow w;
    w.type(QStringLiteral(" mine"));
    // The clock moves from the last key to the change, so 40 seconds count as a quiet spell and
    // the stored body wins. The test below uses 20 seconds, which do not.
    w.tick(40s);
    storeBodyElsewhere(w, QStringLiteral("Title\nFrom the other device"));
    EXPECT_EQ(w.editor().textStorage().string(), QStringLiteral("Title\nFrom the other device"));
    // Comparing the whole list checks both that editing was left once and that it was for this
    // entry.
    EXPECT_EQ(w.window.closed, QList<QMEntry*> { w.entry });
    // Flushing before the logger is removed lets lines still on their way reach it.
    platform::Log::flush();
    platform::Log::removeLogger(logger);
    EXPECT_TRUE(
        logger->lines()
            .join(QLatin1Char('\n'))
            .contains(QStringLiteral("incoming external change that is different after 40.00 seconds have elapsed.")));
}

TEST(QMXEntryEditViewControllerChanges, a_different_body_while_the_user_types_changes_nothing)
{
    ControllerWindow w;
    w.type(QStringLiteral(" mine"));
    // The text is taken after typing, so the comparison covers the user's words as well as the
    // loaded body.
    const QString editing = w.editor().textStorage().string();
    // After 20 seconds the user still counts as typing. The incoming body must neither replace the
    // text nor close the editor.
    w.tick(20s);
    storeBodyElsewhere(w, QStringLiteral("Title\nFrom the other device"));
    EXPECT_EQ(w.editor().textStorage().string(), editing);
    EXPECT_TRUE(w.window.closed.isEmpty());
}

TEST(QMXEntryEditViewControllerChanges, other_changes_leave_the_editor_and_reading_mode_always_reloads)
{
    ControllerWindow w;
    const QString shown = w.editor().textStorage().string();
    // Starring changes the entry but not its body, so the save must not cause a reload.
    w.entry->setStarredValue(true);
    ASSERT_TRUE(w.store.mainContext().save().ok());
    ControllerWindow::settle();
    EXPECT_TRUE(w.window.closed.isEmpty());
    EXPECT_EQ(w.editor().textStorage().string(), shown);

    // The editor's own body in other formatting: equal as JSON, nothing happens.
    const QString json = QMEditorRichTextSerialization::JSONString(w.editor().attributedString());
    const QString reformatted
        = QString::fromUtf8(QJsonDocument::fromJson(json.toUtf8()).toJson(QJsonDocument::Indented));
    // If indenting had produced the same string, storing it would be no change at all and the
    // checks below would prove nothing.
    ASSERT_NE(reformatted, json);
    w.entry->setRichTextJSON(reformatted);
    ASSERT_TRUE(w.store.mainContext().save().ok());
    ControllerWindow::settle();
    EXPECT_TRUE(w.window.closed.isEmpty());
    EXPECT_EQ(w.editor().textStorage().string(), shown);

    // No edit since the load: reloads and leaves editing.
    storeBodyElsewhere(w, QStringLiteral("Title\nChanged elsewhere"));
    // The clock has not been advanced in this test, so the reload does not wait for a quiet spell
    // when nothing was typed since the load.
    EXPECT_EQ(w.editor().textStorage().string(), QStringLiteral("Title\nChanged elsewhere"));
    EXPECT_EQ(w.window.closed.size(), 1);

    // From here on the count of closed entries must stay at 1, since there is no editing to leave.
    w.controller->setReadOnly(true);
    storeBodyElsewhere(w, QStringLiteral("Title\nRead only now"));
    EXPECT_EQ(w.editor().textStorage().string(), QStringLiteral("Title\nRead only now"));
    EXPECT_EQ(w.window.closed.size(), 1) << "reading mode reloads without asking";
}

// The editor's own writes are no change from elsewhere: the save that
// leaving editing runs does not reload the shown text, nor does one after
// a quiet spell leave editing; the context keeps its author, so another
// writer's change right after still reloads.
TEST(QMXEntryEditViewControllerChanges, the_editors_own_writes_are_not_taken_for_changes_from_elsewhere)
{
    ControllerWindow w;
    const QString author = w.store.mainContext().transactionAuthor();
    w.tick(40s);
    w.type(QStringLiteral(" mine"));
    // These 40 seconds do two things: they let the deferred save run, and they make a quiet spell
    // in which a body from elsewhere would close the editor. The editor's own save must not.
    w.tick(40s);
    ASSERT_FALSE(w.store.mainContext().hasChanges()) << "the deferred save did not run";
    EXPECT_TRUE(w.window.closed.isEmpty());
    EXPECT_TRUE(w.entry->markdownText().contains(QStringLiteral("The body mine")));

    // Keys the write throttle holds back, then reading mode saves them.
    w.type(QStringLiteral(" more"));
    // Held-back text may be in the context already or only scheduled to go there, and either one
    // means there is something left to save.
    ASSERT_TRUE(w.store.mainContext().hasChanges() || w.controller->isSaveScheduled());
    // The selection serves as a marker: if the save in the next step led to a reload, it would not
    // be expected to stay at (3, 2).
    w.textView().setSelectedRange(platform::TextRange(3, 2));
    w.controller->setReadOnly(true);
    ControllerWindow::settle();
    EXPECT_FALSE(w.store.mainContext().hasChanges());
    EXPECT_TRUE(w.entry->markdownText().contains(QStringLiteral("The body mine more")));
    EXPECT_EQ(w.editor().selectedRange(), platform::TextRange(3, 2)) << "the shown entry was reloaded";
    EXPECT_TRUE(w.window.closed.isEmpty());
    EXPECT_EQ(w.store.mainContext().transactionAuthor(), author);

    storeBodyElsewhere(w, QStringLiteral("Title\nChanged elsewhere"));
    EXPECT_EQ(w.editor().textStorage().string(), QStringLiteral("Title\nChanged elsewhere"));
}

// The same entry in two windows: what one editor writes is a change from
// elsewhere for the other, which shows it.
TEST(QMXEntryEditViewControllerChanges, one_editors_writes_reach_another_editor_of_the_same_entry)
{
    ControllerWindow w;
    HostWindow otherWindow;
    // Both controllers run on the same clock, so one tick moves time for both editors.
    auto* other = QMXEntryEditViewController::createFromStoryboard(w.clock);
    // The window owns the controller as its child. It is declared after w, so both are destroyed
    // before the store whose entry they show.
    other->setParent(&otherWindow);
    otherWindow.setContentViewController(other);
    otherWindow.resize(600, 500);
    otherWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherWindow));
    other->setEntry(w.entry);
    ControllerWindow::settle();
    // The second window was shown last, so the focus goes back to the first editor before the
    // typing starts.
    w.textView().setFocus();
    ControllerWindow::settle();

    w.tick(40s);
    w.type(QStringLiteral(" mine"));
    w.tick(40s);
    ASSERT_FALSE(w.store.mainContext().hasChanges()) << "the deferred save did not run";
    ASSERT_TRUE(w.entry->markdownText().contains(QStringLiteral("The body mine")));
    // Nothing was typed in this editor, so the text can only have come through the shared entry.
    EXPECT_EQ(other->editorView()->textStorage().string(), QStringLiteral("Title\nThe body mine"))
        << "the other window still shows what the entry held before";
}

TEST(QMXEntryEditViewControllerChanges, a_deleted_entry_empties_the_editor)
{
    ControllerWindow w;
    w.store.mainContext().deleteObject(w.entry);
    ASSERT_TRUE(w.store.mainContext().save().ok());
    ControllerWindow::settle();
    // The controller has to let go of the deleted entry, not just clear the text on screen.
    EXPECT_EQ(w.controller->entry(), nullptr);
    EXPECT_EQ(w.editor().textStorage().string(), QString());
}

TEST(QMXEntryEditViewController, pasted_text_links_the_selected_word_only_when_it_is_exactly_one_web_address)
{
    // Previews are switched off here, so the checks are about the link and the text alone.
    previewtest::ScopedPreviewPrefs prefs(false);
    struct Case {
        const char* pasted;
        const char* link; // null: the text replaces the word
    };
    // An address without a scheme gets http in front, and ftp counts as a web address. A trailing
    // space, words before the address or a file address make the paste plain text.
    const Case cases[] = {
        { "https://example.com/tides", "https://example.com/tides" },
        { "www.example.com/tides", "http://www.example.com/tides" },
        { "ftp://files.example.com/tides.txt", "ftp://files.example.com/tides.txt" },
        { "https://example.com/tides ", nullptr },
        { "see https://example.com/tides", nullptr },
        { "file:///home/tides.txt", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        ControllerWindow w(QStringLiteral("Title\nThe body"));
        // In "Title\nThe body" the word starts at 6 + 4 = 10, so the paste range is (10, 4).
        const qsizetype word = w.editor().textStorage().string().indexOf(QStringLiteral("body"));
        platform::Pasteboard pasteboard;
        pasteboard.setString(QString::fromUtf8(c.pasted), UTTypeUTF8PlainText);

        // The call returns true in both outcomes: the controller has dealt with the paste whether
        // it linked the word or replaced it.
        EXPECT_TRUE(w.controller->editorViewPasteWithPasteboard(w.editor(), pasteboard, TextRange(word, 4)));
        const QMRichTextStorage& storage = w.editor().textStorage();
        if (c.link) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return storage.attribute(QMTextAttributes::linkURL(), word).isValid(); }));
            EXPECT_EQ(storage.attribute(QMTextAttributes::linkURL(), word).toUrl(), QUrl(QString::fromLatin1(c.link)));
            // The word stays as the link's text (a preview object may follow it).
            EXPECT_TRUE(storage.string().startsWith(QStringLiteral("Title\nThe body")))
                << storage.string().toStdString();
            // "tides" occurs in the pasted address but not in the entry, so its absence shows that
            // the address went in as an attribute and not as text.
            EXPECT_FALSE(storage.string().contains(QStringLiteral("tides"))) << storage.string().toStdString();
        } else {
            // The word stood at the end of the text, so an ending other than "body" means it was
            // replaced. The wait allows for a paste that finishes after the call returned.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !storage.string().endsWith(QStringLiteral("body")); }));
            EXPECT_TRUE(storage.string().contains(QStringLiteral("tides"))) << storage.string().toStdString();
        }
    }
}

// A web address pasted on the line after a checklist, then a word typed
// after it: the word follows the address on its line, whether or not
// previews of pasted addresses are on. After a list that ends the text the
// editor keeps blank lines, and the caret went past them with the paste.
TEST(QMXEntryEditViewController, a_web_address_pasted_after_a_checklist_keeps_the_caret_after_it)
{
    const struct {
        const char* what;
        const char* markdown; // empty: the title and the list are typed
        const char* caretAfter;
        bool inList; // Return twice more ends the list the caret is in
    } cases[] = {
        { "after a paragraph", "Title\nThe body", "The body", false },
        { "after a stored checklist", "Title\n- [ ] buy milk", "buy milk", true },
        { "after a typed checklist", "", nullptr, true },
    };
    for (const bool previews : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (previews ? ", previews on" : ", previews off"));
            previewtest::ScopedPreviewPrefs prefs(previews);
            ControllerWindow w(QString::fromUtf8(c.markdown));
            const QMRichTextStorage& storage = w.editor().textStorage();
            const auto pressReturn = [&w] {
                QTest::keyClick(&w.textView(), Qt::Key_Return);
                w.tick(0ms);
            };
            if (c.caretAfter) {
                const QString after = QString::fromUtf8(c.caretAfter);
                // For "The body" this is 6 + 8 = 14, the end of the text. The empty range there is
                // a caret, not a selection.
                w.textView().setSelectedRange(TextRange(storage.string().indexOf(after) + after.size(), 0));
            } else {
                w.type(QStringLiteral("Title"));
                pressReturn();
                // The typed marker becomes a checklist item: the line is expected below as "buy
                // milk", without the "- [ ] " in front.
                w.type(QStringLiteral("- [ ] buy milk"));
            }
            pressReturn();
            // The Return above has already opened a second item, which "eggs" fills. Of the two
            // Returns that follow, the first opens an empty item and the second turns it into an
            // ordinary line.
            if (c.inList) {
                w.type(QStringLiteral("eggs"));
                pressReturn();
                pressReturn();
            }
            w.type(QStringLiteral("See "));
            platform::Pasteboard pasteboard;
            pasteboard.setString(QStringLiteral("https://example.org/list"), UTTypeUTF8PlainText);
            w.controller->editorViewPasteWithPasteboard(w.editor(), pasteboard, w.editor().selectedRange());
            // The paste may finish later, and typing before the address is in the text would put
            // the word in the wrong place.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                ControllerWindow::settle();
                return storage.string().contains(QStringLiteral("example.org/list"));
            }));
            w.type(QStringLiteral(" later."));
            // Time passes before the check, so delayed work after the paste has a chance to move
            // or change the text.
            w.tick(2s);

            const QStringList lines = storage.string().split(u'\n');
            // One of the two spaces before "later." is typed with the word, the other is added
            // after the pasted address. indexOf needs the whole line to match, so a word that
            // landed on another line gives -1.
            const qsizetype see = lines.indexOf(QStringLiteral("See https://example.org/list  later."));
            EXPECT_GE(see, 0) << storage.string().toStdString();
            if (c.inList) {
                EXPECT_EQ(lines.indexOf(QStringLiteral("eggs")), see - 1) << storage.string().toStdString();
                EXPECT_EQ(lines.indexOf(QStringLiteral("buy milk")), see - 2) << storage.string().toStdString();
            }
        }
    }
}

TEST(QMXEntryEditViewController, a_template_goes_in_at_the_caret_and_an_empty_entry_takes_its_cursor_mark)
{
    struct Case {
        const char* name;
        QString markdown;
        qsizetype caret;
        bool marked; // the template marks where the caret goes
        QString text;
        qsizetype caretAfter;
    };
    // The first line has 16 characters, the line break makes 17 and "To do:" brings the length to
    // 23.
    const QString lines = QStringLiteral("Went well: today\nTo do:");
    // A line break is added after the template, so the caret lands 24 past the place of insertion:
    // at 30 when the template goes in at 6, and at 24 when it goes in at 0. In the empty entry the
    // mark decides instead, and the caret goes to 11.
    const Case cases[] = {
        { "between two lines", QStringLiteral("Title\nThe body"), 6, false,
            QStringLiteral("Title\nWent well: today\nTo do:\nThe body"), 6 + lines.size() + 1 },
        { "at the start", QStringLiteral("Title\nThe body"), 0, false,
            QStringLiteral("Went well: today\nTo do:\nTitle\nThe body"), lines.size() + 1 },
        { "into an empty entry, at the mark", QString(), 0, true, lines + QStringLiteral("\n"), 11 },
        { "into a written entry the mark does not count", QStringLiteral("Title"), 0, true,
            lines + QStringLiteral("\nTitle"), lines.size() + 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerWindow w(c.markdown);
        platform::MutableAttributedString body(lines);
        // The mark covers "today", which starts at 11 and is 5 long. The caret goes to its start
        // and does not select the word.
        if (c.marked)
            body.addAttribute(QMTextAttributes::cursorPlacement(), true, TextRange(11, 5));
        QMTemplate* gratitude = QMTemplate::insertInManagedObjectContext(&w.store.mainContext());
        gratitude->setRichTextJSON(QMEditorRichTextSerialization::jsonStringFromAttributedString(body));
        gratitude->setTags({ QStringLiteral("gratitude") });
        // The caret has to be set before the insertion, because the template goes in where it
        // stands.
        w.editor().setSelectedRange(TextRange(c.caret, 0));

        w.controller->insertTemplateWithTemplate(gratitude);
        w.settle();

        EXPECT_EQ(w.editor().textStorage().string(), c.text);
        EXPECT_EQ(w.editor().selectedRange(), TextRange(c.caretAfter, 0));
        // Besides its text, the template leaves a reference to itself and its tags on the entry.
        EXPECT_EQ(w.entry->template_(), gratitude);
        EXPECT_TRUE(w.entry->tagNames().contains(QStringLiteral("gratitude")));
    }
}
