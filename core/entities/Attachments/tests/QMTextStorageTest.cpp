// Text storage editing: queued blocks after the outermost end, immediate and last blocks,
// unbalanced ends and held-back post-processing.
#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/entities/Editor/Content/QMEditorContentMutator.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"

#include "platform/text/AttributedStringArchiving.h"

#include <QColor>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// Records log lines and the edit mask of every processing pass.
class RecordingStorage : public QMTextStorage {
public:
    using QMTextStorage::QMTextStorage;
    // Mutable because the writeLogLine override is const yet has to append here.
    mutable QStringList lines;
    // This vector and the two below grow together, one entry per processing pass, so index i
    // describes the same pass in all three and masks.size() is the number of passes.
    std::vector<unsigned> masks;
    std::vector<TextRange> editedRanges;
    std::vector<qsizetype> changes;

protected:
    void writeLogLine(const QString& line) const override { lines.append(line); }
    void processEditing() override
    {
        // The edit state is read before the base class runs, so the recorded values are those the
        // pass started with, whatever the base implementation does to them afterwards.
        masks.push_back(editedMask());
        editedRanges.push_back(editedRange());
        changes.push_back(changeInLength());
        QMTextStorage::processEditing();
    }
};

// Each call passes a newly generated identifier. The list type and the code flag are the two
// inputs the tests vary; the header level is fixed at 0, so a header style has to be built
// directly.
std::shared_ptr<QMTextLineStyle> makeLineStyle(QMTextLineListStyle list, bool code)
{
    return QMTextLineStyle::createWithHeaderLevel(
        0, list, 0, false, false, code, 0, QMTextLineStyle::generateIdentifier());
}

// Wraps the shared style as an attribute value. The tests get it back with
// platform::attributeObject<QMTextLineStyle>, which yields a null pointer when the attribute is
// absent.
TextAttributes styleAttributes(const std::shared_ptr<const QMTextLineStyle>& style)
{
    return { { QMTextAttributes::lineStyle(), platform::attributeValue(style) } };
}

} // namespace

TEST(QMTextStorageEditing, queuedBlockRunsOnceAfterOutermostEnd)
{
    QMTextStorage storage(QStringLiteral("abc"));
    int runs = 0;
    storage.beginEditing();
    storage.beginEditing();
    storage.beginEditing();
    // Queued at depth three, so two of the three ends below must leave the block waiting and the
    // third must run it.
    storage.addProcessingDoneBlock([&](QMTextStorage&) { ++runs; });
    storage.replaceCharacters(TextRange(0, 1), QStringLiteral("x"));
    storage.endEditing();
    storage.endEditing();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(storage.isEditing());
    storage.endEditing();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(storage.isEditing());
    // A mutation outside any batch counts as a complete edit of its own. It would run the block a
    // second time if the block had stayed in the queue after its first run.
    storage.replaceCharacters(TextRange(0, 1), QStringLiteral("y"));
    EXPECT_EQ(runs, 1);
}

TEST(QMTextStorageEditing, executeNowRunsAtOnceOutsideEditsAndQueueLastRunsAfterRegularBlocks)
{
    QMTextStorage storage;
    QStringList order;
    // No edit is open, so the block runs before the call returns and nothing is queued.
    storage.executeNowOrAddProcessingDoneBlock([&](QMTextStorage&) { order << "now"; });
    EXPECT_EQ(order, QStringList { "now" });

    storage.beginEditing();
    storage.addProcessingDoneBlock([&](QMTextStorage& ts) {
        order << "first";
        // This call is made while the blocks are already running. The true argument still defers
        // the new block within the same round, behind "second", which was waiting before it.
        // Without that argument the block would run on the spot.
        ts.executeNowOrAddProcessingDoneBlock([&](QMTextStorage&) { order << "last"; }, true);
    });
    storage.addProcessingDoneBlock([&](QMTextStorage&) { order << "second"; });
    storage.endEditing();
    EXPECT_EQ(order, (QStringList { "now", "first", "second", "last" }));
}

TEST(QMTextStorageEditing, blocksAddedWhileRunningWaitOrRunAtOnce)
{
    QMTextStorage storage(QStringLiteral("ab"));
    QStringList order;
    storage.beginEditing();
    storage.addProcessingDoneBlock([&](QMTextStorage& ts) {
        order << "outer";
        // A block added in the ordinary way from inside a running block does not join the current
        // round. It stays queued until another edit ends, which keeps a block that queues itself
        // again from looping forever.
        ts.addProcessingDoneBlock([&](QMTextStorage&) { order << "next edit"; });
        // The outermost edit has already ended when blocks run, so this call finds no open edit
        // and executes inside "outer", before that block returns.
        ts.executeNowOrAddProcessingDoneBlock([&](QMTextStorage&) { order << "immediate"; });
    });
    storage.endEditing();
    EXPECT_EQ(order, (QStringList { "outer", "immediate" }));
    // A single attribute change opens and closes an edit by itself, which is enough to release the
    // block left over from the previous round.
    storage.addAttribute(QMTextAttributes::bold(), true, TextRange(0, 1));
    EXPECT_EQ(order, (QStringList { "outer", "immediate", "next edit" }));
}

