// The content fixer: repairing rich text after every edit so lines, placeholders, attachments and
// atomic units have their expected shapes.
#include "core/entities/EditorSupport/QMEditorContentFixer.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/foundation/Text/QMStringSearch.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using FixerRange = platform::TextRange;

// The inline keys that newlines and placeholders never carry, in the order
// they are removed.
const QStringList& fixerInlineKeys()
{
    // This list fixes the order in which removeCharacterStyling() takes the keys off. A new inline
    // key added here reaches fixerInlineKeySet() by itself, since the set is built from this list.
    static const QStringList keys { QMTextAttributes::bold(), QMTextAttributes::italic(),
        QMTextAttributes::highlighted(), QMTextAttributes::strikethrough(), QMTextAttributes::inlineCode(),
        QMTextAttributes::autoLinkURL(), QMTextAttributes::linkURL() };
    return keys;
}

// The same keys as a set, for the quick test of whether a character carries any of them. The list
// is walked only after that test succeeds.
const QSet<QString>& fixerInlineKeySet()
{
    static const QSet<QString> keys(fixerInlineKeys().cbegin(), fixerInlineKeys().cend());
    return keys;
}

// What code blocks keep: their line style, the placeholder marks and the
// provisional mark of marked text.
const QStringList& fixerCodeBlockKeptKeys()
{
    static const QStringList keys { QMTextAttributes::lineStyle(), QMTextAttributes::embeddedContent(),
        QMTextAttributes::protectedContent(), QMTextAttributes::atomicUnit(), QMTextAttributes::provisional() };
    return keys;
}

// Cuts a range to the text: (3, 40) in a text of 10 characters becomes (3, 7). A not-found range
// becomes the empty range at the end, so callers get a usable location without a check of their
// own.
FixerRange fixerClampedToText(FixerRange range, qsizetype length)
{
    if (range.isNotFound())
        return FixerRange(length, 0);
    return range.intersection(FixerRange(0, length));
}

// Whether `key` runs exactly over `range`, starting at its location.
bool fixerRunCoversExactly(const platform::AttributedString& text, const QString& key, FixerRange range)
{
    // The lookup is limited to `range`, so the result is true when one single value spans it from
    // end to end. A gap, or a second value part way through, makes `longest` shorter and the
    // answer false.
    FixerRange longest;
    const QVariant value = text.attribute(key, range.location, &longest, range);
    return value.isValid() && longest == range;
}

const platform::AttributedString& fixerEmptyText()
{
    // A static object, because text() hands out a reference that has to outlive the call.
    static const platform::AttributedString empty;
    return empty;
}

// Main thread only, like the drawing it asks about.
QMEditorContentFixer::DrawingQuery& fixerPDFDrawingQuery()
{
    static QMEditorContentFixer::DrawingQuery query = nullptr;
    return query;
}

} // namespace

// Takes the analyzer and the storage from the mutator once and keeps plain pointers to them.
// `m_self` wraps this object's address, so the fixer must stay where it was built; the deleted
// copy operations keep to that.
QMEditorContentFixer::QMEditorContentFixer(QMEditorRichContentMutator& mutator)
    : m_analyzer(&mutator.analyzer())
    , m_mutator(&mutator)
    , m_textStorage(&mutator.richTextStorage())
    , m_steps(std::make_shared<QMEditorContentFixerSteps>())
    , m_self(std::make_shared<QMEditorContentFixer*>(this))
{
}

// Destroying `m_self` makes the weak pointers held by waiting deferred blocks expire, so a block
// that runs later does nothing.
QMEditorContentFixer::~QMEditorContentFixer() = default;

// ---- Collaborators ----

QMEditorRichContentMutator& QMEditorContentFixer::mutator() const
{
    // The constructor already sets the pointer, so this is a fallback. What it finds is kept,
    // which is why `m_mutator` is mutable; a storage mutator of another type casts to null and
    // ends in the qFatal() below.
    if (!m_mutator && m_textStorage)
        m_mutator = dynamic_cast<QMEditorRichContentMutator*>(m_textStorage->mutator());
    if (!m_mutator)
        qFatal("QMEditorContentFixer did not have a mutator/textStorage, we MUST have one to work correctly.");
    return *m_mutator;
}

const platform::AttributedString& QMEditorContentFixer::text() const
{
    if (m_textStorage)
        return *m_textStorage;
    return fixerEmptyText();
}

