// The rich text storage: layout notifications, the automatic header, carried bold, code spans and
// inline styles over replacements.
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"

#include "platform/text/LayoutManager.h"

#include "QMEditorTextFixture.h"

#include <QColor>

#include <QFont>

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// Edits a rich text storage and reads back its attributes, its typing suggestions and the
// notifications it sends. A logging layout manager and a mutator that records the ranges it is
// asked to fix are attached to it, which lets the tests pin the order of an edit: fixing and
// styling, then layout, then the done blocks. Those helpers are locals declared after the storage
// and so are destroyed before it, which is why the tests detach them by hand at the end.
std::shared_ptr<const QMTextLineStyle> lineStyleIn(const TextAttributes& attributes)
{
    return platform::attributeObject<QMTextLineStyle>(attributes.value(QMTextAttributes::lineStyle()));
}

// A new identifier is generated on each call. The tests here look only at whether a style is
// present and is a list item, so they don't depend on its value.
std::shared_ptr<QMTextLineStyle> bulletStyle()
{
    return QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleBullet, 0, false, false, false, 1, QMTextLineStyle::generateIdentifier());
}

// Notes what it hears of each processed edit, and whether the edited text
// was already styled (carries a font) by then.
class HearingLayoutManager : public platform::LayoutManager {
public:
    // The log is held by reference so that a test's done block can write to the same list; the
    // list must outlive this object.
    explicit HearingLayoutManager(QStringList& events)
        : m_events(events)
    {
    }
    // Gets one entry per notification, in step with styledWhenHeard, so the size is the number of
    // notifications since the last clear.
    std::vector<unsigned> masks;
    std::vector<bool> styledWhenHeard;

    void processEditing(platform::TextStorage& storage, unsigned editMask, TextRange newCharRange, qsizetype delta,
        TextRange invalidatedCharRange) override
    {
        m_events << QStringLiteral("layout");
        masks.push_back(editMask);
        // Samples only the first character of the new range. An empty range, as after a plain
        // deletion, gives false before any attribute is read, because its location may be the end
        // of the text.
        styledWhenHeard.push_back(newCharRange.length > 0
            && storage.attribute(platform::AttributeName::font, newCharRange.location).isValid());
        // The edit is passed on unchanged, so the base class still does its own work after the
        // state has been noted.
        platform::LayoutManager::processEditing(storage, editMask, newCharRange, delta, invalidatedCharRange);
    }

private:
    QStringList& m_events;
};

} // namespace

TEST(QMRichTextStorageStyling, layoutManagersHearOfEachEditOnceAfterStylingAndBeforeTheDoneBlocks)
{
    QStringList events;
    QMRichTextStorage storage;
    HearingLayoutManager layout(events);
    storage.addLayoutManager(&layout);
    // With the logs cleared after attaching, the counts below concern the grouped edits alone.
    events.clear();
    layout.masks.clear();
    layout.styledWhenHeard.clear();

    storage.beginEditing();
    // Writes to the list the layout manager also writes to, which is what makes the order of the
    // two visible.
    storage.addProcessingDoneBlock([&](QMTextStorage&) { events << QStringLiteral("done"); });
    storage.appendText(QStringLiteral("first line\n"));
    storage.appendText(QStringLiteral("second"));
    storage.addAttribute(QMTextAttributes::bold(), true, TextRange(0, 5));
    storage.endEditing();
    // Two appends and one attribute change inside a single begin and end pair add up to one layout
    // notification and one run of the done block.
    EXPECT_EQ(events, (QStringList { "layout", "done" }));
    ASSERT_EQ(layout.masks.size(), 1u);
    // The mask is the union of the grouped edits: the appends contribute the character flag and
    // the bold contributes the attribute flag.
    EXPECT_EQ(layout.masks.front(), unsigned(platform::EditedAttributes | platform::EditedCharacters));
    EXPECT_TRUE(layout.styledWhenHeard.front());

    // Text loaded already styled is laid out as it is, without fixing.
    MutableAttributedString prepared(QStringLiteral("kept as is"));
    storage.loadPrevalidatedStorageString(prepared);
    // The masks were not cleared after the grouped edit, so a size of 2 means that the load sent
    // exactly one more notification.
    ASSERT_EQ(layout.masks.size(), 2u);
    EXPECT_FALSE(layout.styledWhenHeard.back());
    EXPECT_TRUE(storage.isEqualToAttributedString(prepared));
    storage.removeLayoutManager(&layout);
}