TEST(QMTextStorageEditing, unbalancedEndEditingStaysAtZeroAndRunsBlocks)
{
    QMTextStorage storage;
    int runs = 0;
    storage.addProcessingDoneBlock([&](QMTextStorage&) { ++runs; });
    // There is no matching beginEditing. The depth must stay at 0, since at -1 the next
    // beginEditing would only bring it back to 0 and that batch would not count as open. The
    // queued block still runs.
    storage.endEditing();
    EXPECT_EQ(storage.beginEndCount(), 0);
    EXPECT_EQ(runs, 1);
}

TEST(QMTextStorageEditing, ensureEndEditingClosesEveryOpenEdit)
{
    QMTextStorage storage;
    int runs = 0;
    storage.beginEditing();
    storage.beginEditing();
    storage.addProcessingDoneBlock([&](QMTextStorage&) { ++runs; });
    // One call takes the depth from 2 to 0. The block runs once for the whole unwinding, not once
    // for each level closed.
    storage.ensureEndEditing();
    EXPECT_EQ(storage.beginEndCount(), 0);
    EXPECT_EQ(runs, 1);
}

TEST(QMTextStorageEditing, postProcessingDisabledHoldsBlocksBack)
{
    QMTextStorage storage(QStringLiteral("ab"));
    int runs = 0;
    // The replacement inside the callback is a complete edit and would normally run the block
    // queued just before it. While post-processing is disabled the edit goes through but the queue
    // is left alone.
    storage.withPostProcessingDisabled([&] {
        storage.addProcessingDoneBlock([&](QMTextStorage&) { ++runs; });
        storage.replaceCharacters(TextRange(0, 1), QStringLiteral("z"));
    });
    // Leaving the disabled section does not flush the queue by itself. The held block needs the
    // end of another edit, which the next replacement provides.
    EXPECT_EQ(runs, 0);
    storage.replaceCharacters(TextRange(0, 1), QStringLiteral("y"));
    EXPECT_EQ(runs, 1);
}

TEST(QMTextStorageEditing, unmodifiedReplacementNotifiesAttributesOnlyForSameCharacters)
{
    struct Case {
        QString replacement;
        unsigned mask;
    };
    // Range (1, 2) of "abcd" holds "bc". Replacing it with "bc" leaves the characters equal, so
    // only the attribute bit is set; "bX" differs in its second character and sets both bits.
    const Case cases[] = { { QStringLiteral("bc"), platform::EditedAttributes },
        { QStringLiteral("bX"), platform::EditedAttributes | platform::EditedCharacters } };
    for (const Case& c : cases) {
        RecordingStorage storage(QStringLiteral("abcd"));
        storage.replaceCharactersWithUnmodifiedAttributedString(
            TextRange(1, 2), AttributedString(c.replacement, { { QMTextAttributes::bold(), true } }));
        ASSERT_EQ(storage.masks.size(), 1u) << c.replacement.toStdString();
        EXPECT_EQ(storage.masks.front(), c.mask) << c.replacement.toStdString();
        EXPECT_EQ(storage.string(), QStringLiteral("a") + c.replacement + QStringLiteral("d"));
        // Index 2 lies inside the replaced range and index 0 before it. The new attributes must
        // arrive even when the characters are the same, and must not spread outside the range.
        EXPECT_TRUE(storage.attribute(QMTextAttributes::bold(), 2).toBool());
        EXPECT_FALSE(storage.attribute(QMTextAttributes::bold(), 0).toBool());
    }
}

