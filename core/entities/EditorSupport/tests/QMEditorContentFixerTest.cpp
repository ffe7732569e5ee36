// The content fixer: inline styling off newlines and placeholders, placeholder marks, code blocks,
// hashtag flags and inline-code spaces.
#include "core/entities/EditorSupport/QMEditorContentFixer.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/tests/QMEditorRichMutatorFixture.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/entities/Editor/Embedded/QMEmbeddedContentTextAttachment.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"
#include "platform/text/TextValues.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using editortest::TextBuilder;
using platform::AttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// The logged text has to match this character for character, because a test appends the depth to
// it and compares the whole line.
const QString kFixerRecursionLog = QStringLiteral("We are recursivlely calling fix up attributes. Recursion count: ");

// The value is true, but marks() only asks whether an attribute is present, so the flag stands for
// presence and not for a state.
TextAttributes fixerTestFlag(const QString& key)
{
    return { { key, true } };
}

// Tests call this again with a name used earlier and compare identifiers, so two URLs made from
// one name must have equal identifiers.
QMEmbeddedURLRef fixerTestPreview(const QString& name)
{
    return QMEmbeddedURL::create(QUrl(QStringLiteral("https://example.com/") + name), QMEmbeddedURLTypePreview);
}

// Takes the URL out of a content made by the shared fixture, so that several photos can be put
// together into one group. As with the previews, an equal name has to give an equal identifier.
QMEmbeddedURLRef fixerTestPhoto(const QString& name)
{
    return editortest::makeContent(name)->embeddedURL();
}

// Counts the attribute fixing the storage runs (a revalidation runs it over
// the whole text).
class FixerTestStorage : public QMRichTextStorage {
public:
    using QMRichTextStorage::QMRichTextStorage;
    // Runs up over the storage's whole life, so a test reads it before and after a change and
    // compares the difference.
    int fixCount = 0;

protected:
    void fixAttributesInRange(Range range) override
    {
        // Only the count is added here. The base call has to stay, since the storage's own
        // attribute fixing, and the fixer with it, would not run otherwise.
        ++fixCount;
        QMRichTextStorage::fixAttributesInRange(range);
    }
};

// Records the separately built steps in the order the fixer calls them and
// answers a chosen range for each.
class RecordingFixerSteps : public QMEditorContentFixerSteps {
public:
    // Holds the short names passed to record(), not the method names: detectLinksAndHashtags
    // appears as "links", for instance.
    std::vector<QString> calls;
    // Keyed by the same short names. A step with no entry answers the range it was given, so it
    // adds nothing to the united range.
    std::map<QString, Range> answers;
    // Empty unless a test sets it. It lets a test edit the text from inside the deferred phase.
    std::function<void(QMEditorContentFixer&)> onInsertMissingCharacters;

    Range fixLineStyles(QMEditorContentFixer&, Range range) override { return record("fixLineStyles", range); }
    Range addButtonsBelowCodeBlocksAndRemoveUnusedButtons(QMEditorContentFixer&, Range range) override
    {
        return record("codeBlockButtons", range);
    }
    Range addButtonsBelowEmbeddedContent(QMEditorContentFixer&, Range range) override
    {
        return record("embeddedContentButtons", range);
    }
    Range fixListNumbersAndLineHeights(QMEditorContentFixer&, Range range) override
    {
        return record("listNumbers", range);
    }
    Range fixAutomaticHeaders(QMEditorContentFixer&, Range range) override { return record("automaticHeaders", range); }
    Range detectLinksAndHashtags(QMEditorContentFixer&, Range range) override { return record("links", range); }
    // This step has no range to answer, so it bypasses record(). The call is noted before the
    // callback runs; if the callback edits the text and causes another pass, the nested calls are
    // listed after this one.
    void insertMissingCharacters(QMEditorContentFixer& fixer) override
    {
        calls.push_back(QStringLiteral("insertMissingCharacters"));
        if (onInsertMissingCharacters)
            onInsertMissingCharacters(fixer);
    }

private:
    // Notes the call, then looks up the chosen answer. The incoming range itself is not stored, so
    // tests can check the order of steps and the united result, but not what each step was handed.
    Range record(const char* name, Range range)
    {
        calls.push_back(QString::fromLatin1(name));
        const auto answer = answers.find(QString::fromLatin1(name));
        return answer == answers.end() ? range : answer->second;
    }
};

