// The editor controller's saving: the first keystroke at once, steady typing within ten seconds,
// pending saves before exit.
#include "QMXKit/EditController/tests/EditControllerTestSupport.h"
#include "QMXKit/EditorControls/QMXEditorWebContentView.h"
#include "QMXKit/EditorControls/tests/FakeWebView.h"

#include "QMXKit/EditorView/QMXLengthLimitNotice.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QToolTip>

#include <algorithm>
#include <optional>

using namespace editcontrollertest;

TEST(QMXEntryEditViewControllerSaving, the_first_keystroke_is_written_at_once_then_at_most_every_four_seconds)
{
    ControllerWindow w;
    ASSERT_TRUE(w.controller->firstInitalLayoutWhileWindowVisibleFinished());
    const auto start = w.clock.now();
    QString lastJSON = w.entry->richTextJSON();
    std::vector<double> writes;
    // The edit throttle's writes; the save that comes while the typing goes
    // on (10 s after the first key) writes the text too, and leaves nothing
    // unsaved.
    const auto sample = [&] {
        if (w.entry->richTextJSON() != lastJSON) {
            lastJSON = w.entry->richTextJSON();
            if (w.store.mainContext().hasChanges())
                writes.push_back(w.secondsSinceStart(start));
        }
    };
    // Typing for 12 seconds, a key every second.
    for (int second = 0; second <= 12; ++second) {
        QTest::keyClick(&w.textView(), Qt::Key_A);
        w.tick(0ms);
        sample();
        if (second < 12) {
            for (int ms = 0; ms < 1000; ms += 250) {
                w.tick(250ms);
                sample();
            }
        }
    }
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), 0) << "the first keystroke after a quiet spell is written at once";
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i] - writes[i - 1], 4.0) << "write " << i;
    EXPECT_GE(writes.size(), 3u);
    EXPECT_LE(writes.size(), 4u);
    EXPECT_TRUE(w.entry->markdownText().endsWith(QStringLiteral("aaaaaaaa")));

    // The keys after the save of the tenth second are saved at the latest
    // 10 seconds after the last keystroke, once.
    EXPECT_TRUE(w.store.mainContext().hasChanges());
    double quiet = 0;
    while (w.store.mainContext().hasChanges() && quiet < 15) {
        w.tick(100ms);
        quiet += 0.1;
    }
    EXPECT_FALSE(w.store.mainContext().hasChanges()) << "never saved after the last keystroke";
    EXPECT_LE(quiet, 10.0 + 1e-6);
    EXPECT_GE(quiet, 7.0) << "saved before the keys had a quiet spell or a bound of their own";
    EXPECT_TRUE(w.entry->markdownText().endsWith(QString(13, QLatin1Char('a'))));
    EXPECT_FALSE(w.controller->isSaveScheduled());
}

// Steady typing, a key every 250 ms for 14 seconds, saves while the user
// types on: at no moment is a typed key more than 10 seconds from the
// store (a save pushed back by every key would keep all of them out).
TEST(QMXEntryEditViewControllerSaving, steady_typing_is_saved_within_ten_seconds_of_every_key)
{
    ControllerWindow w;
    ASSERT_TRUE(w.controller->firstInitalLayoutWhileWindowVisibleFinished());
    const auto start = w.clock.now();
    std::optional<double> oldestUnsaved;
    double longestWait = 0;
    int saves = 0;
    for (int key = 0; key < 56; ++key) {
        QTest::keyClick(&w.textView(), Qt::Key_B);
        w.tick(0ms);
        if (!oldestUnsaved)
            oldestUnsaved = w.secondsSinceStart(start);
        for (int step = 0; step < 5; ++step) {
            w.tick(50ms);
            if (!w.store.mainContext().hasChanges()) {
                if (oldestUnsaved)
                    ++saves;
                oldestUnsaved.reset();
            } else if (oldestUnsaved) {
                longestWait = std::max(longestWait, w.secondsSinceStart(start) - *oldestUnsaved);
            }
        }
    }
    EXPECT_GE(saves, 1) << "nothing was saved during 14 s of typing";
    EXPECT_LE(longestWait, 10.0 + 1e-6) << "a key waited longer than 10 s for the store";
}