TEST(QMTextStorageEditing, everyMutatorNotifiesItsMaskRangeAndChangeInLength)
{
    using Edit = std::function<void(QMTextStorage&)>;
    constexpr unsigned attrs = platform::EditedAttributes;
    constexpr unsigned chars = platform::EditedCharacters;
    struct Case {
        const char* name;
        Edit edit;
        unsigned mask;
        TextRange range; // in the text after the change
        // New length minus old length, so insertions are positive, deletions negative and
        // attribute changes 0.
        qsizetype change;
    };
    const TextAttributes bold { { QMTextAttributes::bold(), true } };
    // The offsets refer to "abcdef". Replacing two characters with "XYZ" gives "aXYZdef": edited
    // range (1, 3), change 3 - 2 = 1. Deleting (2, 3) leaves the empty range (2, 0) and a change
    // of -3. Loading eight characters over six gives 8 - 6 = 2. Removing bold is notified although
    // the text never had it.
    const Case cases[] = {
        { "plain replacement", [](QMTextStorage& s) { s.replaceCharacters(TextRange(1, 2), QStringLiteral("XYZ")); },
            chars, TextRange(1, 3), 1 },
        { "attributed replacement",
            [&](QMTextStorage& s) {
                // The attributed form sets the attribute bit as well, where the plain-string form
                // in the case above reports characters only.
                s.replaceCharacters(TextRange(1, 2), AttributedString(QStringLiteral("X"), bold));
            },
            attrs | chars, TextRange(1, 1), -1 },
        { "set attributes", [&](QMTextStorage& s) { s.setAttributes(bold, TextRange(0, 2)); }, attrs, TextRange(0, 2),
            0 },
        { "add attribute", [](QMTextStorage& s) { s.addAttribute(QMTextAttributes::italic(), true, TextRange(2, 2)); },
            attrs, TextRange(2, 2), 0 },
        { "add attributes", [&](QMTextStorage& s) { s.addAttributes(bold, TextRange(3, 3)); }, attrs, TextRange(3, 3),
            0 },
        { "remove attribute", [](QMTextStorage& s) { s.removeAttribute(QMTextAttributes::bold(), TextRange(0, 6)); },
            attrs, TextRange(0, 6), 0 },
        { "set attributed string",
            [&](QMTextStorage& s) { s.setAttributedString(AttributedString(QStringLiteral("new"), bold)); },
            attrs | chars, TextRange(0, 3), -3 },
        { "delete", [](QMTextStorage& s) { s.deleteCharacters(TextRange(2, 3)); }, attrs | chars, TextRange(2, 0), -3 },
        { "load prevalidated",
            [](QMTextStorage& s) { s.loadPrevalidatedStorageString(AttributedString(QStringLiteral("abcdefgh"))); },
            attrs | chars, TextRange(0, 8), 2 },
    };
    // Each case starts from a fresh storage, so no offset depends on an earlier edit and the first
    // recorded entry belongs to the mutation under test.
    for (const Case& c : cases) {
        RecordingStorage storage(QStringLiteral("abcdef"));
        c.edit(storage);
        // Exactly one pass is required, and the assertion must come before the front() calls
        // below, which are undefined on an empty vector.
        ASSERT_EQ(storage.masks.size(), 1u) << c.name;
        EXPECT_EQ(storage.masks.front(), c.mask) << c.name;
        EXPECT_EQ(storage.editedRanges.front(), c.range) << c.name;
        EXPECT_EQ(storage.changes.front(), c.change) << c.name;
    }
}

TEST(QMTextStorageEditing, nestedEditsRunRegularBlocksThenQueueLastBlocksOnce)
{
    RecordingStorage storage(QStringLiteral("abc"));
    QStringList order;
    storage.beginEditing();
    // Queued before all the others to show that the flag, not the order of the calls, decides the
    // position.
    storage.executeNowOrAddProcessingDoneBlock([&](QMTextStorage&) { order << "last"; }, true);
    storage.beginEditing();
    storage.addProcessingDoneBlock([&](QMTextStorage&) { order << "regular 1"; });
    storage.replaceCharacters(TextRange(0, 1), QStringLiteral("x"));
    storage.beginEditing();
    // With an edit open this call queues instead of executing, and without the flag the block
    // takes its turn among the regular ones.
    storage.executeNowOrAddProcessingDoneBlock([&](QMTextStorage&) { order << "regular 2"; });
    storage.addAttribute(QMTextAttributes::bold(), true, TextRange(1, 2));
    // These two ends bring the depth from 3 to 1. Until the last one closes, neither processing
    // nor any block may happen.
    storage.endEditing();
    storage.endEditing();
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(storage.masks.empty());
    storage.endEditing();
    // One processing pass for the whole batch, then the blocks in order,
    // the one queued last after every regular one although it came first.
    ASSERT_EQ(storage.masks.size(), 1u);
    // The two mutations were made at different depths, one of characters and one of attributes.
    // The single pass reports the union of their masks.
    EXPECT_EQ(storage.masks.front(), unsigned(platform::EditedAttributes | platform::EditedCharacters));
    EXPECT_EQ(order, (QStringList { "regular 1", "regular 2", "last" }));
    // A further edit must add nothing to the order, which shows that both the regular and the last
    // blocks left their queues after running.
    storage.replaceCharacters(TextRange(0, 1), QStringLiteral("y"));
    EXPECT_EQ(order.size(), 3);
}

namespace {

// Queues a block while it is processed, as a layout manager does to place
// its controls once the edit is laid out.
class QueueingStorage : public QMTextStorage {
public:
    using QMTextStorage::QMTextStorage;
    // Shared by the overrides of this class and by the blocks of the test, so that processing and
    // blocks appear in one sequence.
    QStringList order;

protected:
    void processEditing() override
    {
        order << "processed";
        QMTextStorage::processEditing();
        // Added after the base class has processed the edit but before the queue is run, so the
        // block still belongs to the edit that is ending and comes after those queued earlier.
        addProcessingDoneBlock([this](QMTextStorage&) { order << "queued while processing"; });
    }
};

} // namespace