TEST(QMRichTextStorageTyping, emptyStorageWithAutoBoldFirstLineOffersAutomaticHeader)
{
    QMRichTextStorage storage;
    // Baseline: without the auto-bold setting an empty storage suggests no line style, so the
    // style found below comes from that setting.
    EXPECT_FALSE(lineStyleIn(storage.suggestedTypingAttributesForInsertionLocation(0)));
    storage.setAutoBoldFirstLine(true);
    auto style = lineStyleIn(storage.suggestedTypingAttributesForInsertionLocation(0));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->headerLevel(), QMTextHeaderStyleAutomatic);

    // Adding and then deleting the text reaches the empty state through edits. The suggestion must
    // therefore depend on the storage being empty now, not on its never having held text.
    storage.appendText(QStringLiteral("Hi"));
    storage.deleteCharacters(TextRange(0, 2));
    style = lineStyleIn(storage.suggestedTypingAttributesForInsertionLocation(0));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->headerLevel(), QMTextHeaderStyleAutomatic);

    storage.setAutoheader(false);
    EXPECT_FALSE(lineStyleIn(storage.suggestedTypingAttributesForInsertionLocation(0)));
    // Switching the automatic header off lasts only until the internal state is reset. The
    // auto-bold setting is not made again here, yet the header is offered once more.
    storage.resetInternalState();
    EXPECT_TRUE(lineStyleIn(storage.suggestedTypingAttributesForInsertionLocation(0)));
}

TEST(QMRichTextStorageTyping, boldCarriesOnUntilSwitchedOff)
{
    QMRichTextStorage storage(AttributedString(QStringLiteral("a bold")));
    storage.addAttribute(QMTextAttributes::bold(), true, TextRange(2, 4));
    // Protection covers the same run as the bold, so the suggestion has to separate a style that
    // typing carries on from a mark that belongs to the existing text alone.
    storage.addAttribute(QMTextAttributes::protectedContent(),
        platform::attributeValue(QMTextProtectedContent::create()), TextRange(2, 4));
    // Location 6 is the end of "a bold", so the style comes from the character before it, at index
    // 5.
    TextAttributes typing = storage.suggestedTypingAttributesForInsertionLocation(6);
    EXPECT_TRUE(typing.value(QMTextAttributes::bold()).toBool());
    EXPECT_FALSE(typing.contains(QMTextAttributes::protectedContent()));

    // The accessor hands out the storage's own list, so appending a key takes effect at once. It
    // outranks the bold that the neighbouring character still carries, until the enforced
    // attributes are reset.
    storage.explicitlyRemovedTypingAttributes().append(QMTextAttributes::bold());
    EXPECT_FALSE(storage.suggestedTypingAttributesForInsertionLocation(6).contains(QMTextAttributes::bold()));
    storage.resetEnforcedTypingAttributes();
    EXPECT_TRUE(storage.suggestedTypingAttributesForInsertionLocation(6).value(QMTextAttributes::bold()).toBool());

    // Location 1 has plain characters on both sides, so italic there can come only from the
    // additional attributes.
    storage.additionalTypingAttributes().insert(QMTextAttributes::italic(), true);
    EXPECT_TRUE(storage.suggestedTypingAttributesForInsertionLocation(1).value(QMTextAttributes::italic()).toBool());
    // The removed keys were reset above, so it is plain text mode alone that drops the bold at
    // location 6.
    storage.setUsePlainTextForTypingAttributes(true);
    EXPECT_FALSE(storage.suggestedTypingAttributesForInsertionLocation(6).contains(QMTextAttributes::bold()));
}