// The saves before the process ends run every editor's pending save at once.
TEST(QMXEntryEditViewControllerSaving, the_pending_saves_of_all_editors_run_before_the_process_ends)
{
    ControllerWindow w;
    ASSERT_TRUE(w.controller->firstInitalLayoutWhileWindowVisibleFinished());
    QTest::keyClicks(&w.textView(), QStringLiteral("last words"));
    w.tick(0ms);
    ASSERT_TRUE(w.controller->isSaveScheduled());
    ASSERT_TRUE(w.store.mainContext().hasChanges());
    QMXEntryEditViewController::savePendingEditsOfAllEditors();
    EXPECT_FALSE(w.store.mainContext().hasChanges());
    EXPECT_TRUE(w.entry->markdownText().contains(QStringLiteral("last words")));
    EXPECT_FALSE(w.controller->isSaveScheduled());
}

namespace {

// The editor's document as another writer stores it: indented, with a
// member of its own that the editor does not keep.
QString storedByAnotherWriter(const QString& json)
{
    QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
    root.insert(QStringLiteral("writtenBy"), QStringLiteral("another device"));
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void storeElsewhere(ControllerWindow& w, const QString& json)
{
    w.entry->setRichTextJSON(json);
    ASSERT_TRUE(w.store.mainContext().save().ok());
    ControllerWindow::settle();
}

} // namespace

// Another writer's body differs from what the editor would write of it
// (only the text moving makes it the editor's): opening it writes nothing,
// typing does; typing and undoing back to the text last written writes
// nothing again.
TEST(QMXEntryEditViewControllerSaving, the_body_is_written_only_when_the_text_moved_since_the_last_write)
{
    ControllerWindow w;
    const QString stored
        = storedByAnotherWriter(QMEditorRichTextSerialization::JSONString(w.editor().attributedString()));
    storeElsewhere(w, stored);
    w.controller->setEntry(w.entry);
    ControllerWindow::settle();
    w.textView().setSelectedRange(platform::TextRange(w.editor().textStorage().length(), 0));

    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_EQ(w.entry->richTextJSON(), stored) << "an entry merely opened was rewritten";

    w.type(QStringLiteral(" typed"));
    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_FALSE(w.entry->richTextJSON().contains(QStringLiteral("writtenBy")));
    EXPECT_TRUE(w.entry->markdownText().endsWith(QStringLiteral("The body typed")))
        << w.entry->markdownText().toStdString();

    // Keys and their undo: the text is the one written last. The body
    // another writer stores meanwhile (while the user types: no reload)
    // stays.
    for (int round = 0; round < 2; ++round) {
        const QString meanwhile = storedByAnotherWriter(w.entry->richTextJSON());
        storeElsewhere(w, meanwhile);
        // The caret moving ends the typing run: the next keys undo alone.
        QTest::keyClick(&w.textView(), Qt::Key_Left);
        QTest::keyClick(&w.textView(), Qt::Key_Right);
        w.type(QStringLiteral(" more"));
        QTest::keyClick(&w.textView(), Qt::Key_Z, Qt::ControlModifier);
        w.tick(0ms);
        ASSERT_EQ(w.editor().textStorage().string(), QStringLiteral("Title\nThe body typed")) << round;
        ASSERT_TRUE(w.controller->saveContent().ok());
        EXPECT_EQ(w.entry->richTextJSON(), meanwhile) << "rewritten after an undo, round " << round;
        EXPECT_FALSE(w.store.mainContext().hasChanges());
    }

    // A key and its deletion moved the text: the editor's version is written.
    w.type(QStringLiteral("x"));
    QTest::keyClick(&w.textView(), Qt::Key_Backspace);
    w.tick(0ms);
    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_FALSE(w.entry->richTextJSON().contains(QStringLiteral("writtenBy")));
    EXPECT_TRUE(w.entry->markdownText().endsWith(QStringLiteral("The body typed")));
}

// Once the engine has measured a table's page, its place in the text is
// restyled. That is the layout's, not an edit: the entry, stored in another
// writer's form, was rewritten and marked modified by being shown.
TEST(QMXEntryEditViewControllerSaving, a_table_measured_on_display_leaves_the_stored_body_as_it_was)
{
    FakeWebView::install();
    FakeWebView::defaultAnswers = { { QStringLiteral("document.readyState"), QStringLiteral("complete") },
        { QStringLiteral("document.querySelector('#root').clientHeight"), 120 } };
    ControllerWindow w(QStringLiteral("# Tides\n\n| Tide | Time |\n| --- | --- |\n| High | 06:10 |\n"));
    const QString markdown = w.entry->markdownText();
    const QString json = w.entry->richTextJSON();
    const QDateTime modified = w.entry->modifiedDate();
    const auto measured = [&] {
        ControllerWindow::settle();
        for (const QMXEditorWebContentView* view : w.editor().findChildren<QMXEditorWebContentView*>())
            if (view->webViewContentHeight() == 120)
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(measured, 10000)) << "the table's page was not measured";
    w.tick(10s);
    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_EQ(w.entry->markdownText().toStdString(), markdown.toStdString());
    EXPECT_EQ(w.entry->richTextJSON(), json);
    EXPECT_EQ(w.entry->modifiedDate(), modified);
    EXPECT_FALSE(w.store.mainContext().hasChanges());
    FakeWebView::uninstall();
}

TEST(QMXEntryEditViewControllerSaving, edits_before_the_first_visible_layout_or_while_ignored_count_for_nothing)
{
    ControllerWindow w;
    w.controller->setShouldIgnoreTextChange(true);
    QTest::keyClicks(&w.textView(), QStringLiteral("xy"));
    w.tick(0ms);
    EXPECT_FALSE(w.controller->editStartDate().has_value());
    EXPECT_FALSE(w.controller->lastTextChangeDate().has_value());
    EXPECT_FALSE(w.controller->isSaveScheduled());
    w.controller->setShouldIgnoreTextChange(false);

    // A controller whose editor has not been laid out in a visible window.
    platform::uitest::FakeUiClock clock;
    QMXEntryEditViewController* hidden = QMXEntryEditViewController::createFromStoryboard(clock);
    hidden->setEntry(w.entry);
    hidden->textDidChange(*hidden->editorView());
    EXPECT_FALSE(hidden->firstInitalLayoutWhileWindowVisibleFinished());
    EXPECT_FALSE(hidden->editStartDate().has_value());
    delete hidden;
}

TEST(QMXEntryEditViewControllerSaving, editing_time_is_the_span_less_the_idle_pauses)
{
    ControllerWindow w;
    const double before = w.entry->editingTimeValue();
    // The editor's window goes away after its first layout: edits still
    // count, while the throttled write and save wait for a window.
    w.window.takeCentralWidget()->setParent(nullptr);
    const auto edit = [&] { w.controller->textDidChange(w.editor()); };
    for (int second = 0; second <= 25; ++second) {
        edit();
        w.tick(second < 25 ? 1000ms : 0ms);
    }
    w.tick(40s); // the idle timer fires once, 30 s after the last edit
    EXPECT_DOUBLE_EQ(w.controller->editingIdleTime(), 30);
    for (int second = 65; second <= 95; ++second) {
        edit();
        w.tick(second < 95 ? 1000ms : 0ms);
    }
    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_DOUBLE_EQ(w.entry->editingTimeValue() - before, 65) << "95 s elapsed, 30 s idle";
    EXPECT_FALSE(w.controller->editStartDate().has_value());
    EXPECT_EQ(w.controller->editingIdleTime(), 0);
    delete w.controller->view();
}

TEST(QMXEntryEditViewControllerSaving, a_pause_shorter_than_the_idle_timer_counts_as_editing)
{
    ControllerWindow w;
    const double before = w.entry->editingTimeValue();
    w.type(QStringLiteral("a"));
    w.tick(29s);
    EXPECT_EQ(w.controller->editingIdleTime(), 0);
    w.type(QStringLiteral("b"));
    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_DOUBLE_EQ(w.entry->editingTimeValue() - before, 29);
}

TEST(QMXEntryEditViewControllerSaving, idle_time_as_long_as_the_span_adds_nothing_and_still_resets)
{
    ControllerWindow w;
    const double before = w.entry->editingTimeValue();
    w.window.takeCentralWidget()->setParent(nullptr);
    w.controller->textDidChange(w.editor());
    w.tick(60s); // the idle timer fired at 30 s and 60 s
    EXPECT_DOUBLE_EQ(w.controller->editingIdleTime(), 60);
    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_DOUBLE_EQ(w.entry->editingTimeValue(), before);
    EXPECT_FALSE(w.controller->editStartDate().has_value());
    EXPECT_EQ(w.controller->editingIdleTime(), 0);
    delete w.controller->view();
}

TEST(QMXEntryEditViewControllerSaving, a_direct_save_drops_the_deferred_one)
{
    ControllerWindow w;
    w.type(QStringLiteral("x"));
    ASSERT_TRUE(w.controller->isSaveScheduled());
    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_FALSE(w.controller->isSaveScheduled());
    EXPECT_FALSE(w.store.mainContext().hasChanges());
    // Nothing more happens 10 s later.
    w.entry->setStarredValue(true); // a change that no save should take
    w.tick(11s);
    EXPECT_TRUE(w.store.mainContext().hasChanges());
}

TEST(QMXEntryEditViewControllerSaving, hashtags_become_tags_only_while_the_preference_is_on)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const bool saved = prefs.shouldAutomaticallyCreateTagsFromHashtags();
    for (bool on : { false, true }) {
        prefs.setShouldAutomaticallyCreateTagsFromHashtags(on);
        ControllerWindow w;
        const std::optional<QSet<QString>> starting = w.controller->startingHashtagSet();
        w.type(QStringLiteral(" #travel "));
        ASSERT_TRUE(w.controller->saveContent().ok());
        QStringList names;
        for (QMTag* tag : w.entry->tags())
            names << tag->name();
        if (on) {
            EXPECT_EQ(names, QStringList { QStringLiteral("travel") });
            EXPECT_EQ(w.controller->startingHashtagSet(), QSet<QString> { QStringLiteral("travel") });
        } else {
            EXPECT_TRUE(names.isEmpty());
            EXPECT_EQ(w.controller->startingHashtagSet(), starting);
        }
    }
    prefs.setShouldAutomaticallyCreateTagsFromHashtags(saved);
}