void QMEditorContentFixer::setPDFDrawingQuery(DrawingQuery query)
{
    fixerPDFDrawingQuery() = query;
}

bool QMEditorContentFixer::isDrawingPDFPage()
{
    const DrawingQuery query = fixerPDFDrawingQuery();
    return query && query();
}

void QMEditorContentFixer::setSteps(std::shared_ptr<QMEditorContentFixerSteps> steps)
{
    // `m_steps` is never left null, so the forwarding methods in the header can use it without a
    // check.
    m_steps = steps ? std::move(steps) : std::make_shared<QMEditorContentFixerSteps>();
}

// ---- Switches ----

void QMEditorContentFixer::setPreventInsertingOrRemovingCharacters(bool prevent)
{
    if (prevent == m_preventInsertingOrRemovingCharacters)
        return;
    // The switch is stored before the revalidation, so that repairs started by it already see the
    // new value. The setters below keep the same order.
    m_preventInsertingOrRemovingCharacters = prevent;
    // Characters the text missed meanwhile are repaired now.
    if (!prevent)
        revalidateStorage();
}

void QMEditorContentFixer::setTrimBlankLinesFromEnds(bool trim)
{
    if (trim == m_trimBlankLinesFromEnds)
        return;
    m_trimBlankLinesFromEnds = trim;
    revalidateStorage();
}

void QMEditorContentFixer::setPreventInsertingEmbeddedContent(bool prevent)
{
    if (prevent == m_preventInsertingEmbeddedContent)
        return;
    m_preventInsertingEmbeddedContent = prevent;
    revalidateStorage();
}

void QMEditorContentFixer::revalidateStorage()
{
    if (!m_textStorage)
        return;
    // The mark has to come first: revalidateIfNeeded() acts on it.
    m_textStorage->setNeedsRevalidation();
    m_textStorage->revalidateIfNeeded();
}

// ---- The order of repairs ----

QMEditorContentFixer::Range QMEditorContentFixer::fixAttributes()
{
    if (!m_textStorage)
        return Range(0, 0);
    return fixAttributesWith(Range(0, m_textStorage->length()));
}

// Runs the repairs in a fixed order inside one editing bracket. Each step returns what it touched
// and `result` grows by union, so it never becomes smaller than `range`. There must be no early
// return between beginEditing() and endEditing(), or the bracket stays open.
QMEditorContentFixer::Range QMEditorContentFixer::fixAttributesWith(Range range)
{
    QMEditorRichContentMutator& contentMutator = mutator();
    contentMutator.beginEditing();

    Range result = range.united(fixLineStyles(range));
    result = result.united(removeCharacterStyling(QStringLiteral("\n"), range));
    result = result.united(removeCharacterStyling(QString(platform::AttachmentCharacter), range));
    result = result.united(detectLinksAndHashtags(range));
    const Range buttons = addButtonsBelowCodeBlocksAndRemoveUnusedButtons(range);
    result = result.united(buttons.united(addButtonsBelowEmbeddedContent(range)));
    // Lines the steps above restyled can renumber or resize their neighbours.
    result = result.united(fixListNumbersAndLineHeights(result));
    result = result.united(fixAutomaticHeaders(range));

    // Code blocks hold plain text only.
    std::vector<Range> codeLines;
    // The code lines are gathered first and stripped afterwards, because removing attributes
    // during the walk would change the text being enumerated.
    analyzer().enumerateFullLineTextInRange(fixerClampedToText(range, text().length()),
        [&](Range line, const std::shared_ptr<const QMTextLineStyle>& style) {
            if (style && style->isCodeBlock())
                codeLines.push_back(line);
            return true;
        });
    // This comes before fixInlineCodeExpansion(), which would otherwise mark spaces around inline
    // code that is about to lose its attribute. The placeholder marks are kept, so
    // fixEmbeddedContentAttributes() finds them intact.
    for (const Range& line : codeLines)
        removeAttributesExcept(fixerCodeBlockKeptKeys(), line);

    // Gets the grown `result` and not `range`, so placeholders in lines that earlier steps reached
    // are looked at too.
    fixEmbeddedContentAttributes(result);
    fixInlineCodeExpansion(range);

    // An undo or redo replays the character repairs recorded with the edit;
    // repairing again would insert or move content a second time.
    const QMUndoManager* undoManager = contentMutator.undoManager();
    // Both directions count as replaying. Attribute repairs have already run by now; just the
    // character repairs are held back.
    const bool replaying = undoManager && (undoManager->isUndoing() || undoManager->isRedoing());
    if (!m_preventInsertingOrRemovingCharacters && !replaying) {
        // The block may run after this call has returned, when the fixer could be gone. It
        // therefore holds the token weakly and locks it before use, instead of capturing `this`.
        const std::weak_ptr<QMEditorContentFixer*> weakSelf = m_self;
        // Recorded so that runDeferredPhase() can compare it with the length it finds and tell
        // whether `result` still points at the same characters.
        const qsizetype lengthNow = text().length();
        contentMutator.executeNowOrAddProcessingDoneBlock([weakSelf, result, lengthNow](QMTextStorage&) {
            if (const std::shared_ptr<QMEditorContentFixer*> self = weakSelf.lock())
                (*self)->runDeferredPhase(result, lengthNow);
        });
    } else {
        // Remembers the omission, so that the next deferred phase that runs searches the whole
        // text and finds what this edit left undone.
        m_deferredPhaseSkipped = true;
    }

    contentMutator.endEditing();
    return result;
}