TEST(QMRichTextStorageTyping, sourceCharacterDependsOnPosition)
{
    // "x\n" + "\n" (empty bullet line) + "tail\n"
    MutableAttributedString text(QStringLiteral("x\n\ntail\n"));
    text.addAttribute(QMTextAttributes::italic(), true, TextRange(0, 1));
    // Offsets: x is 0, its line feed 1, the empty line's only character 2, "tail" 3 to 6 and the
    // last line feed 7, which makes 8 the end of the text.
    text.addAttributes({ { QMTextAttributes::lineStyle(), platform::attributeValue(bulletStyle()) } }, TextRange(2, 1));
    text.addAttribute(QMTextAttributes::bold(), true, TextRange(3, 4));
    QMRichTextStorage storage(text);

    // Bold, italic and the list style each sit on a different line, so a suggestion taken from the
    // wrong character shows up as a wrong flag. At location 3, for example, using the preceding
    // character would bring in the list style from index 2.
    struct Case {
        qsizetype location;
        bool bold;
        bool italic;
        bool listStyle;
    };
    const Case cases[] = {
        { 0, false, true, false }, // start of the text: its first character
        { 3, true, false, false }, // start of a line inside the text: that line's first character
        { 2, false, false, true }, // at the empty line: only its line style
        { 8, false, false, false }, // after a final line feed: nothing from the text
    };
    for (const Case& c : cases) {
        const TextAttributes typing = storage.suggestedTypingAttributesForInsertionLocation(c.location);
        EXPECT_EQ(typing.value(QMTextAttributes::bold()).toBool(), c.bold) << c.location;
        EXPECT_EQ(typing.value(QMTextAttributes::italic()).toBool(), c.italic) << c.location;
        EXPECT_EQ(bool(lineStyleIn(typing)), c.listStyle) << c.location;
    }
}

TEST(QMRichTextStorageTyping, typingBeforeAndAtEndOfCodeSpanContinuesCode)
{
    MutableAttributedString text(QStringLiteral("a code b"));
    // The span covers indexes 2 to 5 of "a code b", so location 2 is its left edge and location 6
    // is just past its last character.
    text.addAttribute(QMTextAttributes::inlineCode(), true, TextRange(2, 4));
    QMRichTextStorage storage(text);
    // The character before location 2 is a plain space, so carrying on from the left would not
    // give code here; the span also has to claim text typed at its front edge.
    EXPECT_TRUE(
        storage.suggestedTypingAttributesForInsertionLocation(2).value(QMTextAttributes::inlineCode()).toBool());
    EXPECT_TRUE(
        storage.suggestedTypingAttributesForInsertionLocation(6).value(QMTextAttributes::inlineCode()).toBool());
    EXPECT_FALSE(
        storage.suggestedTypingAttributesForInsertionLocation(8).value(QMTextAttributes::inlineCode()).toBool());
}

TEST(QMRichTextStorageTyping, inlineStylesCarryOverToReplacingText)
{
    MutableAttributedString text(QStringLiteral("plain bold"));
    text.addAttribute(QMTextAttributes::bold(), true, TextRange(6, 4));
    text.addAttribute(QMTextAttributes::highlighted(), QColor(Qt::yellow), TextRange(6, 4));
    QMRichTextStorage storage(text);
    const AttributedString typed(QStringLiteral("new"));

    // An empty range replaces nothing, so the typed string comes back as it was, even though
    // location 6 touches the bold run.
    EXPECT_TRUE(storage.replacementAttributedStringHandlingInlineStylesForRange(TextRange(6, 0), typed)
                    .isEqualToAttributedString(typed));
    const AttributedString over
        = storage.replacementAttributedStringHandlingInlineStylesForRange(TextRange(6, 4), typed);
    EXPECT_TRUE(over.attribute(QMTextAttributes::bold(), 0).toBool());
    // The highlight is carried over as the plain value true, not as the yellow colour stored in
    // the text. Index 2 is the last character of "new", so the style reaches the whole
    // replacement.
    EXPECT_EQ(over.attribute(QMTextAttributes::highlighted(), 2), QVariant(true));
    EXPECT_FALSE(storage.replacementAttributedStringHandlingInlineStylesForRange(TextRange(0, 5), typed)
                     .containsAttribute(QMTextAttributes::bold()));

    // A key listed as explicitly removed wins over the style of the text being replaced.
    storage.explicitlyRemovedTypingAttributes().append(QMTextAttributes::bold());
    EXPECT_FALSE(storage.replacementAttributedStringHandlingInlineStylesForRange(TextRange(6, 4), typed)
                     .containsAttribute(QMTextAttributes::bold()));
}