TEST(QMXEntryEditViewControllerSaving, an_entry_without_a_context_fails_with_134060_and_stays_open)
{
    ControllerWindow w;
    w.store.mainContext().deleteObject(w.entry);
    ASSERT_TRUE(w.store.mainContext().save().ok());
    ASSERT_EQ(w.entry->managedObjectContext(), nullptr);
    const QMStatus saved = w.controller->saveContent();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().domain(), QMCocoaErrorDomain);
    EXPECT_EQ(saved.error().code(), QMObjectWithoutContextError);
    EXPECT_TRUE(saved.error().userInfo().isEmpty());

    w.controller->saveAndClose();
    auto* alert = qobject_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(&w.window));
    ASSERT_NE(alert, nullptr) << "the error is shown on the window";
    EXPECT_FALSE(alert->messageText().isEmpty());
    EXPECT_TRUE(w.window.closed.isEmpty()) << "the editor did not close";
    alert->endSheet(platform::AlertFirstButtonReturn);
}

TEST(QMXEntryEditViewControllerSaving, escape_saves_and_asks_the_host_to_leave_editing)
{
    ControllerWindow w;
    w.type(QStringLiteral("!"));
    ASSERT_TRUE(w.store.mainContext().hasChanges());
    QTest::keyClick(&w.textView(), Qt::Key_Escape);
    w.tick(0ms);
    EXPECT_FALSE(w.store.mainContext().hasChanges());
    EXPECT_EQ(w.window.closed, QList<QMEntry*> { w.entry });
}