// ---- Attribute repairs ----

QMEditorContentFixer::Range QMEditorContentFixer::removeCharacterStyling(const QString& string, Range range)
{
    const platform::AttributedString& current = text();
    const QString& characters = current.string();
    // The given range may reach past the text or be not found; everything below works on the
    // clamped one, while the caller gets its own range back unchanged.
    const Range edited = fixerClampedToText(range, characters.size());
    std::vector<std::pair<QString, Range>> removals;
    // Only an edit styles a character, so only the edited ones are looked
    // at: the walk runs over the edited part, with room for an occurrence
    // that starts in it to end after it.
    const qsizetype reach = edited.length > 0 ? edited.length + std::max<qsizetype>(string.size() - 1, 0) : 0;
    const QString looked = characters.mid(edited.location, reach);
    enumerateOccurrencesOfString(looked, string, [&](QMRange found, bool&) {
        // Positions found are relative to the cut-out piece. With the edit at 5, an occurrence
        // found at 2 stands at 7 in the text.
        const Range occurrence(edited.location + found.location, found.length);
        const platform::TextAttributes& attributes = current.attributesAt(occurrence.location);
        bool styled = false;
        for (auto it = attributes.cbegin(); it != attributes.cend() && !styled; ++it)
            styled = fixerInlineKeySet().contains(it.key());
        if (!styled)
            return;
        for (const QString& key : fixerInlineKeys()) {
            const auto value = attributes.constFind(key);
            if (value != attributes.cend() && value->isValid())
                removals.emplace_back(key, occurrence);
        }
    });
    // Removal waits until the walk is over, because the walk reads `current` and its attribute
    // sets by reference and the mutator changes that same text.
    for (const auto& [key, occurrence] : removals)
        mutator().removeAttribute(key, occurrence, QString());
    return range;
}

void QMEditorContentFixer::removeAttributesExcept(const QStringList& keptKeys, Range range)
{
    const platform::AttributedString& current = text();
    range = fixerClampedToText(range, current.length());
    if (range.isEmpty())
        return;
    // Collected first, for the same reason as in removeCharacterStyling(). A key that spans
    // several attribute runs is listed once per run and so removed piece by piece.
    std::vector<std::pair<QString, Range>> removals;
    current.enumerateAttributes(range, platform::EnumerationOptions::Forward,
        [&](const platform::TextAttributes& attributes, Range run, bool&) {
            for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
                // Two conditions must hold: the key belongs to the program and is not on the kept
                // list. Fonts and other platform attributes fail the first one.
                if (QMTextAttributes::isAttribute(it.key()) && !keptKeys.contains(it.key()))
                    removals.emplace_back(it.key(), run);
            }
        });
    for (const auto& [key, run] : removals)
        mutator().removeAttribute(key, run, QString());
}

