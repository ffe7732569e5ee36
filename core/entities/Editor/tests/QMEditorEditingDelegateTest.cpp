// The editing delegate: length limits, cleaning with undo, typing over objects, list rules and
// selection callbacks.
#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"

#include "QMEditorEditingTestView.h"
#include "QMEditorTextFixture.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

using editortest::EditingTestView;
using platform::TextRange;

namespace {

// A text of `length` units: lines of 63 letters and a line feed.
QString filledText(qsizetype length)
{
    // The tests read the text back at 10 and 100. Both are letters, as 100 % 64 is 36, so an
    // expected "a" there means that filler text follows.
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text.append(text.size() % 64 == 63 ? QChar(u'\n') : QChar(u'a'));
    return text;
}

// The view has to be declared before the delegate, because members are initialised in that order
// and the delegate takes its mutator from the view.
struct EditingDelegateHarness {
    EditingTestView view;
    QMEditorEditingDelegate delegate { view.mutator() };

    // The text view's own behaviour: ask, then make the change when allowed.
    bool type(TextRange range, const QString& string)
    {
        // On a refusal the delegate may already have put its own version of the text in. Typing it
        // here as well would apply the change twice.
        const bool allowed = delegate.textViewShouldChangeTextInRange(view, range, string);
        if (allowed)
            view.typeText(range, string);
        return allowed;
    }
};

// Stands in for the editor's own delegate. It claims only the selectors a test lists in
// `answered`, and `calls` keeps the order in which callbacks and forwarded calls arrive.
class RecordingTextViewDelegate : public QMEditorTextViewDelegate {
public:
    bool respondsToSelector(const QString& selector) const override { return answered.contains(selector); }
    QString className() const override { return QStringLiteral("RecordingTextViewDelegate"); }
    void textViewDidChangeSelection(QMEditorEditingTextView&) override { calls << QStringLiteral("selection"); }
    void textDidChange(QMEditorEditingTextView&) override { calls << QStringLiteral("text"); }
    void performForwardedCall(const QString& selector, QMEditorEditingTextView*) override { calls << selector; }

    QStringList answered;
    QStringList calls;
};

// A fixed list rule: it claims a lone line feed and nothing else, and answers with "\n- " plus a
// request for a capital, whatever the old text is. Location 2 counts as being next to a prefix,
// which fits the "- " at the start of the test's text.
class ScriptedProcessor : public QMEditorEditingProcessor {
public:
    bool wantsToProcessReplacementText(const QString& text) const override { return text == QStringLiteral("\n"); }
    std::optional<QMTextEditingResult> editingResultForOldText(
        const QString&, TextRange range, const QString&) const override
    {
        QMTextEditingResult result = QMTextEditingResult::resultForReplacingRange(range, QStringLiteral("\n- "));
        result.shouldAutocapitalizeNextWord = true;
        return result;
    }
    bool ifCursorIsNextToHeaderOrListPrefix(const QString&, TextRange cursor) const override
    {
        return cursor.location == 2;
    }
};

} // namespace