namespace {

// The texts of the tool tips shown while it exists. A tool tip hides itself
// after some seconds, which a loaded machine may spend before a test looks:
// what was shown is caught as it is shown.
class ShownToolTips : public QObject {
public:
    ShownToolTips() { qApp->installEventFilter(this); }
    ~ShownToolTips() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("qtooltip_label")) {
            if (auto* label = qobject_cast<QLabel*>(watched))
                texts.append(label->text());
        }
        return false;
    }
};

} // namespace

// At the editor's length limit a typed key adds nothing; the person is told
// why under the caret instead of meeting a silent editor. Room left: no
// notice.
TEST(QMXEntryEditViewControllerSaving, typing_at_the_length_limit_tells_why_nothing_appears)
{
    const qsizetype limit = QMEditorEditingDelegate::maximumTextLength;
    const struct {
        const char* name;
        qsizetype length;
        bool told;
    } cases[] = {
        { "full", limit, true },
        { "one short of full", limit - 2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QToolTip::hideText();
        // The body in lines of 80 characters: one paragraph of 400,000
        // would be laid out anew at every key, a minute under the sanitizers.
        QString body;
        while (body.size() < c.length - 6)
            body += QString(79, QLatin1Char('w')) + QLatin1Char('\n');
        body.truncate(c.length - 6);
        body.back() = QLatin1Char('w');
        ControllerWindow w(QStringLiteral("Title\n") + body);
        ASSERT_EQ(w.editor().textStorage().length(), c.length);
        const ShownToolTips shown;
        w.type(QStringLiteral("z"));
        EXPECT_EQ(w.editor().textStorage().length(), c.told ? limit : c.length + 1);
        EXPECT_EQ(shown.texts, c.told ? QStringList { QMXLengthLimitNoticeText() } : QStringList());
    }
    QToolTip::hideText();
}

// The store's folder moved away while the user writes: the timed save
// fails, the user is told once, the text stays and is tried again every
// 10 seconds; with the folder back the next try saves it and the alert
// goes. What lasts is checked in the file itself.
TEST(QMXEntryEditViewControllerSaving, a_failed_timed_save_is_told_kept_and_retried_until_it_succeeds)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("editor-save-fails"));
    const QString path = folder + QStringLiteral("/Quillmark.sqlite");
    const QString moved = folder + QStringLiteral(".moved");
    QString uuid;
    {
        ControllerWindow w(QStringLiteral("Title\nThe body"), path);
        ASSERT_TRUE(w.controller->firstInitalLayoutWhileWindowVisibleFinished());
        uuid = w.entry->uuid();
        ASSERT_TRUE(QDir().rename(folder, moved));
        w.type(QStringLiteral(" kept words"));
        w.tick(10s);
        w.tick(0ms);
        auto* alert = qobject_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(&w.window));
        ASSERT_NE(alert, nullptr) << "the failed save was not told";
        EXPECT_EQ(alert, w.controller->saveFailureAlert());
        EXPECT_EQ(alert->messageText(), QStringLiteral("Quillmark can’t save what you wrote"));
        EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("“%1” was moved or removed").arg(path)))
            << alert->informativeText().toStdString();
        EXPECT_TRUE(w.store.mainContext().hasChanges()) << "the text left the context unsaved";
        EXPECT_TRUE(w.controller->isSaveScheduled()) << "no retry was scheduled";
        EXPECT_TRUE(w.entry->markdownText().contains(QStringLiteral("kept words")));

        // Tries that fail again are not told again.
        w.tick(10s);
        w.tick(0ms);
        EXPECT_EQ(platform::SheetPresenter::attachedSheet(&w.window), alert);
        EXPECT_TRUE(w.controller->isSaveScheduled());

        ASSERT_TRUE(QDir().rename(moved, folder));
        w.tick(10s);
        w.tick(0ms);
        EXPECT_FALSE(w.store.mainContext().hasChanges()) << "the retry did not save once the store was back";
        EXPECT_FALSE(w.controller->isSaveFailing());
        EXPECT_EQ(platform::SheetPresenter::attachedSheet(&w.window), nullptr) << "the alert stayed after success";
        EXPECT_FALSE(w.controller->isSaveScheduled());
    }
    QMTestStore reopened(path);
    QMResult<platform::FetchRequestResult> rows = reopened.mainContext().executeFetchRequest(QMEntry::fetchRequest());
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->objects.size(), 1);
    auto* stored = static_cast<QMEntry*>(rows->objects.first());
    EXPECT_EQ(stored->uuid(), uuid);
    EXPECT_TRUE(stored->markdownText().contains(QStringLiteral("The body kept words")))
        << stored->markdownText().toStdString();
}