// Works on the runs of the embedded content key around the edit. A run with a value is a
// placeholder and gets its attachment and marks; a run without one is plain text and loses marks
// it should not carry. Repeating the call on repaired text changes nothing, since each change is
// preceded by a test.
void QMEditorContentFixer::fixEmbeddedContentAttributes(Range range)
{
    const platform::AttributedString& current = text();
    const qsizetype length = current.length();
    if (length == 0)
        return;
    const QString& contentKey = QMTextAttributes::embeddedContent();
    const QString& protectedKey = QMTextAttributes::protectedContent();
    const QString& atomicKey = QMTextAttributes::atomicUnit();
    const QString& attachmentKey = platform::AttributeName::attachment;

    // The edit, its neighbouring newlines and the whole runs at both ends:
    // placeholders elsewhere were fixed when their own text was.
    const Range edited = fixerClampedToText(range, length);
    // Two characters back and one beyond the end, both held inside the text. In "ab\nX\ncd", with
    // X the placeholder at 3 and an edit of (3, 1), `first` is 1 and `last` is 5.
    const qsizetype first = std::max<qsizetype>(0, edited.location - 2);
    const qsizetype last = std::min<qsizetype>(length - 1, edited.end() + 1);
    Range startRun;
    Range endRun;
    // The two lookups find the full runs at both ends. Without them a placeholder run cut by the
    // window would look shorter than it is, and its unit would be computed from the wrong edges.
    // In the example above the window grows to (0, 7).
    current.attribute(contentKey, first, &startRun, Range(0, length));
    current.attribute(contentKey, last, &endRun, Range(0, length));
    const qsizetype windowStart = std::min(first, startRun.location);
    const qsizetype windowEnd = std::max(last + 1, endRun.end());
    // A copy of the runs, because the loop below changes attributes through the mutator.
    std::vector<std::pair<QVariant, Range>> runs;
    current.enumerateAttribute(contentKey, Range(windowStart, windowEnd - windowStart),
        platform::EnumerationOptions::Forward,
        [&](const QVariant& value, Range run, bool&) { runs.emplace_back(value, run); });

    QMEditorRichContentMutator& contentMutator = mutator();
    for (const auto& [value, run] : runs) {
        if (!value.isValid()) {
            // Plain text keeps neither mark, except the newlines next to a
            // placeholder (the run's inner edges).
            Range plain = run;
            // Leaves out the character right after the previous placeholder. In the example the
            // run (4, 3) becomes (5, 2), so the newline at 4 keeps its marks. A run at the start
            // of the text has no placeholder before it and is not shortened here.
            if (plain.location >= 1 && plain.length > 0)
                plain = Range(plain.location + 1, plain.length - 1);
            // The same at the other edge: the run (0, 3) becomes (0, 2), sparing the newline at 2.
            // A run that reaches the end of the text has no placeholder after it.
            if (plain.length > 0 && plain.end() < length)
                plain.length -= 1;
            // Cuts the plain part back to the edit's surroundings, since the window may have grown
            // over long runs. Here (0, 2) becomes (1, 1).
            if (plain.length > 0)
                plain = plain.intersection(Range(first, last + 1 - first));
            if (plain.length <= 0)
                continue;
            if (current.containsAttribute(protectedKey, plain))
                contentMutator.removeAttribute(protectedKey, plain, QString());
            if (current.containsAttribute(atomicKey, plain))
                contentMutator.removeAttribute(atomicKey, plain, QString());
            continue;
        }

        // The placeholder with its own newlines.
        Range unit = run;
        // The newlines join the unit only if they are there. In the example the run (3, 1) grows
        // to (2, 2) and then to (2, 3); a placeholder at the very start or end of the text goes
        // without the one on that side.
        if (run.location >= 1 && analyzer().characterExists(u'\n', run.location - 1))
            unit = Range(unit.location - 1, unit.length + 1);
        if (run.end() < length && analyzer().characterExists(u'\n', run.end()))
            unit.length += 1;

        if (!current.attribute(attachmentKey, run.location).isValid())
            contentMutator.addAttribute(
                attachmentKey, QMEditorContentBuilder::newEmbeddedContentAttachment(), run, QString());

        // A value of another type yields null. Such a run has its attachment by now but gets no
        // marks.
        const auto content = platform::attributeObject<QMTextEmbeddedContent>(value);
        if (!content)
            continue;
        // Protection depends on the content and can be withdrawn, so an old mark is removed when
        // it is no longer needed. The atomic mark below does not depend on this.
        if (!content->needProtection()) {
            if (current.containsAttribute(protectedKey, unit))
                contentMutator.removeAttribute(protectedKey, unit, QString());
        } else if (!fixerRunCoversExactly(current, protectedKey, unit)) {
            // One new object is set over the whole unit, so pieces that carried separate marks
            // become a single run. The test above keeps a mark that already fits from being
            // replaced on every pass.
            contentMutator.addAttribute(
                protectedKey, platform::attributeValue(QMTextProtectedContent::create()), unit, QString());
        }
        if (!fixerRunCoversExactly(current, atomicKey, unit))
            contentMutator.addAttribute(
                atomicKey, platform::attributeValue(QMTextAtomicUnit::create()), unit, QString());
    }
}