// Holds one storage, its mutator and a logger for each test. The storage is declared before the
// mutator on purpose: members are destroyed in reverse order, so the mutator, which was built on a
// reference to the storage, goes first.
class QMEditorContentFixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Log keeps its loggers globally, so each test registers a new one and TearDown removes
        // it. Otherwise messages of one test would also reach the loggers of earlier ones.
        m_logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(m_logger);
    }
    void TearDown() override
    {
        platform::Log::removeLogger(m_logger);
        // Detaches the mutator before the members are destroyed, so the storage is not left with a
        // pointer to a mutator that is already gone. Tests that never call fixerFor have no
        // storage, hence the check.
        if (storage)
            storage->setMutator(nullptr);
    }

    // A storage holding `text` and its mutator; the mutator's fixer, which
    // the storage runs after every edit.
    QMEditorContentFixer& fixerFor(const AttributedString& text)
    {
        // Tests call this repeatedly, so the old pair is taken apart in order: the storage lets go
        // of the mutator, the mutator is destroyed, and only then is the storage it refers to
        // replaced.
        if (storage)
            storage->setMutator(nullptr);
        mutator.reset();
        storage = std::make_unique<FixerTestStorage>(text);
        mutator = std::make_unique<QMEditorRichContentMutator>(*storage, nullptr);
        storage->setMutator(mutator.get());
        // The fixer belongs to the mutator. A reference returned by an earlier call is therefore
        // dead once this method has run again; the `fixer` member is the one that stays current.
        fixer = &mutator->fixer();
        return *fixer;
    }

    // Whether each character of the storage carries `key`, as a string of
    // '1' and '0'.
    QString marks(const QString& key) const
    {
        // Gives one digit per UTF-16 unit, so string positions and storage positions agree. Any
        // valid value counts as '1', even false. For "a\nb" with bold on the letters only, the
        // result is "101".
        QString result;
        for (qsizetype i = 0; i < storage->length(); ++i)
            result += storage->attribute(key, i).isValid() ? u'1' : u'0';
        return result;
    }

    // Tests index the result by position in the text, so they depend on the analyzer enumerating
    // from the start to the end.
    std::vector<std::shared_ptr<const QMTextEmbeddedContent>> contents() const
    {
        std::vector<std::shared_ptr<const QMTextEmbeddedContent>> result;
        storage->analyzer().enumerateEmbeddedContent([&](const std::shared_ptr<const QMTextEmbeddedContent>& content,
                                                         TextRange, qsizetype, bool&) { result.push_back(content); });
        return result;
    }

    // Stricter than errorLinesContaining, which does not look at the context. Using both on one
    // text shows that the line found also carries context 100.
    int errorsContaining(const QString& text) const
    {
        int count = 0;
        for (const platform::LogMessage& message : m_logger->messages()) {
            if (message.flag == 1 && message.context == 100 && message.message.contains(text))
                ++count;
        }
        return count;
    }
    QStringList errorLinesContaining(const QString& text) const
    {
        QStringList lines;
        for (const platform::LogMessage& message : m_logger->messages()) {
            if (message.flag == 1 && message.message.contains(text))
                lines.append(message.message);
        }
        return lines;
    }

    std::unique_ptr<FixerTestStorage> storage;
    std::unique_ptr<QMEditorRichContentMutator> mutator;
    QMEditorContentFixer* fixer = nullptr;
    std::shared_ptr<testsupport::RecordingLogger> m_logger;
};