// A text view groups its edits through the plain storage it knows. The
// blocks of such an edit run when it ends, after it is processed, and not at
// the start of the next edit, when what they measure is no longer laid out.
TEST(QMTextStorageEditing, an_edit_grouped_through_the_plain_storage_runs_its_blocks_once_processed)
{
    QueueingStorage storage(QStringLiteral("abc"));
    // The same object seen through its base class. Calls made here must still reach the depth
    // count of QMTextStorage, otherwise the storage would not know that an edit is open.
    platform::TextStorage& plain = storage;
    plain.beginEditing();
    EXPECT_TRUE(storage.isEditing());
    // Queues only because the begin through the base reference was counted. If isEditing were
    // false the block would run at once, and the emptiness check below would fail.
    storage.executeNowOrAddProcessingDoneBlock([&](QMTextStorage&) { storage.order << "queued before"; });
    // An empty range at 1 makes this an insertion between "a" and "b".
    plain.replaceCharacters(TextRange(1, 0), AttributedString(QStringLiteral("/")));
    EXPECT_TRUE(storage.order.isEmpty()) << storage.order.join('|').toStdString();
    plain.endEditing();
    EXPECT_EQ(storage.order, (QStringList { "processed", "queued before", "queued while processing" }));
    EXPECT_FALSE(storage.isEditing());

    // The next edit runs only what it queues itself.
    storage.order.clear();
    plain.beginEditing();
    plain.replaceCharacters(TextRange(0, 1), AttributedString(QStringLiteral("x")));
    plain.endEditing();
    // "queued before" is absent because it ran with the first edit. The other block appears again
    // because processEditing queues a new one in every pass.
    EXPECT_EQ(storage.order, (QStringList { "processed", "queued while processing" }));
}

TEST(QMTextStorageLog, levelComesFromTheEnvironmentsLeadingInteger)
{
    const QByteArray name("QM_TEXT_STORAGE_LOGGING_LEVEL");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so wasSet is
    // kept separately to restore the right state.
    const QByteArray saved = qgetenv(name.constData());
    const bool wasSet = qEnvironmentVariableIsSet(name.constData());
    // Runs whenever the scope is left, including after a failed check, so the altered variable
    // does not leak into other tests of the same process.
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv(name.constData(), saved);
        else
            qunsetenv(name.constData());
    });
    struct Case {
        const char* value; // nullptr: unset
        qint64 level;
    };
    // Parsing skips leading white space, accepts a sign and stops at the first character that is
    // no digit: " 3 " and "+3" give 3, "2 begin/end" gives 2. Text without leading digits, such as
    // "verbose" or a lone "-", counts as 0, like an unset or empty variable.
    const Case cases[] = { { nullptr, 0 }, { "", 0 }, { "0", 0 }, { "1", 1 }, { "4", 4 }, { " 3 ", 3 },
        { "2 begin/end", 2 }, { "+3", 3 }, { "verbose", 0 }, { "-", 0 } };
    for (const Case& c : cases) {
        if (c.value)
            qputenv(name.constData(), QByteArray(c.value));
        else
            qunsetenv(name.constData());
        // The variable changes between iterations, so the function has to read the environment on
        // each call; a value cached from the first call would fail the later cases.
        EXPECT_EQ(QMTextStorage::logLevelFromEnvironment(), c.level) << (c.value ? c.value : "(unset)");
    }
}

TEST(QMTextStorageLog, eachLevelAddsItsKindOfMessage)
{
    // One batch with a mutation and a processing-done block: which kinds of
    // lines each level writes (1 mutations, 2 outermost begin/end, 3
    // processing).
    struct Case {
        qint64 level;
        QStringList prefixes;
    };
    // Listed in the order in which the lines are written: the commit line precedes processing, and
    // the blocks are called only after processing has ended. The entries are prefixes because the
    // full lines may carry further details.
    const QStringList all { "TEXT-STORAGE-LOG-(2): beginEditing - START", "TEXT-STORAGE-LOG-(1): addAttribute(",
        "TEXT-STORAGE-LOG-(2): endEditing - COMMIT", "TEXT-STORAGE-LOG-(3): processEditing - (START)",
        "TEXT-STORAGE-LOG-(3): processEditing - (END)", "TEXT-STORAGE-LOG-(3): callAllProcessingDoneBlocks (START)",
        "TEXT-STORAGE-LOG-(3): callAllProcessingDoneBlocks (END)" };
    // Level 1 keeps the mutation line, level 2 adds the begin and commit lines around it, and
    // level 3 gives all seven. Level 4 adds nothing here because no undo takes place.
    const Case cases[] = { { 0, {} }, { 1, { all[1] } }, { 2, { all[0], all[1], all[2] } }, { 3, all }, { 4, all } };
    for (const Case& c : cases) {
        RecordingStorage storage(QStringLiteral("abc"));
        storage.setLogAllChangesLevel(c.level);
        storage.beginEditing();
        // The inner begin and its end write no lines of their own, so the expected counts hold
        // only if the nested pair stays silent.
        storage.beginEditing();
        storage.addAttribute(QMTextAttributes::bold(), true, TextRange(0, 1));
        storage.endEditing();
        storage.endEditing();
        // Equal sizes are asserted first, which keeps at(i) in the loop below within bounds.
        ASSERT_EQ(storage.lines.size(), c.prefixes.size()) << c.level << ": " << storage.lines.join('|').toStdString();
        for (qsizetype i = 0; i < c.prefixes.size(); ++i)
            EXPECT_TRUE(storage.lines.at(i).startsWith(c.prefixes.at(i)))
                << c.level << ": " << storage.lines.at(i).toStdString();
    }
}