QMEditorContentFixer::Range QMEditorContentFixer::fixInlineCodeExpansion(Range range)
{
    const platform::AttributedString& current = text();
    const qsizetype length = current.length();
    if (length == 0)
        return range;
    // One more character on each side brings in code that merely touches the edit, such as a space
    // typed right after it.
    const Range widened = QMEditorContentFixerSteps::widenedByOneCharacter(range, length);

    const QString& codeKey = QMTextAttributes::inlineCode();
    const QString& expansionKey = QMTextAttributes::expansion();
    std::vector<Range> codeRuns;
    std::vector<Range> plainRuns;
    current.enumerateAttribute(codeKey, widened, platform::EnumerationOptions::Forward,
        [&](const QVariant& value, Range run, bool&) { (value.isValid() ? codeRuns : plainRuns).push_back(run); });

    for (const Range& run : codeRuns) {
        Range code;
        // The run from the walk may be cut at the widened edge, so the whole code run is looked
        // up. With code at (2, 3) and a widened range of (1, 3), the walk gives (2, 2); the lookup
        // gives (2, 3), and characters 1 and 5 are marked, not 4 inside the code.
        current.attribute(codeKey, run.location, &code, Range(0, length));
        if (code.location > 0)
            markExpansion(code.location - 1, 1);
        if (code.end() < length)
            markExpansion(code.end(), 1);
    }

    // A mark stays only on a character next to inline code.
    const auto carriesCode = [&](qsizetype index) { return current.attribute(codeKey, index).isValid(); };
    for (const Range& run : plainRuns) {
        bool stale = false;
        current.enumerateAttribute(
            expansionKey, run, platform::EnumerationOptions::Forward, [&](const QVariant& value, Range marked, bool&) {
                if (!value.isValid())
                    return;
                // Checks the character just before and just after the mark. With code at (2, 3), a
                // mark at 5 stays because character 4 carries code; once that code is gone,
                // neither neighbour does and the mark is stale.
                const bool besideCode = (marked.location > 0 && carriesCode(marked.location - 1))
                    || (marked.end() < length && carriesCode(marked.end()));
                if (!besideCode)
                    stale = true;
            });
        if (stale)
            mutator().removeAttribute(expansionKey, run, QString());
    }
    return widened;
}

void QMEditorContentFixer::markExpansion(qsizetype location, qsizetype length)
{
    const platform::AttributedString& current = text();
    // Only a space takes the mark. A letter or newline beside the code is left as it is.
    if (!hasSuffixAfterLocation(current.string(), QStringLiteral(" "), location))
        return;
    Range longest;
    // An existing mark is kept, so repeated passes cause no further edits.
    if (current.attribute(QMTextAttributes::expansion(), location, &longest, Range(0, current.length())).isValid())
        return;
    mutator().addAttribute(QMTextAttributes::expansion(), QVariant(1), Range(location, length), QString());
}

// ---- Deferred phase ----

QMEditorContentFixer::Range QMEditorContentFixer::deferredPassRange() const
{
    const qsizetype length = m_textStorage ? m_textStorage->length() : 0;
    if (!m_deferredPassRange)
        return Range(0, length);
    // Clamped on each call, because the stored range may reach past the text as it is now.
    return fixerClampedToText(*m_deferredPassRange, length);
}