TEST(QMRichTextStorageTyping, textFromTheTextViewIsAdjustedBeforeItIsInserted)
{
    const TextAttributes bold { { QMTextAttributes::bold(), true } };
    MutableAttributedString dictated(QStringLiteral("one\ntwo"), bold);
    // The dictation mark lies on "two" only, at 4 to 6, so it has to be noticed beyond the first
    // character of the inserted text.
    dictated.addAttribute(QStringLiteral("_UITextInputDictationResultMetadata"), QStringLiteral("m"), TextRange(4, 3));
    struct Case {
        const char* name;
        QString initial;
        bool boldInitial;
        // Decides whether the mutator gets a delegate or a null pointer. A mutator is set on the
        // storage either way.
        bool hookedUp;
        TextRange range;
        AttributedString inserted;
        bool boldAfter; // of the inserted text's first character
    };
    // Rows are meant to be read against each other. The dictated and the pasted text are both two
    // bold lines, and the dictation mark makes the difference between losing and keeping bold. The
    // "Hi" rows differ only in the delegate, and so do the two rows that replace a word.
    const Case cases[] = {
        { "one line into an empty editor", {}, false, true, TextRange(0, 0), AttributedString("Hi", bold), false },
        { "dictated lines into an empty editor", {}, false, true, TextRange(0, 0), dictated, false },
        { "pasted lines into an empty editor", {}, false, true, TextRange(0, 0), AttributedString("a\nb", bold), true },
        { "not from a text view", {}, false, false, TextRange(0, 0), AttributedString("Hi", bold), true },
        { "typed over a bold word", "a word", true, true, TextRange(2, 4), AttributedString("new"), true },
        { "typed over it, not from a text view", "a word", true, false, TextRange(2, 4), AttributedString("new"),
            false },
    };
    for (const Case& c : cases) {
        // The attributes cover the whole initial text, so with boldInitial the replaced range 2 to
        // 5 lies inside a bold run.
        QMRichTextStorage storage(AttributedString(c.initial, c.boldInitial ? bold : TextAttributes {}));
        editortest::FakeMutatorDelegate delegate;
        QMEditorRichContentMutator mutator(storage, c.hookedUp ? &delegate : nullptr);
        storage.setMutator(&mutator);
        storage.replaceCharacters(c.range, c.inserted);
        // The adjustment may change attributes but must leave the inserted characters as they are.
        EXPECT_EQ(storage.string().mid(c.range.location, c.inserted.length()), c.inserted.string()) << c.name;
        EXPECT_EQ(storage.attribute(QMTextAttributes::bold(), c.range.location).toBool(), c.boldAfter) << c.name;
        storage.setMutator(nullptr);
    }

    // Text typed at the start of a list line takes the line's style.
    QMRichTextStorage list(AttributedString(QStringLiteral("x\nitem"), {}));
    list.addAttributes({ { QMTextAttributes::lineStyle(), platform::attributeValue(bulletStyle()) } }, TextRange(2, 4));
    editortest::FakeMutatorDelegate delegate;
    QMEditorRichContentMutator mutator(list, &delegate);
    list.setMutator(&mutator);
    // The inserted string has no attributes and follows the line feed at 1. The list style found
    // at 2 must therefore come from the line's former first character, which the four new
    // characters push to 6.
    list.replaceCharacters(TextRange(2, 0), AttributedString(QStringLiteral("new ")));
    const auto style = lineStyleIn(list.attributesAt(2));
    ASSERT_TRUE(style);
    EXPECT_TRUE(style->isListItem());
    list.setMutator(nullptr);
}