TEST(QMTextStorageUndo, eachUndoneGroupOfEditsIsReplayedInOneBatch)
{
    RecordingStorage storage(QStringLiteral("one two three"));
    QMUndoManager undo;
    editortest::FakeMutatorDelegate delegate(&undo);
    QMEditorContentMutator mutator(storage, &delegate);
    // The link has to go both ways: the mutator edits the storage it was built with, and the
    // storage is told which mutator it works with.
    storage.setMutator(&mutator);
    const AttributedString original = storage.text();

    // First operation: two replacements and an attribute change.
    mutator.beginEditing();
    mutator.replaceContentInRange(TextRange(0, 3), AttributedString(QStringLiteral("ONE")));
    // "ONE" has the length of "one", so "three" still starts at 8 and has 5 characters. The text
    // becomes "ONE two 3".
    mutator.replaceContentInRange(TextRange(8, 5), AttributedString(QStringLiteral("3")));
    mutator.addAttribute(QMTextAttributes::bold(), true, TextRange(4, 3));
    mutator.endEditing();
    const AttributedString afterFirst = storage.text();
    // Second operation: two more replacements.
    mutator.beginEditing();
    // Offset 4 is still "two", now bold from the first operation. The text becomes "ONE 2 3"
    // before the prefix is inserted at 0.
    mutator.replaceContentInRange(TextRange(4, 3), AttributedString(QStringLiteral("2")));
    mutator.replaceContentInRange(TextRange(0, 0), AttributedString(QStringLiteral("> ")));
    mutator.endEditing();
    EXPECT_EQ(storage.string(), QStringLiteral("> ONE 2 3"));
    ASSERT_EQ(storage.masks.size(), 2u); // one processing pass per operation

    struct Step {
        AttributedString expected;
    };
    // Undo works backwards: the first step removes the second operation and gives the snapshot
    // taken between the two, the next returns to the starting text.
    const Step steps[] = { { afterFirst }, { original } };
    for (const Step& step : steps) {
        storage.masks.clear();
        undo.undo();
        // Every edit of the group is replayed before the text is processed.
        EXPECT_EQ(storage.masks.size(), 1u);
        // Attributes are compared along with the characters, so the bold on "two" must come back
        // with the first undo and be gone after the second.
        EXPECT_TRUE(storage.isEqualToAttributedString(step.expected)) << storage.string().toStdString();
        // All three counters must be back at 0 after every undo, which shows that the replay
        // closes each edit it opens. A leftover count would keep the following edits from ever
        // being processed.
        EXPECT_EQ(storage.beginEndCount(), 0);
        EXPECT_EQ(storage.willUndoRedoCount(), 0);
        EXPECT_EQ(storage.undoOpenedCount(), 0);
    }
    // Two undos empty the stack, so the five mutations were registered as two groups and not one
    // by one.
    EXPECT_FALSE(undo.canUndo());

    // Emptying the stack forgets the bookkeeping.
    undo.removeAllActions();
    storage.removedAllUndoActions();
    EXPECT_FALSE(storage.lastUndoOpenHelper());
    // The mutator is declared after the storage and is therefore destroyed first. Detaching it
    // keeps the storage from holding a pointer to a destroyed object.
    storage.setMutator(nullptr);
}