// Runs the character repairs as an edit of their own, which can bring the fixer back here before
// this call ends. The counter goes up on entry and down on exit: depths 1 to 4 repair, and a phase
// entered at depth 5 just logs and leaves the work to a later one.
void QMEditorContentFixer::runDeferredPhase(Range edited, qsizetype lengthWhenScheduled)
{
    ++m_numberOfTimesRecursivelyCalled;
    if (m_numberOfTimesRecursivelyCalled < maximumRecursionDepth) {
        QMEditorRichContentMutator& contentMutator = mutator();
        contentMutator.beginEditing();
        // An edit made between scheduling and now moved what the range
        // points at: look at everything then.
        const std::optional<Range> outer = m_deferredPassRange;
        const bool wholeText = m_deferredPhaseSkipped || text().length() != lengthWhenScheduled;
        // Cleared after it was read and before the repairs start. If a nested phase is skipped
        // during them, the flag it sets survives for the next run.
        m_deferredPhaseSkipped = false;
        m_deferredPassRange = wholeText ? std::nullopt : std::optional(edited);
        insertMissingCharacters();
        m_deferredPassRange = outer;
        // This step and the removal below walk the whole text, so the pass range is already
        // restored.
        splitUngroupableEmbeddedContent();
        if (m_preventInsertingEmbeddedContent)
            removeAllEmbeddedContent();
        // Closed before the counter goes down, so that a phase started by closing the bracket
        // still counts as nested.
        contentMutator.endEditing();
    } else {
        // Two repairs keep undoing each other: stop here.
        m_deferredPhaseSkipped = true;
        QMLogError("%@",
            QStringLiteral("We are recursivlely calling fix up attributes. Recursion count: ")
                + QString::number(m_numberOfTimesRecursivelyCalled));
    }
    --m_numberOfTimesRecursivelyCalled;
}

// For a group A, B, C, D in which B and D cannot be grouped, the group keeps A and C, and B and D
// follow it as contents of their own, in that order. The groups are found first and changed
// afterwards, as the changes move text.
void QMEditorContentFixer::splitUngroupableEmbeddedContent()
{
    struct Split {
        qsizetype location; // of the group's U+FFFC
        QList<QMEmbeddedURLRef> urls;
    };
    std::vector<Split> splits;
    analyzer().enumerateEmbeddedContent(
        [&](const std::shared_ptr<const QMTextEmbeddedContent>& content, Range run, qsizetype, bool&) {
            // A content with a single URL already stands alone, so there is nothing to split,
            // whatever its type.
            if (!content || content->embeddedURLs().size() < 2)
                return;
            QList<QMEmbeddedURLRef> ungroupable;
            for (const QMEmbeddedURLRef& url : content->embeddedURLs()) {
                if (!QMTextEmbeddedContent::groupableTypes().contains(url->urlType()))
                    ungroupable.append(url);
            }
            if (!ungroupable.isEmpty())
                splits.push_back({ run.location, ungroupable });
        });
    // Last group first: the text before a group does not change, so the
    // earlier groups stay where they were found.
    QMEditorRichContentMutator& contentMutator = mutator();
    for (auto split = splits.rbegin(); split != splits.rend(); ++split) {
        contentMutator.removeEmbeddedURLs(split->urls);
        // The content break right after the group (where the group stood
        // when nothing of it is left). The content's own index plus one is
        // that break only when no text stands before the group.
        const platform::AttributedString& current = text();
        // Removing a group at the end can leave the text shorter than the old location, so the
        // position is held to the new length.
        qsizetype position = std::min(split->location, current.length());
        // Tells whether a placeholder still stands at the old place. If so, the position moves
        // behind it; if not, the spot where the group stood is used.
        if (split->location < current.length()
            && current.attribute(QMTextAttributes::embeddedContent(), split->location).isValid())
            position = analyzer().embeddedContentPlaceholderRangeAtEmbeddedContentLocation(split->location).end();
        const qsizetype breakIndex = analyzer().contentBreakIndexForRange(Range(position, 0));
        // Inserted last to first at one break, so they follow the group in
        // their list order.
        for (auto url = split->urls.crbegin(); url != split->urls.crend(); ++url)
            contentMutator.insertEmbeddedContent(QMTextEmbeddedContent::create({ *url }), breakIndex);
    }
}

void QMEditorContentFixer::removeAllEmbeddedContent()
{
    // The shared pointers keep the contents alive while their text is removed, and the list lets
    // the walk finish before the first removal changes the text.
    std::vector<std::shared_ptr<const QMTextEmbeddedContent>> contents;
    analyzer().enumerateEmbeddedContent(
        [&](const std::shared_ptr<const QMTextEmbeddedContent>& content, Range, qsizetype, bool&) {
            if (content)
                contents.push_back(content);
        });
    QMEditorRichContentMutator& contentMutator = mutator();
    for (const auto& content : contents)
        contentMutator.removeEmbeddedContent(content);
}
