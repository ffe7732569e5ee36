// The text view's edit generation: a new value with every change of the text, the old one back when an
// undo returns the text to it.
#include "TextViewTestSupport.h"

#include "platform/foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using platform::TextRange;
using platform::TextView;
using namespace textviewtest;

namespace {

// One way of changing the text, run against a view holding "make bold" with the caret at 4. An
// edit has to work twice in a row, because the first test repeats it on the same view.
struct EditCase {
    const char* name;
    std::function<void(TextView&)> edit;
    // Whether the edit is an undo step of the view's own.
    bool undoable;
};

// Both tests walk this one table. It is built on the first call and shared by reference
// afterwards, so an edit must keep no state of its own.
const std::vector<EditCase>& editCases()
{
    static const std::vector<EditCase> cases {
        { "typed keys", [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("xy")); }, true },
        { "backspace", [](TextView& v) { QTest::keyClick(&v, Qt::Key_Backspace); }, true },
        { "forward delete", [](TextView& v) { QTest::keyClick(&v, Qt::Key_Delete); }, true },
        { "bold on a selection",
            [](TextView& v) {
                // Selects "make" itself, so the caret set by the test does not matter. The command
                // toggles: the second run takes the bold off again, and even then the generation
                // must be a new one.
                v.setSelectedRange(TextRange(0, 4));
                v.doCommandBySelector(QStringLiteral("addFontTrait:"), QStringLiteral("bold"));
            },
            true },
        { "a replacement with undo",
            [](TextView& v) {
                // The second run puts "take" over "take". The characters stay the same, but the
                // edit still counts as a change.
                v.replaceRangeWithUndo(TextRange(0, 4),
                    platform::AttributedString(QStringLiteral("take"), testAttributes()), QStringLiteral("Replace"));
            },
            true },
        { "characters changed in the storage by someone else",
            [](TextView& v) { v.textStorage()->replaceCharacters(TextRange(0, 0), QStringLiteral("> ")); }, false },
        { "attributes changed in the storage by someone else",
            [](TextView& v) {
                // Only attributes change here and the string stays as it was, so a generation that
                // followed the characters alone would fail this case.
                QFont bold = testFont();
                bold.setBold(true);
                v.textStorage()->addAttribute(platform::AttributeName::font, bold, TextRange(0, 2));
            },
            false },
        { "the whole text set", [](TextView& v) { v.setString(QStringLiteral("other")); }, false },
    };
    return cases;
}

} // namespace

TEST(TextViewEditGeneration, every_change_of_the_text_gives_a_value_it_never_had)
{
    for (const EditCase& c : editCases()) {
        auto view = makeView(QStringLiteral("make bold"));
        // The caret sits between "make" and " bold", so both deletions have something to remove on
        // both runs: backspace takes "e" then "k", forward delete takes the space then "b".
        view->setSelectedRange(TextRange(4, 0));
        // Collects each value met so far. The second run is checked against the loaded value as
        // well as the one after the first run.
        std::set<quint64> seen { view->editGeneration() };
        const QString before = view->string();
        c.edit(*view);
        EXPECT_FALSE(seen.count(view->editGeneration())) << c.name << ": the generation did not move";
        seen.insert(view->editGeneration());
        // The same edit once more moves it again.
        c.edit(*view);
        EXPECT_FALSE(seen.count(view->editGeneration())) << c.name << " (again)";
    }
}

TEST(TextViewEditGeneration, undo_back_to_a_text_gives_its_generation_and_redo_the_later_one)
{
    for (const EditCase& c : editCases()) {
        if (!c.undoable)
            continue;
        auto view = makeView(QStringLiteral("make bold"));
        view->setSelectedRange(TextRange(4, 0));
        // Ends any open run, so the edit below forms a step of its own and one undo leads back
        // exactly to the loaded text.
        view->breakUndoCoalescing();
        const quint64 loaded = view->editGeneration();
        // A copy with the attributes, taken before the edit. Comparing plain strings would not
        // notice a bold that undo left behind.
        const platform::AttributedString loadedText(*view->textStorage());
        c.edit(*view);
        const quint64 edited = view->editGeneration();
        // Stops here if the values are equal, since the checks after undo and redo could then not
        // tell the two states apart.
        ASSERT_NE(edited, loaded) << c.name;
        ASSERT_TRUE(view->undoManager()->canUndo()) << c.name;

        view->undoManager()->undo();
        EXPECT_EQ(platform::AttributedString(*view->textStorage()), loadedText) << c.name << ": undo";
        EXPECT_EQ(view->editGeneration(), loaded) << c.name << ": the undone text reads as changed";
        view->undoManager()->redo();
        EXPECT_EQ(view->editGeneration(), edited) << c.name << ": redo";

        // Typing on from there is a text never seen before.
        view->undoManager()->undo();
        // Restoring the old number must not make the next one repeat. If loaded were 7 and edited
        // 8, counting on from the restored 7 would give 8 again for a different text.
        QTest::keyClicks(view.get(), QStringLiteral("q"));
        EXPECT_NE(view->editGeneration(), loaded) << c.name;
        EXPECT_NE(view->editGeneration(), edited) << c.name;
    }
}

// A change by someone else between a step and its undo stays in the text:
// the undone text is not the one of before the step.
TEST(TextViewEditGeneration, an_undo_over_a_change_made_meanwhile_gives_a_new_generation)
{
    auto view = makeView(QStringLiteral("body"));
    view->setSelectedRange(TextRange(4, 0));
    const quint64 loaded = view->editGeneration();
    // Typing at 4 makes "body typed", ten characters long, so the replacement below at 10 appends.
    QTest::keyClicks(view.get(), QStringLiteral(" typed"));
    const quint64 typed = view->editGeneration();
    view->textStorage()->replaceCharacters(TextRange(10, 0), QStringLiteral(" kept"));
    // Takes out only the six typed characters, (4, 6). The result, "body kept", equals neither the
    // loaded text nor the typed one, so neither of their generations may come back.
    view->undoManager()->undo();
    EXPECT_EQ(view->string(), QStringLiteral("body kept"));
    EXPECT_NE(view->editGeneration(), loaded);
    EXPECT_NE(view->editGeneration(), typed);
}