TEST(QMTextStorageUndo, undoBookkeepingIsLoggedAtLevelFourOnly)
{
    struct Case {
        qint64 level;
        bool undoLines;
    };
    const Case cases[] = { { 3, false }, { 4, true } };
    for (const Case& c : cases) {
        RecordingStorage storage(QStringLiteral("abc"));
        QMUndoManager undo;
        editortest::FakeMutatorDelegate delegate(&undo);
        QMEditorContentMutator mutator(storage, &delegate);
        storage.setMutator(&mutator);
        // Set before the replacement, so that lines written while the undo is registered are
        // recorded as well as those written while it runs.
        storage.setLogAllChangesLevel(c.level);
        mutator.replaceContentInRange(TextRange(0, 1), AttributedString(QStringLiteral("x")));
        undo.undo();
        EXPECT_EQ(storage.string(), QStringLiteral("abc"));
        // Joined into one string because the check looks for fragments anywhere in the log,
        // whatever their line or order.
        const QString log = storage.lines.join(QLatin1Char('\n'));
        for (const char* message : { "TEXT-STORAGE-LOG-(4): UNDO ---> _undoOpenedCount++, now at (1)",
                 "TEXT-STORAGE-LOG-(4): UNDO ---> _willUndoRedoCount++, now at (1)", "UNDO - adding end editing block",
                 "creating beginEditing processing done block.", ": doing beginEditing", ": Doing an endEditing....?" })
            EXPECT_EQ(log.contains(QLatin1String(message)), c.undoLines) << c.level << " " << message;
        storage.setMutator(nullptr);
    }
}

TEST(QMTextStorageProtection, locationAndRangeQueries)
{
    // Two separate values are needed because their ranges touch at 4; the border between them must
    // not count as the inside of one protected piece.
    const auto first = QMTextProtectedContent::create();
    const auto second = QMTextProtectedContent::create();
    QMTextStorage storage(QStringLiteral("abcdefgh"));
    // "bcd" under one value, "ef" under another.
    storage.addAttribute(QMTextAttributes::protectedContent(), platform::attributeValue(first), TextRange(1, 3));
    storage.addAttribute(QMTextAttributes::protectedContent(), platform::attributeValue(second), TextRange(4, 2));

    struct Case {
        qsizetype location;
        bool inMiddle;
    };
    // A location is a gap between characters and is in the middle only if both neighbours carry
    // the same value. Location 2 lies between "b" and "c" and qualifies; 4 lies between "d" and
    // "e", which are protected by different values, and does not. The end of the text, 8, is
    // accepted and gives false.
    const Case cases[] = { { 0, false }, { 1, false }, { 2, true }, { 3, true }, { 4, false }, { 5, true },
        { 6, false }, { 8, false } };
    for (const Case& c : cases)
        EXPECT_EQ(storage.locationInMiddleOfProtectedContent(c.location), c.inMiddle) << c.location;

    // Range (5, 2) covers "fg", and one protected character is enough; (6, 2) covers "gh", which
    // has none.
    EXPECT_TRUE(storage.containsProtectedContentInRange(TextRange(5, 2)));
    EXPECT_FALSE(storage.containsProtectedContentInRange(TextRange(6, 2)));
    // An empty range is answered like a location: true at 2, inside "bcd", and false at 4, on the
    // border between the two values.
    EXPECT_TRUE(storage.containsProtectedContentInRange(TextRange(2, 0)));
    EXPECT_FALSE(storage.containsProtectedContentInRange(TextRange(4, 0)));
}

TEST(QMTextStorageLog, levelsFilterMessages)
{
    RecordingStorage storage(QStringLiteral("abc"));
    storage.setLogAllChangesLevel(2);
    storage.beginEditing();
    storage.beginEditing();
    storage.replaceCharacters(TextRange(0, 1), QStringLiteral("x"));
    storage.endEditing();
    storage.endEditing();
    // The level is the highest one written: level-1 mutation lines show,
    // level-3 processing lines do not, and nested batches log only once.
    EXPECT_EQ(storage.lines,
        (QStringList { "TEXT-STORAGE-LOG-(2): beginEditing - START",
            "TEXT-STORAGE-LOG-(1): replaceCharactersInRange({0, 1}) withPlainStr(x)",
            "TEXT-STORAGE-LOG-(2): endEditing - COMMIT" }));

    storage.lines.clear();
    storage.setLogAllChangesLevel(1);
    storage.beginEditing();
    storage.removeAttribute(QMTextAttributes::bold(), TextRange(0, 1));
    storage.endEditing();
    // Level 1 drops the begin and commit lines, leaving the mutation alone. It is logged although
    // no character was bold.
    ASSERT_EQ(storage.lines.size(), 1);
    EXPECT_TRUE(storage.lines.front().startsWith("TEXT-STORAGE-LOG-(1): removeAttribute("))
        << storage.lines.front().toStdString();

    storage.lines.clear();
    storage.setLogAllChangesLevel(4);
    // While this flag is set, logging is suppressed altogether, even at the level that otherwise
    // writes the most.
    storage.setTextStylistIsExecuting(true);
    storage.beginEditing();
    storage.replaceCharacters(TextRange(0, 1), QStringLiteral("y"));
    storage.endEditing();
    EXPECT_TRUE(storage.lines.isEmpty());
}