// The room left counts the replaced characters as free: typing over a
// selection in a full text inserts what is typed; at the limit an insertion
// becomes empty; a paste is cut before a composed character that would not
// fit.
TEST(QMEditorEditingDelegate, length_limit_table)
{
    // Four UTF-8 bytes but two UTF-16 units, and the limit counts the latter.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        qsizetype initialLength;
        TextRange range;
        QString typed;
        bool expectedAnswer;
        qsizetype expectedLength;
        QString expectedInserted; // at range.location
        bool tellsOfLimit; // the length-limit callback runs
    };
    const qsizetype max = QMEditorEditingDelegate::maximumTextLength;
    // With 5 units of room, "abcd" plus the emoji needs 6. A cut after 5 would halve the emoji, so
    // only 4 go in and the length is max - 5 + 4 = max - 1. The last row is refused because
    // cleaning altered the text; its 3 units bring the length from 20 to 23 without touching the
    // limit.
    const Case cases[] = {
        { "typing over a selection in a full text", max, TextRange(100, 3), QStringLiteral("xyz"), true, max,
            QStringLiteral("xyz"), false },
        { "paste of 10 with 5 left inserts 5", max - 5, TextRange(10, 0), QStringLiteral("0123456789"), false, max,
            QStringLiteral("01234"), true },
        { "paste never splits a composed character", max - 5, TextRange(10, 0), QStringLiteral("abcd") + emoji, false,
            max - 1, QStringLiteral("abcd"), true },
        { "typing at the limit adds nothing", max, TextRange(10, 0), QStringLiteral("q"), false, max,
            QStringLiteral("a"), true },
        { "deleting at the limit still works", max, TextRange(10, 2), QString(), true, max - 2, QStringLiteral("a"),
            false },
        { "a paste that just fits", max - 5, TextRange(10, 0), QStringLiteral("01234"), true, max,
            QStringLiteral("01234"), false },
        { "cleaning alone is no limit", 20, TextRange(10, 0), QStringLiteral("a\rb"), false, 23, QStringLiteral("a\nb"),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditingDelegateHarness harness;
        int told = 0;
        // The callback writes to a local counter, which is declared after the harness but is not
        // used once the row's checks are done.
        harness.delegate.setLengthLimitReachedCallback([&told] { ++told; });
        harness.view.load(filledText(c.initialLength));
        EXPECT_EQ(harness.type(c.range, c.typed), c.expectedAnswer);
        EXPECT_EQ(told, c.tellsOfLimit ? 1 : 0) << "the person is told only when the limit cut the text";
        EXPECT_EQ(harness.view.storage().length(), c.expectedLength);
        EXPECT_EQ(harness.view.text().mid(c.range.location, c.expectedInserted.size()), c.expectedInserted);
    }
}