// A rich mutator whose fixing is watched: it notes each range it is asked
// to fix, repairs by taking bold off line breaks there, and reports a range
// of its own choosing as changed.
class WatchedFixingMutator : public QMEditorRichContentMutator {
public:
    using QMEditorRichContentMutator::QMEditorRichContentMutator;
    // Holds one range per call, matched by the entry at the same index in reportingWhileFixing.
    std::vector<TextRange> asked;
    std::vector<bool> reportingWhileFixing;
    // Returned as it stands from each fix, so a test sets it before making the edit.
    TextRange reported = TextRange::notFound();

    Range fixAttributesWithRange(Range range) override
    {
        asked.push_back(range);
        // Has to be read inside the call, because the test expects the flag to be off during
        // fixing and on again afterwards.
        reportingWhileFixing.push_back(sendsContentDidChange());
        QMTextStorage& storage = textStorage();
        // Taking an attribute off changes no characters, so the indexes and the end of the range
        // stay valid through the loop.
        for (qsizetype i = range.location; i < range.end(); ++i) {
            if (storage.string().at(i) == u'\n')
                storage.removeAttribute(QMTextAttributes::bold(), TextRange(i, 1));
        }
        // This range need not cover what was repaired above, which lets the test see that the
        // caller handles both.
        return reported;
    }
};

TEST(QMRichTextStorageStyling, everyEditIsRepairedThroughItsMutatorBeforeLayout)
{
    QStringList events;
    // "one\ntwo\nthree\nfour"
    QMRichTextStorage storage(AttributedString(QStringLiteral("one\ntwo\nthree\nfour"), {}));
    editortest::FakeMutatorDelegate delegate;
    WatchedFixingMutator mutator(storage, &delegate);
    storage.setMutator(&mutator);
    HearingLayoutManager layout(events);
    storage.addLayoutManager(&layout);
    // Starts as true so that finding it false later proves that the block ran and that it saw the
    // repaired line break.
    bool breakBoldWhenDone = true;
    storage.addProcessingDoneBlock(
        [&](QMTextStorage& ts) { breakBoldWhenDone = ts.attribute(QMTextAttributes::bold(), 3).toBool(); });
    mutator.reported = TextRange(15, 2); // "fo", away from the edit

    // Bold from a line break over the next line: the fixer is asked about
    // the edit widened by the character before the break.
    storage.addAttribute(QMTextAttributes::bold(), true, TextRange(3, 5));
    // Removing bold inside the fixer is itself a change to the storage, yet it must not set off a
    // second round of fixing.
    ASSERT_EQ(mutator.asked.size(), 1u);
    // The edit covers 3 to 7: a line break, "two" and the next line break. Widened by one
    // character to the left, it starts at 2 with length 6.
    EXPECT_EQ(mutator.asked.front(), TextRange(2, 6));
    EXPECT_FALSE(mutator.reportingWhileFixing.front());
    EXPECT_TRUE(mutator.sendsContentDidChange());
    EXPECT_FALSE(storage.attribute(QMTextAttributes::bold(), 3).toBool());
    // The repair takes bold off the line breaks alone; the word after the break keeps it.
    EXPECT_TRUE(storage.attribute(QMTextAttributes::bold(), 4).toBool());
    EXPECT_FALSE(breakBoldWhenDone);
    // The done block logs nothing here, so this single entry also shows that the repair was folded
    // into the same layout notification.
    EXPECT_EQ(events, (QStringList { "layout" }));
    // The range the fixer reports is styled with the rest.
    EXPECT_TRUE(storage.attribute(platform::AttributeName::font, 15).isValid());
    // The modified range joins the range given to the fixer, from 2, with the one it reported, up
    // to 17: 2 + 15 equals 15 + 2.
    EXPECT_TRUE(storage.currentModifiedRange().contains(TextRange(2, 15)));

    // Text loaded as already valid is neither repaired nor styled.
    MutableAttributedString prepared(QStringLiteral("a\nb"), { { QMTextAttributes::bold(), true } });
    storage.loadPrevalidatedStorageString(prepared);
    // The count is still 1 from the earlier edit. Had the fixer been asked, it would also have
    // taken bold off the line break in "a\nb", and the comparison below would fail.
    EXPECT_EQ(mutator.asked.size(), 1u);
    EXPECT_TRUE(storage.isEqualToAttributedString(prepared));
    storage.removeLayoutManager(&layout);
    storage.setMutator(nullptr);
}