TEST(QMTextStorageArchive, rangeKeepsOnlyOwnAttributesAndRoundTrips)
{
    QMTextStorage storage(QStringLiteral("hello world"));
    const auto style = makeLineStyle(QMTextLineListStyleBullet, false);
    storage.addAttributes(styleAttributes(style), TextRange(0, 11));
    storage.addAttribute(QMTextAttributes::bold(), true, TextRange(6, 5));
    // This attribute comes from the platform set and not from QMTextAttributes. It covers the
    // whole text, so its absence after decoding can only come from the filtering.
    storage.addAttribute(platform::AttributeName::foregroundColor, QColor(Qt::red), TextRange(0, 11));

    // Characters 4 to 8 of "hello world" are "o wor". Bold starts at 6 in the storage and
    // therefore at 6 - 4 = 2 in the archived piece, which the checks at 1 and 2 pin down.
    const QMResult<QByteArray> data = storage.archivedAttributedStringInRange(TextRange(4, 5));
    ASSERT_TRUE(data.ok());
    const QMResult<AttributedString> back
        = platform::unarchivedAttributedString(*data, QMTextStorage::secureCodingClasses());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->string(), QStringLiteral("o wor"));
    EXPECT_FALSE(back->containsAttribute(platform::AttributeName::foregroundColor));
    EXPECT_FALSE(back->attribute(QMTextAttributes::bold(), 1).toBool());
    EXPECT_TRUE(back->attribute(QMTextAttributes::bold(), 2).toBool());
    const auto decoded = platform::attributeObject<QMTextLineStyle>(back->attribute(QMTextAttributes::lineStyle(), 0));
    ASSERT_TRUE(decoded);
    // Decoding builds a new style object, so it is compared by value and not by pointer.
    EXPECT_TRUE(decoded->isEqual(*style));
}

TEST(QMTextStorageInsertion, lineStylesCarryOver)
{
    const auto code = makeLineStyle(QMTextLineListStyleNone, true);
    const auto bullet = makeLineStyle(QMTextLineListStyleBullet, false);
    const auto numbered = makeLineStyle(QMTextLineListStyleNumbered, false);

    // A bullet-list line pasted into a code block becomes plain code text.
    QMTextStorage codeStorage(AttributedString(QStringLiteral("let x\n"), styleAttributes(code)));
    MutableAttributedString pasted(QStringLiteral("item\n"), styleAttributes(bullet));
    // Bold covers "item" but not the line break, so the pasted text starts with two runs. Ending
    // with a single run shows that the bold was removed, not just the list style.
    pasted.addAttribute(QMTextAttributes::bold(), true, TextRange(0, 4));
    const AttributedString intoCode = codeStorage.textForInsertionAtLocation(0, pasted);
    ASSERT_EQ(intoCode.runs().size(), 1u);
    EXPECT_EQ(intoCode.string(), QStringLiteral("item\n"));
    // The one attribute left is the line style, which the next lines check to be that of a code
    // block.
    EXPECT_EQ(intoCode.runs().front().attributes.size(), 1);
    const auto style = platform::attributeObject<QMTextLineStyle>(intoCode.attribute(QMTextAttributes::lineStyle(), 0));
    ASSERT_TRUE(style);
    EXPECT_TRUE(style->isCodeBlock());

    // Text with its own block style pasted into a list keeps its styles;
    // plain text takes the list's.
    QMTextStorage listStorage(AttributedString(QStringLiteral("one\n"), styleAttributes(bullet)));
    const AttributedString own
        = listStorage.textForInsertionAtLocation(1, AttributedString(QStringLiteral("two"), styleAttributes(numbered)));
    EXPECT_TRUE(platform::attributeObject<QMTextLineStyle>(own.attribute(QMTextAttributes::lineStyle(), 0))
                    ->isEqual(*numbered));
    // Location 4 is the end of "one\n", on the empty line after the item. Plain text inserted
    // there still takes the bullet style of the line before it.
    const AttributedString plain = listStorage.textForInsertionAtLocation(4, AttributedString(QStringLiteral("two")));
    EXPECT_TRUE(platform::attributeObject<QMTextLineStyle>(plain.attribute(QMTextAttributes::lineStyle(), 2))
                    ->isEqual(*bullet));

    // Beyond the end: unchanged.
    EXPECT_TRUE(listStorage.textForInsertionAtLocation(99, pasted).isEqualToAttributedString(pasted));

    // Into the header line the text continues the header; on the empty line
    // after it a pasted list keeps its first bullet.
    const auto header = QMTextLineStyle::createWithHeaderLevel(
        1, QMTextLineListStyleNone, 0, false, false, false, 0, QMTextLineStyle::generateIdentifier());
    // "Title\n" has six characters: 5 is just before the line break and still on the header line,
    // while 6 is after it, on the empty line below.
    QMTextStorage headerStorage(AttributedString(QStringLiteral("Title\n"), styleAttributes(header)));
    const auto firstStyle = [](const AttributedString& text) {
        return platform::attributeObject<QMTextLineStyle>(text.attribute(QMTextAttributes::lineStyle(), 0));
    };
    EXPECT_TRUE(firstStyle(headerStorage.textForInsertionAtLocation(5, pasted))->isHeader()) << "inside the header";
    const AttributedString belowHeader = headerStorage.textForInsertionAtLocation(6, pasted);
    ASSERT_TRUE(firstStyle(belowHeader));
    EXPECT_TRUE(firstStyle(belowHeader)->isEqual(*bullet)) << "on the line after the header";
}