// A heading made by typing "# " before its words is stored as a heading,
// and the entry reopened shows the heading and writes nothing new; one Undo
// right after the marks gives them back as typed.
TEST(QMXEntryEditViewControllerSaving, a_heading_typed_by_its_shortcut_is_stored_and_reopens_as_written)
{
    ControllerWindow w(QStringLiteral("Harbour lights"));
    QTest::keyClick(&w.textView(), Qt::Key_Return);
    w.type(QStringLiteral("# Title"));
    ASSERT_TRUE(w.controller->saveContent().ok());
    const QString markdown = w.entry->markdownText();
    const QString json = w.entry->richTextJSON();
    // The first line is the entry's title; the typed line is a heading of
    // its own, its marks written once.
    EXPECT_EQ(markdown, QStringLiteral("# Harbour lights\n\n# Title"));
    const QString shown = w.editor().textStorage().string();
    EXPECT_EQ(shown, QStringLiteral("Harbour lights\nTitle\n"));

    w.controller->setEntry(nullptr);
    ControllerWindow::settle();
    w.controller->setEntry(w.entry);
    ControllerWindow::settle();
    EXPECT_EQ(w.editor().textStorage().string(), shown);
    ASSERT_TRUE(w.controller->saveContent().ok());
    EXPECT_EQ(w.entry->markdownText(), markdown);
    EXPECT_EQ(w.entry->richTextJSON(), json);

    ControllerWindow undone(QStringLiteral("Harbour lights"));
    QTest::keyClick(&undone.textView(), Qt::Key_Return);
    undone.type(QStringLiteral("# "));
    QTest::keyClick(&undone.textView(), Qt::Key_Z, Qt::ControlModifier);
    undone.tick(0ms);
    EXPECT_EQ(undone.editor().textStorage().string(), QStringLiteral("Harbour lights\n# "))
        << "one Undo did not give back the marks as typed";
}