// Cleaned text goes in through the mutator (undoable); plain typing is left
// to the text view; an attribute-only change is refused.
TEST(QMEditorEditingDelegate, cleaning_table_with_undo)
{
    struct Case {
        const char* name;
        QString typed;
        bool expectedAnswer;
        QString expectedText;
    };
    // A carriage return and line feed pair becomes one line feed, so "1\r\n2\r3" goes in as
    // "1\n2\n3".
    const Case cases[] = {
        { "placeholder pasted becomes a line feed",
            QStringLiteral("x") + QString::fromUtf16(u"\n\uFFFC\n") + QStringLiteral("y"), false,
            QStringLiteral("abx\nycd") },
        { "carriage returns become line feeds", QStringLiteral("1\r\n2\r3"), false, QStringLiteral("ab1\n2\n3cd") },
        { "a letter is typed by the text view", QStringLiteral("z"), true, QStringLiteral("abzcd") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditingDelegateHarness harness;
        harness.view.load(QStringLiteral("abcd"));
        EXPECT_EQ(harness.type(TextRange(2, 0), c.typed), c.expectedAnswer);
        EXPECT_EQ(harness.view.text(), c.expectedText);
        if (!c.expectedAnswer) {
            // No edit by the text view shows that the new text came in through the mutator alone.
            EXPECT_EQ(harness.view.textViewEdits, 0);
            // The insertion sits in front of "cd", so the caret behind it is two units before the
            // end. For "abx\nycd" that is 7 - 2 = 5.
            EXPECT_EQ(harness.view.selectedRange(), TextRange(c.expectedText.size() - 2, 0));
            ASSERT_TRUE(harness.view.undo().canUndo());
            // A single undo has to take back the cleaned text and leave nothing of it behind.
            harness.view.undo().undo();
            EXPECT_EQ(harness.view.text(), QStringLiteral("abcd"));
        }
    }

    EditingDelegateHarness harness;
    harness.view.load(QStringLiteral("abcd"));
    // No replacement string at all, as opposed to an empty one, marks a change of attributes only.
    EXPECT_FALSE(harness.delegate.textViewShouldChangeTextInRange(harness.view, TextRange(0, 2), std::nullopt));
    EXPECT_EQ(harness.view.text(), QStringLiteral("abcd"));
}

TEST(QMEditorEditingDelegate, typing_over_an_embedded_object_keeps_it_behind_the_text)
{
    EditingDelegateHarness harness;
    const auto photo = editortest::makeContent(QStringLiteral("p1"));
    harness.view.load(editortest::TextBuilder()
                          .text(QStringLiteral("one"))
                          .placeholder(photo, true, true, true)
                          .text(QStringLiteral("two"))
                          .build());
    // Select "one" and the photo's placeholder.
    EXPECT_FALSE(harness.type(TextRange(0, 6), QStringLiteral("Hi")));
    const QString text = harness.view.text();
    EXPECT_EQ(text, QStringLiteral("Hi") + QString::fromUtf16(u"\n\uFFFC\n") + QStringLiteral("two"));
    // The object character alone would not be enough: the analyzer must still find the embedded
    // content attached to it.
    EXPECT_TRUE(harness.view.storage().analyzer().firstEmbeddedContentInRange(TextRange(0, text.size())));
    // The caret lands at 2, between "Hi" and the placeholder, so further typing stays in front of
    // the object.
    EXPECT_EQ(harness.view.selectedRange(), TextRange(2, 0));
    harness.view.undo().undo();
    EXPECT_EQ(harness.view.text(), QStringLiteral("one") + QString::fromUtf16(u"\n\uFFFC\n") + QStringLiteral("two"));
}

// While undoing, the text view replays the change itself, and one content
// change is reported once the storage has processed it.
TEST(QMEditorEditingDelegate, undo_lets_the_text_view_change_and_reports_once)
{
    EditingDelegateHarness harness;
    harness.view.load(QStringLiteral("abcd"));
    bool answer = false;
    int changesBefore = 0;
    // The change is made from inside an undo action, so the delegate is asked while the undo
    // manager is undoing.
    harness.view.undo().registerUndo([&] {
        // Counted inside the action, so only reports caused by the change below are measured.
        changesBefore = harness.view.contentChanges;
        // The storage bracket holds back processing until endEditing(), after the answer has been
        // given and the text typed.
        harness.view.storage().beginEditing();
        answer = harness.type(TextRange(0, 1), QStringLiteral("\r"));
        harness.view.storage().endEditing();
    });
    harness.view.undo().undo();
    EXPECT_TRUE(answer); // not cleaned while undoing
    EXPECT_EQ(harness.view.text(), QStringLiteral("\rbcd"));
    EXPECT_EQ(harness.view.contentChanges, changesBefore + 1);
}

TEST(QMEditorEditingDelegate, list_rules_replace_the_change_and_ask_for_a_capital)
{
    EditingDelegateHarness harness;
    harness.delegate.setEditingProcessor(std::make_shared<ScriptedProcessor>());
    harness.view.offersAutocapitalize = true;
    harness.view.load(QStringLiteral("- item"));
    // The processor's "\n- " takes the place of the typed line feed. It adds three units to the
    // six of "- item", so the caret moves to 9.
    EXPECT_FALSE(harness.type(TextRange(6, 0), QStringLiteral("\n")));
    EXPECT_EQ(harness.view.text(), QStringLiteral("- item\n- "));
    EXPECT_EQ(harness.view.selectedRange(), TextRange(9, 0));
    EXPECT_EQ(harness.view.autocapitalizeRequests, std::vector<bool> { true });
    // Other text is not the processor's.
    EXPECT_TRUE(harness.type(TextRange(9, 0), QStringLiteral("x")));

    // Location 2 is where the scripted processor reports a prefix, so the selection change alone
    // asks for a capital.
    harness.view.setSelectedRange(TextRange(2, 0));
    harness.delegate.textViewDidChangeSelection(harness.view);
    EXPECT_EQ(harness.view.autocapitalizeRequests, (std::vector<bool> { true, true }));
    // A text change makes a request as well, this time with false, although the caret is still at
    // 2.
    harness.delegate.textDidChange(harness.view);
    EXPECT_EQ(harness.view.autocapitalizeRequests, (std::vector<bool> { true, true, false }));
}

TEST(QMEditorEditingDelegate, selection_changes_scroll_call_back_forward_and_notify)
{
    EditingDelegateHarness harness;
    harness.view.load(QStringLiteral("abcdef"));
    // The delegate keeps only a weak reference, so this local pointer is what keeps the recorder
    // alive during the test.
    auto editorDelegate = std::make_shared<RecordingTextViewDelegate>();
    editorDelegate->answered = { QStringLiteral("textViewDidChangeSelection:"), QStringLiteral("textDidChange:") };
    harness.delegate.setTextViewDelegate(editorDelegate);
    int selectionCallbacks = 0;
    int textCallbacks = 0;
    harness.delegate.setSelectionChangedCallback([&] { ++selectionCallbacks; });
    harness.delegate.setTextChangedCallback([&] { ++textCallbacks; });
    QStringList posted;
    // The default center is shared by the whole process. Both observers write to one list, so the
    // order of the two notifications can be checked.
    auto& center = platform::NotificationCenter::defaultCenter();
    auto selected = center.addObserver(
        QMITextHasBeenSelectedNotification, nullptr, {}, [&](const platform::Notification& n) { posted << n.name; });
    auto unselected = center.addObserver(
        QMITextHasBeenUnselectedNotification, nullptr, {}, [&](const platform::Notification& n) { posted << n.name; });

    harness.view.setSelectedRange(TextRange(1, 3));
    harness.delegate.textViewDidChangeSelection(harness.view);
    EXPECT_EQ(harness.view.scrolledTo, TextRange(1, 3));
    // With scrolling switched off the view must keep the range from the first selection, which is
    // why (1, 3) is expected again below.
    harness.delegate.setScrollToCentrallyVisible(false);
    harness.view.setSelectedRange(TextRange(2, 0));
    harness.delegate.textViewDidChangeSelection(harness.view);
    EXPECT_EQ(harness.view.scrolledTo, TextRange(1, 3));
    // The non-empty range posts the "selected" name and the caret at (2, 0) the "unselected" one.
    EXPECT_EQ(posted, (QStringList { QMITextHasBeenSelectedNotification, QMITextHasBeenUnselectedNotification }));
    EXPECT_EQ(selectionCallbacks, 2);

    harness.delegate.textDidChange(harness.view);
    EXPECT_EQ(textCallbacks, 1);
    // The editor's delegate gets both selection changes and the text change, in the order they
    // happened and in addition to the callbacks.
    EXPECT_EQ(editorDelegate->calls,
        (QStringList { QStringLiteral("selection"), QStringLiteral("selection"), QStringLiteral("text") }));
}

TEST(QMEditorEditingDelegate, forwards_only_what_the_editor_delegate_answers)
{
    EditingDelegateHarness harness;
    auto editorDelegate = std::make_shared<RecordingTextViewDelegate>();
    editorDelegate->answered = { QStringLiteral("textView:clickedOnLink:atIndex:") };
    // Without an editor delegate this selector has nobody to answer it. The same question is true
    // once the recorder is set.
    EXPECT_FALSE(harness.delegate.respondsToSelector(QStringLiteral("textView:clickedOnLink:atIndex:")));
    harness.delegate.setTextViewDelegate(editorDelegate);
    EXPECT_TRUE(harness.delegate.respondsToSelector(QStringLiteral("textView:clickedOnLink:atIndex:")));
    // The recorder does not list this selector, so the answer comes from the editing delegate,
    // which handles it itself.
    EXPECT_TRUE(harness.delegate.respondsToSelector(QStringLiteral("textDidChange:")));
    EXPECT_FALSE(harness.delegate.respondsToSelector(QStringLiteral("textView:willDisplayToolTip:")));

    harness.delegate.forwardCall(QStringLiteral("textView:clickedOnLink:atIndex:"), &harness.view);
    harness.delegate.forwardCall(QStringLiteral("textView:willDisplayToolTip:"), &harness.view); // dropped
    EXPECT_EQ(editorDelegate->calls, QStringList { QStringLiteral("textView:clickedOnLink:atIndex:") });
    // The editor's delegate is held weakly.
    editorDelegate.reset();
    // The reset above released the last owner, so the selector is unanswered again.
    EXPECT_FALSE(harness.delegate.respondsToSelector(QStringLiteral("textView:clickedOnLink:atIndex:")));
    // Nothing is checked after this call. It only has to return normally although the target no
    // longer exists.
    harness.delegate.forwardCall(QStringLiteral("textView:clickedOnLink:atIndex:"), &harness.view);
}