TEST(QMTextStorageInsertion, pastedMediaBecomeAttachmentsOfTheirOwnWhileTheirMomentsExist)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    QMTestStore::save(context);
    const QString photoID = photo->identifier();
    // No photo with this identifier is inserted into the store, so looking it up must find
    // nothing.
    const QString goneID = QStringLiteral("0000000000000000000000000000AAAA");

    const auto imageURL = [](const QString& id) {
        return QMEmbeddedURL::create(urlWithMomentType(QMEmbeddedURLTypeImage, id), QMEmbeddedURLTypeImage);
    };
    // A gallery of an existing photo and of one whose moment is gone.
    const auto gallery = QMTextEmbeddedContent::create({ imageURL(photoID), imageURL(goneID) });
    const MutableAttributedString pasted = editortest::TextBuilder().placeholder(gallery).build();

    struct Case {
        const char* name;
        platform::ManagedObjectContext* context;
        bool duplicated;
    };
    // Copying a photo needs an object context, which the delegate supplies. With a null context
    // the insertion must still work and pass the content on as it is.
    const Case cases[] = { { "with the entry's context", &context, true }, { "without a context", nullptr, false } };
    for (const Case& c : cases) {
        QMTextStorage storage(QStringLiteral("ab"));
        editortest::FakeMutatorDelegate delegate;
        delegate.objectContext = c.context;
        QMEditorContentMutator mutator(storage, &delegate);
        storage.setMutator(&mutator);

        const AttributedString prepared = storage.textForInsertionAtLocation(1, pasted);
        // Preparing the text may exchange the embedded content but never the characters.
        EXPECT_EQ(prepared.string(), pasted.string()) << c.name;
        const auto content = platform::attributeObject<QMTextEmbeddedContent>(
            prepared.attribute(QMTextAttributes::embeddedContent(), 1));
        ASSERT_TRUE(content) << c.name;
        const QStringList ids = editortest::embeddedIdentifiers(*content);
        ASSERT_EQ(ids.size(), 2) << c.name;
        // With a context the first identifier must differ from the photo's; without one it must be
        // equal. One comparison covers both cases.
        EXPECT_EQ(ids.at(0) != photoID, c.duplicated) << c.name;
        EXPECT_EQ(ids.at(1), goneID) << c.name; // its moment no longer exists: kept
        if (c.duplicated) {
            // The new URL names a real copy of the photo, of the same type.
            EXPECT_EQ(momentType(content->embeddedURLs().at(0)->url()), QMEmbeddedURLTypeImage);
            // The lookup goes through the new URL, and the cast gives null unless a QMPhoto is
            // found, so an identifier that merely looks new would fail here.
            auto* copy = dynamic_cast<QMPhoto*>(content->embeddedURLs().at(0)->momentObject(&context));
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, photo);
        } else {
            // Compares pointers: with nothing to duplicate, the very same content object is passed
            // through.
            EXPECT_EQ(content, gallery);
        }
        // The text to paste is a copy: the original still names the photo.
        EXPECT_EQ(editortest::embeddedIdentifiers(*gallery), (QStringList { photoID, goneID }));
        // The mutator and delegate of this iteration are destroyed before the storage, so the link
        // is cleared while they still exist.
        storage.setMutator(nullptr);
    }
}

TEST(QMTextStorageSettings, deferredSettersWaitForTheEditToEnd)
{
    RecordingStorage storage(QStringLiteral("abc"));
    storage.beginEditing();
    // While an edit is open the setter only schedules the change, and the getter keeps returning
    // the old value until the outermost end.
    storage.setAutoBoldFirstLine(true);
    EXPECT_FALSE(storage.autoBoldFirstLine());
    storage.endEditing();
    EXPECT_TRUE(storage.autoBoldFirstLine());
    // The whole text was notified as changed in attributes.
    ASSERT_FALSE(storage.masks.empty());
    // The last pass is examined and their number is left open, since applying the setting may
    // cause a pass of its own after that of the batch.
    EXPECT_EQ(storage.masks.back(), unsigned(platform::EditedAttributes));
}