TEST(QMRichTextStorageStyling, editsAreStyledUnlessSkipped)
{
    QMRichTextStorage storage;
    QFont base;
    base.setPointSizeF(18);
    storage.setDefaultFont(base);
    storage.appendText(QStringLiteral("plain bold"));
    storage.addAttribute(QMTextAttributes::bold(), true, TextRange(6, 4));
    // Index 7 lies inside the bold run 6 to 9.
    EXPECT_EQ(storage.attribute(platform::AttributeName::font, 7).value<QFont>().weight(), QFont::Bold);
    EXPECT_TRUE(storage.attribute(platform::AttributeName::foregroundColor, 0).isValid());

    QMRichTextStorage skipped;
    // Comes before the first edit, because edits are styled as they end and the checks below
    // search the whole text for a font or a colour.
    skipped.stylist()->setSkipStyling(true);
    skipped.appendText(QStringLiteral("plain bold"));
    skipped.addAttribute(QMTextAttributes::bold(), true, TextRange(6, 4));
    EXPECT_FALSE(skipped.containsAttribute(platform::AttributeName::font));
    EXPECT_FALSE(skipped.containsAttribute(platform::AttributeName::foregroundColor));
}

TEST(QMRichTextStorageStyling, stylingAfterAnEditTouchesOnlyNearbyLines)
{
    QString longText;
    for (int i = 0; i < 20; ++i)
        longText += QStringLiteral("line %1\n").arg(i);
    // Building from an attributed string applies no styling, unlike building from a plain string.
    // The checks on the far lines rely on that, since they expect no colour there.
    QMRichTextStorage storage(AttributedString(longText, {}));
    const qsizetype middle = longText.indexOf(QStringLiteral("line 10"));
    storage.replaceCharacters(TextRange(middle + 2, 1), QStringLiteral("N"));
    EXPECT_TRUE(storage.attribute(platform::AttributeName::foregroundColor, middle).isValid());
    EXPECT_FALSE(storage.attribute(platform::AttributeName::foregroundColor, 0).isValid());
    EXPECT_FALSE(storage.attribute(platform::AttributeName::foregroundColor, storage.length() - 2).isValid());

    // Turning links non-clickable restyles the whole text once the edit ends.
    storage.beginEditing();
    storage.setMakeLinksNonClickable(true);
    // Inside an open edit the getter still reports the old value; the change takes hold when the
    // edit ends.
    EXPECT_FALSE(storage.makeLinksNonClickable());
    storage.endEditing();
    EXPECT_TRUE(storage.makeLinksNonClickable());
    EXPECT_TRUE(storage.attribute(platform::AttributeName::foregroundColor, 0).isValid());
    EXPECT_TRUE(storage.attribute(platform::AttributeName::foregroundColor, storage.length() - 2).isValid());
}

TEST(QMRichTextStorageStyling, prevalidatedTextIsLoadedUnchanged)
{
    MutableAttributedString text(QStringLiteral("styled\ntext"));
    text.addAttribute(QMTextAttributes::bold(), true, TextRange(0, 6));
    QMRichTextStorage storage;
    storage.loadPrevalidatedStorageString(text);
    // The comparison includes attributes, so a font or colour added to the bold run during the
    // load would make it fail.
    EXPECT_TRUE(storage.isEqualToAttributedString(text));
    // Fixing is reported as on after the load, so skipping it there does not carry over to later
    // edits.
    EXPECT_TRUE(storage.shouldFixAttributes());
}

TEST(QMRichTextStorageStyling, stringInitialiserStylesAtOnce)
{
    QMRichTextStorage storage(QStringLiteral("hello"));
    // No edit follows construction, so the font must have been set by the constructor itself.
    EXPECT_TRUE(storage.attribute(platform::AttributeName::font, 0).isValid());
    EXPECT_TRUE(storage.stylist()->richTextMode());
}