TEST_F(QMEditorContentFixerTest, newlines_and_placeholders_lose_inline_styling)
{
    const auto image = editortest::makeContent(QStringLiteral("a"));
    struct Case {
        const char* name;
        AttributedString text;
        QString key;
        QString expected;
    };
    const QString linkKey = QMTextAttributes::linkURL();
    // Each mask has one digit per character of the text. In "one\ntwo" the newline is character 3,
    // so bold everywhere becomes "1110111": the styling is split in two and the letters on both
    // sides keep it.
    const std::vector<Case> cases {
        { "bold across a newline", TextBuilder().text("one\ntwo", fixerTestFlag(QMTextAttributes::bold())).build(),
            QMTextAttributes::bold(), QStringLiteral("1110111") },
        { "italic over blank lines", TextBuilder().text("a\n\nb", fixerTestFlag(QMTextAttributes::italic())).build(),
            QMTextAttributes::italic(), QStringLiteral("1001") },
        { "link over a placeholder",
            [&] {
                auto text = TextBuilder().text("x").placeholder(image).text("y").build();
                // The link is laid over the finished text by hand so that it also covers the
                // placeholder and its two newlines. The text is x, newline, placeholder, newline,
                // y, and only characters 0 and 4 may keep the link.
                text.addAttribute(linkKey, QUrl(QStringLiteral("https://example.com")), TextRange(0, text.length()));
                return text;
            }(),
            linkKey, QStringLiteral("10001") },
        { "inline code over a final newline",
            TextBuilder().text("code\n", fixerTestFlag(QMTextAttributes::inlineCode())).build(),
            QMTextAttributes::inlineCode(), QStringLiteral("11110") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMEditorContentFixer& fixer = fixerFor(c.text);
        // Keeps the text at its original length. An inserted newline would shift the characters,
        // and the masks would no longer line up.
        fixer.setPreventInsertingOrRemovingCharacters(true);
        const TextRange fixed = fixer.fixAttributes();
        EXPECT_EQ(marks(c.key), c.expected);
        // Called without a range, the fixer works on the whole text and reports all of it, even
        // where only one character changed.
        EXPECT_EQ(fixed, TextRange(0, storage->length()));
    }
}

// Calls the one step directly, without a full pass. The case with an empty edit keeps bold on both
// newlines, which also shows that fixerFor alone does not fix the text.
TEST_F(QMEditorContentFixerTest, character_styling_goes_only_from_the_searched_characters_of_the_edited_range)
{
    struct Case {
        const char* name;
        QString searched;
        TextRange edited;
        QString expected;
    };
    // An empty search text once walked the same place for ever; it finds
    // nothing now.
    const std::vector<Case> cases {
        { "the first line end", QStringLiteral("\n"), TextRange(0, 2), QStringLiteral("10111") },
        { "the second line end", QStringLiteral("\n"), TextRange(2, 3), QStringLiteral("11101") },
        { "both line ends", QStringLiteral("\n"), TextRange(0, 5), QStringLiteral("10101") },
        { "an empty edit", QStringLiteral("\n"), TextRange(1, 0), QStringLiteral("11111") },
        { "an empty search text", QString(), TextRange(0, 5), QStringLiteral("11111") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMEditorContentFixer& fixer
            = fixerFor(TextBuilder().text("a\nb\nc", fixerTestFlag(QMTextAttributes::bold())).build());
        // The step takes away attributes and no characters, so the range it returns is the one it
        // was given. In "a\nb\nc" the newlines are characters 1 and 3: an edit of 0 to 1 clears
        // only the first, an edit of 2 to 4 only the second.
        EXPECT_EQ(fixer.removeCharacterStyling(c.searched, c.edited), c.edited);
        EXPECT_EQ(marks(QMTextAttributes::bold()), c.expected);
    }
}

TEST_F(QMEditorContentFixerTest, placeholders_get_their_attachment_and_marks)
{
    const QString object(QChar(0xFFFC));
    const QString atomic = QMTextAttributes::atomicUnit();
    const QString protectedKey = QMTextAttributes::protectedContent();
    const auto photo = editortest::makeContent(QStringLiteral("p"));
    const auto rule = QMTextEmbeddedContent::create({ QMEmbeddedURL::embeddedURLForHorizonalRuleLine() });
    const auto preview = QMTextEmbeddedContent::create({ fixerTestPreview(QStringLiteral("page")) });

    struct Case {
        const char* name;
        AttributedString text;
        QString atomicMarks;
        QString protectedMarks;
    };
    // "ab" + placeholder + "cd": the unit is characters 2 to 4.
    const auto around = [&](const std::shared_ptr<const QMTextEmbeddedContent>& content, bool isProtected) {
        // The two flags set to true give the placeholder a newline before and after it, which
        // makes the text seven characters long. The last flag decides whether the protection mark
        // is there from the start.
        return TextBuilder().text("ab").placeholder(content, true, true, isProtected).text("cd").build();
    };
    // The marks have to cover the placeholder together with the newlines next to it. That is three
    // characters in the "ab" and "cd" cases, and two where the text begins with the placeholder
    // and there is no newline before it.
    const std::vector<Case> cases {
        { "a photo without protection gets it", around(photo, false), "0011100", "0011100" },
        { "a rule is atomic, not protected", around(rule, true), "0011100", "0000000" },
        { "a preview is atomic, not protected", around(preview, true), "0011100", "0000000" },
        { "a photo whose unit was cut short",
            [&] {
                auto text = around(photo, true);
                // The two marks are damaged at opposite ends: the atomic unit loses the trailing
                // newline at 4 and the protection loses the leading one at 2. Each mark therefore
                // has to be completed on its own; copying the extent of one to the other would not
                // help.
                text.removeAttribute(atomic, TextRange(4, 1));
                text.removeAttribute(protectedKey, TextRange(2, 1));
                return text;
            }(),
            "0011100", "0011100" },
        { "marks spilled onto the text around are dropped",
            [&] {
                auto text = around(photo, true);
                // One new unit object now covers all seven characters, including "ab" and "cd".
                // The fixer has to cut it back to characters 2 to 4, not merely notice that the
                // placeholder is marked.
                text.addAttribute(atomic, platform::attributeValue(QMTextAtomicUnit::create()), TextRange(0, 7));
                text.addAttribute(
                    protectedKey, platform::attributeValue(QMTextProtectedContent::create()), TextRange(0, 7));
                return text;
            }(),
            "0011100", "0011100" },
        { "a placeholder at the text's start has no newline before it",
            TextBuilder().placeholder(photo, false, true, false).text("cd").build(), "1100", "1100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marks of these shapes as they are (the deferred phase would
        // give the placeholder at the start its leading newline).
        QMEditorContentFixer& fixer = fixerFor(c.text);
        fixer.setPreventInsertingOrRemovingCharacters(true);
        fixer.fixAttributes();
        EXPECT_EQ(marks(atomic), c.atomicMarks);
        EXPECT_EQ(marks(protectedKey), c.protectedMarks);
        // One unit, not pieces: the run at the placeholder covers all of it.
        const qsizetype placeholder = storage->string().indexOf(object);
        TextRange unit;
        // The mask alone cannot tell one mark from three adjoining ones, since both read "111".
        // The run reported here ends where the value changes, so its length equals the number of
        // marked characters only if they all share one value.
        storage->attribute(atomic, placeholder, &unit, TextRange(0, storage->length()));
        EXPECT_EQ(unit.length, c.atomicMarks.count(u'1'));
    }

    // A placeholder that lost its attachment (a paste) gets a new one.
    auto lost = around(photo, true);
    // Removes the attachment everywhere but leaves the marks and newlines. Character repairs stay
    // on this time, and because both newlines are there nothing is inserted: the placeholder is
    // still character 3 of 7.
    lost.removeAttribute(platform::AttributeName::attachment, TextRange(0, lost.length()));
    fixerFor(lost).fixAttributes();
    EXPECT_EQ(marks(platform::AttributeName::attachment), QStringLiteral("0001000"));
    EXPECT_TRUE(platform::attributeObject<QMEmbeddedContentTextAttachment>(
        storage->attribute(platform::AttributeName::attachment, 3)));
}

TEST_F(QMEditorContentFixerTest, code_blocks_keep_only_their_line_style_and_placeholder_marks)
{
    const auto code = editortest::codeStyle();
    auto text = TextBuilder().text("plain\n").styled("let x\n", code).text("after").build();
    const TextRange all(0, text.length());
    text.addAttribute(QMTextAttributes::bold(), true, all);
    text.addAttribute(QMTextAttributes::linkURL(), QUrl(QStringLiteral("https://example.com")), TextRange(6, 3));
    // Provisional lies on characters 7 and 8, inside the code line and under the link. It has to
    // survive there while the link on 6 to 8 is removed, so the clean-up must choose by key and
    // cannot simply wipe the line.
    text.addAttribute(QMTextAttributes::provisional(), true, TextRange(7, 2));
    text.addAttribute(platform::AttributeName::foregroundColor, QColor(Qt::red), all);

    QMEditorContentFixer& fixer = fixerFor(text);
    fixer.setPreventInsertingOrRemovingCharacters(true);
    fixer.fixAttributes();
    // Bold stays outside the code line (and off its newlines).
    EXPECT_EQ(marks(QMTextAttributes::bold()),
        QStringLiteral("11111") + QStringLiteral("0") + QStringLiteral("000000") + QStringLiteral("11111"));
    EXPECT_EQ(marks(QMTextAttributes::linkURL()).count(u'1'), 0);
    EXPECT_EQ(marks(QMTextAttributes::provisional()),
        QStringLiteral("0000000") + QStringLiteral("11") + QStringLiteral("00000000"));
    // The line style covers the code line with its newline and must not spread to the lines next
    // to it.
    EXPECT_EQ(marks(QMTextAttributes::lineStyle()),
        QStringLiteral("000000") + QStringLiteral("111111") + QStringLiteral("00000"));
    // Checks only that every character has some foreground colour. It does not ask whether the
    // colour is still red.
    EXPECT_EQ(marks(platform::AttributeName::foregroundColor).count(u'0'), 0);
}

TEST_F(QMEditorContentFixerTest, hashtags_of_the_edited_lines_carry_the_hashtag_flag)
{
    // Shared preferences may already exist when other tests ran in this process, and then they are
    // used as they are. The ones made here stay in place afterwards.
    if (!QMPrefs::sharedPrefs()) {
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
            QStringLiteral("com.quillmark.tests.contentfixer"), QStringLiteral("QM"));
        ASSERT_TRUE(prefs.ok());
        QMPrefs::setSharedPrefs(*prefs);
    }
    QMPrefs& prefs = *QMPrefs::sharedPrefs();
    // The setting is shared with other tests, so its value is kept here and put back at the end.
    const bool saved = prefs.shouldAutomaticallyCreateTagsFromHashtags();
    const QString hashtag = QMTextAttributes::hashtag();
    const auto marked = [&](const QString& string, TextRange range) {
        auto text = TextBuilder().text(string).build();
        text.addAttribute(hashtag, true, range);
        return text;
    };
    struct Case {
        const char* name;
        bool automaticTags;
        AttributedString text;
        TextRange edited;
        QString expected;
    };
    // Detection reads whole lines around the edit. With an empty edit at 0 in "#a b #c" both
    // hashtags get marked, but an edit of 3 to 4 in "#a\n#b" leaves the first line unread and "#a"
    // unmarked. For "#tagx end" the old mark ends at 3, and typing the x at 4 must extend it to
    // "11111".
    const std::vector<Case> cases {
        { "a hashtag on the third line", true, TextBuilder().text("a\nb\n#tag").build(), TextRange(4, 4),
            "0000"
            "1111" },
        { "a mark that is no hashtag any more", true, marked("plain", TextRange(0, 3)), TextRange(0, 5), "00000" },
        { "a hashtag that grew", true, marked("#tagx end", TextRange(0, 4)), TextRange(4, 1),
            "11111"
            "0000" },
        { "two hashtags on one line", true, TextBuilder().text("#a b #c").build(), TextRange(0, 0), "1100011" },
        { "lines outside the edit are not looked at", true, TextBuilder().text("#a\n#b").build(), TextRange(3, 2),
            "000"
            "11" },
        { "automatic tags off: marks stay as they are", false, marked("plain #tag", TextRange(0, 3)), TextRange(0, 10),
            "1110000000" },
        { "automatic tags off: a mark on a line without a sign stays", false, marked("plain", TextRange(0, 3)),
            TextRange(0, 5), "11100" },
        { "a full-width sign", true, TextBuilder().text(QStringLiteral(u"a \uff03tag")).build(), TextRange(0, 6),
            "00"
            "1111" },
        { "a small sign", true, TextBuilder().text(QStringLiteral(u"a \ufe5ftag")).build(), TextRange(0, 6),
            "00"
            "1111" },
        { "no sign and no mark", true, TextBuilder().text("plain words").build(), TextRange(0, 11), "00000000000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the fixer is built and run. With the setting off neither direction happens:
        // in "plain #tag" the outdated mark on 0 to 2 stays and the real hashtag gets none.
        prefs.setShouldAutomaticallyCreateTagsFromHashtags(c.automaticTags);
        QMEditorContentFixer& fixer = fixerFor(c.text);
        fixer.setPreventInsertingOrRemovingCharacters(true);
        const TextRange changed = fixer.fixAttributesWith(c.edited);
        EXPECT_EQ(marks(hashtag), c.expected);
        // The reported range may be wider than the edit because detection works on lines, but it
        // must never leave out part of the edit.
        EXPECT_TRUE(changed.contains(c.edited));
    }
    prefs.setShouldAutomaticallyCreateTagsFromHashtags(saved);
}

TEST_F(QMEditorContentFixerTest, spaces_bordering_inline_code_are_marked_for_expansion)
{
    const QString code = QMTextAttributes::inlineCode();
    const QString expansion = QMTextAttributes::expansion();
    struct Case {
        const char* name;
        AttributedString text;
        QString expected;
    };
    // Only a space directly next to the code is marked. In "a code b" the code is characters 2 to
    // 5, so the spaces at 1 and 6 get the mark. Without a space after the code, as in "a codeb",
    // only character 1 is marked.
    const std::vector<Case> cases {
        { "spaces on both sides", TextBuilder().text("a ").text("code", fixerTestFlag(code)).text(" b").build(),
            "01000010" },
        { "a letter after the code", TextBuilder().text("a ").text("code", fixerTestFlag(code)).text("b").build(),
            "0100000" },
        { "code at the text's start", TextBuilder().text("code", fixerTestFlag(code)).text(" b").build(), "000010" },
        { "a stale mark far from code goes",
            [&] {
                auto text = TextBuilder().text("a b c").build();
                // The mark lies on a space in a text with no inline code at all, so the fixer has
                // to remove old marks as well as add new ones.
                text.addAttribute(expansion, 1, TextRange(1, 1));
                return text;
            }(),
            "00000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMEditorContentFixer& fixer = fixerFor(c.text);
        fixer.setPreventInsertingOrRemovingCharacters(true);
        fixer.fixAttributes();
        EXPECT_EQ(marks(expansion), c.expected);
    }
    // The value is the integer 1.
    fixerFor(cases.front().text).setPreventInsertingOrRemovingCharacters(true);
    // Goes through the fixture's member, which fixerFor has just pointed at the new fixer. The
    // reference used in the loop belonged to an earlier one.
    fixer->fixAttributes();
    EXPECT_EQ(storage->attribute(expansion, 1), QVariant(1));
}

TEST_F(QMEditorContentFixerTest, steps_run_in_order_and_their_ranges_are_united)
{
    auto steps = std::make_shared<RecordingFixerSteps>();
    // The answers are chosen apart from each other and from the edit of 5 to 6. The three cover 0
    // to 1, 20 to 22 and 8, so the united range runs from 0 to 22, gaps included, which is a
    // location of 0 and a length of 23.
    steps->answers[QStringLiteral("fixLineStyles")] = TextRange(0, 2);
    steps->answers[QStringLiteral("embeddedContentButtons")] = TextRange(20, 3);
    steps->answers[QStringLiteral("automaticHeaders")] = TextRange(8, 1);
    QMEditorContentFixer& fixer = fixerFor(AttributedString(QStringLiteral("0123456789012345678901234")));
    fixer.setSteps(steps);

    EXPECT_EQ(fixer.fixAttributesWith(TextRange(5, 2)), TextRange(0, 23));
    const std::vector<QString> expected { "fixLineStyles", "links", "codeBlockButtons", "embeddedContentButtons",
        "listNumbers", "automaticHeaders", "insertMissingCharacters" };
    // The order is compared exactly. Character insertion comes last, after every step that only
    // answers a range, as it is the deferred phase.
    EXPECT_EQ(steps->calls, expected);

    // With character repairs prevented the deferred phase never runs.
    fixer.setPreventInsertingOrRemovingCharacters(true);
    // The same recorder serves both passes, so the first pass has to be cleared before anything
    // can be said about the second.
    steps->calls.clear();
    fixer.fixAttributesWith(TextRange(5, 2));
    EXPECT_EQ(std::count(steps->calls.begin(), steps->calls.end(), QStringLiteral("insertMissingCharacters")), 0);

    // Plain text needs no repair; detection reports the line it read.
    QMEditorContentFixer& plain = fixerFor(AttributedString(QStringLiteral("abc\n0123456789\nxyz")));
    // fixerFor has built a new fixer, so the recording steps are not used here. The edit of 6 to 7
    // lies in the digits, and the result grows to that line without its newline: location 4,
    // length 10.
    EXPECT_EQ(plain.fixAttributesWith(TextRange(6, 2)), TextRange(4, 10));
    EXPECT_EQ(storage->string(), QStringLiteral("abc\n0123456789\nxyz"));
}

// An empty text must come out empty: no newline is added, the range is zero long and the recursion
// count is back at zero.
TEST_F(QMEditorContentFixerTest, an_empty_text_is_left_alone)
{
    QMEditorContentFixer& fixer = fixerFor(AttributedString());
    EXPECT_EQ(fixer.fixAttributes(), TextRange(0, 0));
    EXPECT_EQ(storage->length(), 0);
    EXPECT_EQ(fixer.numberOfTimesRecursivelyCalled(), 0);
}

TEST_F(QMEditorContentFixerTest, media_groups_hold_only_photos_and_videos)
{
    // The preview sits between two photos, so the repair has to close the gap in the group and
    // keep the photos in order. The explicit identifier makes it possible to tell the group from
    // the content split off it.
    const auto group = QMTextEmbeddedContent::create(
        { fixerTestPhoto(QStringLiteral("one")), fixerTestPreview(QStringLiteral("page")),
            fixerTestPhoto(QStringLiteral("two")) },
        QStringLiteral("GROUP"));
    const auto after = editortest::makeContent(QStringLiteral("later"));
    fixerFor(TextBuilder().text("Title").placeholder(group, true, true, true).text("middle").placeholder(after).build())
        .fixAttributes();

    const auto found = contents();
    // Two contents went in and three must come out. This is an assertion because the lines after
    // it index the result.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(editortest::embeddedIdentifiers(*found[0]),
        (QStringList { fixerTestPhoto(QStringLiteral("one"))->identifier(),
            fixerTestPhoto(QStringLiteral("two"))->identifier() }));
    // What remains of the group is still the same content to everything that refers to it by
    // identifier; the preview that moved out has to get an identifier of its own.
    EXPECT_EQ(found[0]->identifier(), QStringLiteral("GROUP"));
    // The preview stands alone at content break 1, right after the group.
    EXPECT_EQ(editortest::embeddedIdentifiers(*found[1]),
        QStringList { fixerTestPreview(QStringLiteral("page"))->identifier() });
    EXPECT_NE(found[1]->identifier(), QStringLiteral("GROUP"));
    EXPECT_FALSE(found[1]->style());
    EXPECT_EQ(found[2]->identifier(), after->identifier());
    // The moved preview must stand between the group and the text that followed it, not at the end
    // of the document.
    EXPECT_LT(storage->analyzer().rangeOfEmbeddedContent(found[1]).location,
        storage->string().indexOf(QStringLiteral("middle")));
    EXPECT_EQ(fixer->numberOfTimesRecursivelyCalled(), 0);

    // At the text's start, with two objects to move: both follow the
    // group, in the group's order.
    const auto mixed = QMTextEmbeddedContent::create(
        { fixerTestPreview(QStringLiteral("first")), fixerTestPhoto(QStringLiteral("one")),
            QMEmbeddedURL::embeddedURLForHorizonalRuleLine(), fixerTestPhoto(QStringLiteral("two")) });
    // There is no newline before this group, so the contents moved out have to be placed correctly
    // without one. From preview, photo, rule, photo the result is one group of two photos, then
    // the preview, then the rule.
    fixerFor(TextBuilder().placeholder(mixed, false, true, true).text("tail").build()).fixAttributes();
    const auto split = contents();
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0]->embeddedURLs().size(), 2);
    EXPECT_TRUE(split[0]->containsOnlyGroupableTypes());
    EXPECT_EQ(split[1]->embeddedURL()->urlType(), QMEmbeddedURLTypePreview);
    EXPECT_EQ(split[2]->embeddedURL()->urlType(), QMEmbeddedURLTypeHorizontalRuleLine);
    EXPECT_TRUE(storage->string().endsWith(QStringLiteral("tail")));

    // A group of photos only is left as it is.
    const auto photos = QMTextEmbeddedContent::create(
        { fixerTestPhoto(QStringLiteral("one")), fixerTestPhoto(QStringLiteral("two")) });
    // The counterpart to the cases above: a group with nothing to move must compare equal to the
    // one put in, so it must not be rebuilt with different content.
    fixerFor(TextBuilder().text("a").placeholder(photos, true, true, true).text("b").build()).fixAttributes();
    ASSERT_EQ(contents().size(), 1u);
    EXPECT_TRUE(contents().front()->isEqual(*photos));
}

TEST_F(QMEditorContentFixerTest, embedded_content_is_removed_when_prevented)
{
    const auto a = editortest::makeContent(QStringLiteral("a"));
    const auto b = editortest::makeContent(QStringLiteral("b"));
    QMEditorContentFixer& fixer
        = fixerFor(TextBuilder().text("x").placeholder(a, true, true, true).text("y").placeholder(b).text("z").build());
    // Turning this on already fixes the whole text, as the test of the switches counts. The
    // explicit call on the next line therefore also shows that a further pass does no harm.
    fixer.setPreventInsertingEmbeddedContent(true);
    fixer.fixAttributes();
    EXPECT_TRUE(contents().empty());
    EXPECT_FALSE(storage->string().contains(QChar(0xFFFC)));
    // Only the two ends and the absence of placeholders are checked. How many newlines remain
    // between the letters is left open.
    EXPECT_TRUE(storage->string().startsWith(u'x'));
    EXPECT_TRUE(storage->string().endsWith(u'z'));
}

TEST_F(QMEditorContentFixerTest, switches_revalidate_only_when_they_change)
{
    QMEditorContentFixer& fixer = fixerFor(AttributedString(QStringLiteral("text")));
    struct Case {
        const char* name;
        std::function<void()> change;
        int expectedFixes;
    };
    // The cases share one fixer and depend on their order, each starting from the state the one
    // before it left. Preventing character repairs is the uneven switch: turning it on runs no
    // pass, while turning it off runs one, since repairs held back until then may now be made.
    const std::vector<Case> cases {
        { "trim on", [&] { fixer.setTrimBlankLinesFromEnds(true); }, 1 },
        { "trim on again", [&] { fixer.setTrimBlankLinesFromEnds(true); }, 0 },
        { "trim off", [&] { fixer.setTrimBlankLinesFromEnds(false); }, 1 },
        { "prevent characters on", [&] { fixer.setPreventInsertingOrRemovingCharacters(true); }, 0 },
        { "prevent characters on again", [&] { fixer.setPreventInsertingOrRemovingCharacters(true); }, 0 },
        { "prevent characters off", [&] { fixer.setPreventInsertingOrRemovingCharacters(false); }, 1 },
        { "prevent embedded content on", [&] { fixer.setPreventInsertingEmbeddedContent(true); }, 1 },
        { "prevent embedded content on again", [&] { fixer.setPreventInsertingEmbeddedContent(true); }, 0 },
        { "prevent embedded content off", [&] { fixer.setPreventInsertingEmbeddedContent(false); }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = storage->fixCount;
        c.change();
        EXPECT_EQ(storage->fixCount - before, c.expectedFixes);
    }
    // A switch that only asked for a revalidation and left it pending would show up here.
    EXPECT_FALSE(storage->needsRevalidation());
}

TEST_F(QMEditorContentFixerTest, cascading_repairs_stop_at_depth_five_with_a_log_line)
{
    auto steps = std::make_shared<RecordingFixerSteps>();
    std::vector<qint64> depths;
    // A repair that always finds something to insert; the storage fixes
    // each insertion again, which schedules the next deferred phase.
    steps->onInsertMissingCharacters = [&](QMEditorContentFixer& fixer) {
        // The depth is noted before the insertion, because inserting starts the next pass from
        // inside this call. Noted afterwards, the depths would come out in reverse order.
        depths.push_back(fixer.numberOfTimesRecursivelyCalled());
        fixer.mutator().insertString(QStringLiteral("x"), fixer.textStorage()->length());
    };
    QMEditorContentFixer& fixer = fixerFor(AttributedString(QStringLiteral("a")));
    fixer.setSteps(steps);

    fixer.fixAttributes();
    // Each of the four phases adds one x, giving "axxxx". The insertion at depth 4 would lead to a
    // fifth phase; the fixer logs that depth and stops instead, so 5 appears in the log but not in
    // this list.
    EXPECT_EQ(depths, (std::vector<qint64> { 1, 2, 3, 4 }));
    EXPECT_EQ(storage->string(), QStringLiteral("axxxx"));
    EXPECT_EQ(errorLinesContaining(kFixerRecursionLog), QStringList { kFixerRecursionLog + QStringLiteral("5") });
    EXPECT_EQ(errorsContaining(kFixerRecursionLog), 1);
    // The count has to fall back to zero as the nested calls return. If it stayed up, later edits
    // would reach the limit too early and lose their repairs.
    EXPECT_EQ(fixer.numberOfTimesRecursivelyCalled(), 0);
}

// Nothing here calls the fixer; every repair has to come from replaceCharacters alone. The pasted
// bold text brings newlines at 5 and 9 of the 13 characters, and those two must not be bold.
TEST_F(QMEditorContentFixerTest, the_storage_runs_the_fixer_after_every_edit)
{
    const auto photo = editortest::makeContent(QStringLiteral("p"));
    fixerFor(TextBuilder().text("start").build());
    const TextAttributes bold = fixerTestFlag(QMTextAttributes::bold());
    storage->replaceCharacters(TextRange(5, 0), TextBuilder().text("\none\ntwo", bold).build());
    EXPECT_EQ(storage->string(), QStringLiteral("start\none\ntwo"));
    EXPECT_EQ(marks(QMTextAttributes::bold()),
        QStringLiteral("00000"
                       "0"
                       "111"
                       "0"
                       "111"));

    // A pasted placeholder without its marks is completed by the same edit.
    const qsizetype end = storage->length();
    // The pasted piece is newline, placeholder, newline without protection. Appended at 13, it has
    // to be marked on 13 to 15, and its attachment is looked for at 14, on the placeholder itself.
    storage->replaceCharacters(TextRange(end, 0), TextBuilder().placeholder(photo, true, true, false).build());
    EXPECT_EQ(marks(QMTextAttributes::protectedContent()).mid(end), QStringLiteral("111"));
    EXPECT_TRUE(platform::attributeObject<QMEmbeddedContentTextAttachment>(
        storage->attribute(platform::AttributeName::attachment, end + 1)));
}

TEST_F(QMEditorContentFixerTest, repairs_undo_with_the_edit_that_caused_them)
{
    // Attribute repairs: one undo step with the edit, and redone with it.
    {
        // Uses a rig of its own with an undo manager and leaves the fixture's storage and mutator
        // alone.
        richmutatortest::RichMutatorSetup setup(TextBuilder().text("start").build());
        // The later comparison goes through the same filter, so attributes that the filter drops
        // cannot make the two texts differ.
        const AttributedString before = textWithOnlyQuillmarkAttributes(setup.storage);
        setup.mutator.replaceContentInRange(TextRange(5, 0),
            TextBuilder().text("\none\ntwo", fixerTestFlag(QMTextAttributes::bold())).build(), QStringLiteral("Paste"));
        const auto boldMarks = [&] {
            QString result;
            for (qsizetype i = 0; i < setup.storage.length(); ++i)
                result += setup.storage.attribute(QMTextAttributes::bold(), i).isValid() ? u'1' : u'0';
            return result;
        };
        EXPECT_EQ(boldMarks(),
            QStringLiteral("00000"
                           "0"
                           "111"
                           "0"
                           "111"));
        // The name is read after the repairs have run, so they must not replace the name of the
        // edit with one of their own.
        EXPECT_EQ(setup.editor.undoManager.undoActionName(), QStringLiteral("Paste"));
        setup.editor.undoManager.undo();
        EXPECT_TRUE(textWithOnlyQuillmarkAttributes(setup.storage).isEqualToAttributedString(before));
        EXPECT_FALSE(setup.editor.undoManager.canUndo()) << "the repairs are part of the one undo step";
        setup.editor.undoManager.redo();
        EXPECT_EQ(setup.storage.string(), QStringLiteral("start\none\ntwo"));
        // Redo has to bring back the repaired attributes. Replaying only the pasted text would
        // make the two newlines bold again.
        EXPECT_EQ(boldMarks(),
            QStringLiteral("00000"
                           "0"
                           "111"
                           "0"
                           "111"));
    }
    // Character repairs of the deferred phase undo with it as well.
    {
        const auto group = QMTextEmbeddedContent::create(
            { fixerTestPhoto(QStringLiteral("one")), fixerTestPreview(QStringLiteral("page")) });
        richmutatortest::RichMutatorSetup setup(TextBuilder().text("start").build());
        // The rig leaves character repairs out; this checks them.
        setup.mutator.fixer().setPreventInsertingOrRemovingCharacters(false);
        // Taken after the switch is changed, because turning the prevention off fixes the text
        // once more. Undo has to return to the state that follows from that.
        const AttributedString before = textWithOnlyQuillmarkAttributes(setup.storage);
        setup.mutator.replaceContentInRange(
            TextRange(5, 0), TextBuilder().placeholder(group, true, true, true).build(), QStringLiteral("Paste"));
        // The pasted content holds one photo and one preview. The photo stays in the group and the
        // preview is moved out, which makes two contents from the one pasted.
        EXPECT_EQ(setup.storage.analyzer().countOfEmbeddedContents(), 2);
        const AttributedString split = textWithOnlyQuillmarkAttributes(setup.storage);
        setup.editor.undoManager.undo();
        EXPECT_TRUE(textWithOnlyQuillmarkAttributes(setup.storage).isEqualToAttributedString(before));
        EXPECT_FALSE(setup.editor.undoManager.canUndo()) << "the repairs are part of the one undo step";
        // Redo replays the split with the paste; splitting again would add
        // the moved preview a second time.
        setup.editor.undoManager.redo();
        EXPECT_EQ(setup.storage.analyzer().countOfEmbeddedContents(), 2);
        // Equal strings rule out extra newlines as well as extra placeholders, which the count of
        // contents alone would not show.
        EXPECT_EQ(setup.storage.string(), split.string());
    }
}

// Compares addresses and not values: the fixer must work on the very objects the storage and the
// mutator use, since a second analyzer or a copy of the storage could fall behind after an edit.
TEST_F(QMEditorContentFixerTest, the_mutator_is_the_owner_and_storage_is_read)
{
    QMEditorContentFixer& fixer = fixerFor(AttributedString(QStringLiteral("abc")));
    EXPECT_EQ(&fixer.mutator(), mutator.get());
    EXPECT_EQ(fixer.textStorage(), storage.get());
    EXPECT_EQ(&fixer.analyzer(), &mutator->analyzer());
    EXPECT_EQ(fixer.text().string(), QStringLiteral("abc"));
    // All three switches start off. The test that counts revalidations relies on this, as its
    // first change of each switch must be a real one.
    EXPECT_FALSE(fixer.preventInsertingOrRemovingCharacters());
    EXPECT_FALSE(fixer.trimBlankLinesFromEnds());
    EXPECT_FALSE(fixer.preventInsertingEmbeddedContent());
}

} // namespace
