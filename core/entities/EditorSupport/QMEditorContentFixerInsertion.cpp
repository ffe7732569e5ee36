// The characters the layout needs and edits keep removing: a newline on
// each side of every placeholder, a blank line around code blocks, a space
// on each side of inline code, a last newline after a code block or list
// that ends the text. Inserted in the fixer's deferred phase, with the
// selection moved along where a character goes before it.

#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/foundation/Text/QMStringSearch.h"

#include "platform/text/AttributedString.h"

#include <algorithm>

namespace {

using InsertLoc = QMEditorContentFixerSteps::InsertLoc;
using InsertRange = platform::TextRange;

InsertLoc insertionNewLineAt(qsizetype location, InsertLoc::Order order)
{
    return InsertLoc { location, InsertLoc::Kind::newLine, order, false };
}

// After a caret below it, before a caret at or past it.
InsertLoc::Order insertionOrderAgainstCaret(qsizetype caret, qsizetype location)
{
    return caret < location ? InsertLoc::Order::after : InsertLoc::Order::before;
}

// The platform's white space and newlines.
bool insertionIsWhiteSpaceOrNewline(QChar character)
{
    return character.isSpace();
}

// Print mode: white space and newlines off both ends, on the storage itself.
void insertionTrimWhiteSpaceFromEnds(QMRichTextStorage& storage)
{
    storage.beginEditing();
    while (storage.length() > 0 && insertionIsWhiteSpaceOrNewline(storage.string().front()))
        storage.deleteCharacters(InsertRange(0, 1));
    while (storage.length() > 0 && insertionIsWhiteSpaceOrNewline(storage.string().back()))
        storage.deleteCharacters(InsertRange(storage.length() - 1, 1));
    storage.endEditing();
}

// What the collectors look at: the deferred pass's range and two characters
// on each side, as far as a placeholder or inline code reads around itself
// (the newline before it and the character before that).
InsertRange insertionWindow(const QMEditorContentFixer& fixer)
{
    const qsizetype length = fixer.text().length();
    const InsertRange pass = fixer.deferredPassRange();
    const qsizetype start = std::max<qsizetype>(0, pass.location - 2);
    const qsizetype end = std::min(length, pass.end() + 2);
    return InsertRange(start, std::max<qsizetype>(0, end - start));
}

// A line style that is no style at all, for asking a style about a missing
// neighbour.
const QMTextLineStyle& insertionAbsentLineStyle()
{
    static const QMTextLineStyle style { QString() };
    return style;
}

} // namespace

void QMEditorContentFixerSteps::insertMissingCharacters(QMEditorContentFixer& fixer)
{
    QMRichTextStorage* storage = fixer.textStorage();
    if (!storage || storage->length() == 0)
        return;
    const bool printMode = fixer.trimBlankLinesFromEnds();

    std::vector<InsertLoc> inserts;
    for (const std::vector<InsertLoc>& collected : { inlineCodeSpaceInsertLocs(fixer), blankLineInsertLocs(fixer),
             embeddedContentInsertLocs(fixer), endOfTextInsertLocs(fixer) })
        inserts.insert(inserts.end(), collected.begin(), collected.end());
    if (inserts.empty()) {
        if (printMode)
            insertionTrimWhiteSpaceFromEnds(*storage);
        return;
    }
    // By location; at one location the space goes first.
    std::stable_sort(inserts.begin(), inserts.end(), [](const InsertLoc& a, const InsertLoc& b) {
        if (a.location != b.location)
            return a.location < b.location;
        return a.kind == InsertLoc::Kind::space && b.kind != InsertLoc::Kind::space;
    });

    QMEditorRichContentMutator& mutator = fixer.mutator();
    const InsertRange selection = mutator.selectedRange();
    qsizetype caret = selection.location;
    if (printMode) {
        const qsizetype length = storage->length();
        std::erase_if(inserts, [length](const InsertLoc& insert) {
            return insert.kind == InsertLoc::Kind::newLine && (insert.location == 0 || insert.location == length);
        });
        if (inserts.empty()) {
            insertionTrimWhiteSpaceFromEnds(*storage);
            return;
        }
    }

    mutator.beginEditing();
    for (size_t i = 0; i < inserts.size(); ++i) {
        const InsertLoc& insert = inserts[i];
        // Every earlier insertion moved what follows it by one.
        const qsizetype at = insert.location + static_cast<qsizetype>(i);
        if (!insert.shouldIgnoreSelectionAdjustment
            && (at < caret || (at == caret && insert.order == InsertLoc::Order::before)))
            ++caret;
        const QString character = insert.kind == InsertLoc::Kind::space ? QStringLiteral(" ") : QStringLiteral("\n");
        mutator.replaceContentInRange(InsertRange(at, 0), platform::AttributedString(character), QString());
    }
    if (printMode)
        insertionTrimWhiteSpaceFromEnds(*storage);
    else
        mutator.safelySelectRange(InsertRange(caret, selection.length));
    mutator.endEditing();
}

std::vector<InsertLoc> QMEditorContentFixerSteps::inlineCodeSpaceInsertLocs(QMEditorContentFixer& fixer)
{
    std::vector<InsertLoc> inserts;
    const platform::AttributedString& text = fixer.text();
    const QString& string = text.string();
    const qsizetype length = text.length();
    const qsizetype caret = fixer.mutator().selectedRange().location;
    const auto space = [caret](qsizetype location) {
        return InsertLoc { location, InsertLoc::Kind::space, insertionOrderAgainstCaret(caret, location), true };
    };
    const QString& codeKey = QMTextAttributes::inlineCode();
    text.enumerateAttribute(codeKey, insertionWindow(fixer), platform::EnumerationOptions::Forward,
        [&](const QVariant& value, InsertRange cut, bool&) {
            if (!value.isValid() || !value.toBool())
                return;
            // The whole run: its ends may lie outside the window.
            InsertRange run = cut;
            text.attribute(codeKey, cut.location, &run, InsertRange(0, length));
            const qsizetype end = run.end();
            if (!hasSuffixAfterLocation(string, QStringLiteral(" "), end))
                inserts.push_back(space(end));
            if (run.location > 0 && !hasPrefixBeforeLocation(string, QStringLiteral(" "), run.location)
                && !hasPrefixBeforeLocation(string, QStringLiteral("\n"), run.location))
                inserts.push_back(space(run.location));
        });
    return inserts;
}

std::vector<InsertLoc> QMEditorContentFixerSteps::blankLineInsertLocs(QMEditorContentFixer& fixer)
{
    std::vector<InsertLoc> inserts;
    const qsizetype length = fixer.text().length();
    const QMEditorContentAnalyzer& analyzer = fixer.analyzer();
    QMEditorRichContentMutator& mutator = fixer.mutator();
    const qsizetype caret = mutator.selectedRange().location;
    using LineStyleRef = QMEditorRichContentMutator::LineStyleRef;
    // A blank line goes between a line and the one above it, so an edit
    // concerns its own lines and the line below them.
    const InsertRange edited = fixer.deferredPassRange();
    if (length == 0)
        return inserts;
    const InsertRange firstLine
        = analyzer.rangeOfLineTextForRange(InsertRange(std::min(edited.location, length - 1), 0));
    const qsizetype start = firstLine.isNotFound() ? 0 : std::min(firstLine.location, edited.location);
    const qsizetype editEnd = edited.end();
    bool pastEdit = false;

    mutator.enumerateLineStyles(InsertRange(start, length - start),
        [&](const LineStyleRef& current, const LineStyleRef& previous, const LineStyleRef&, InsertRange line) {
            const qsizetype a = line.location;
            if (a > edited.location && a >= editEnd) {
                if (pastEdit)
                    return LineStyleResult::stop;
                pastEdit = true;
            }
            const bool previousNeedsRoom = previous && previous->requiresSurroundingBlankLines();
            const bool afterBlock = previousNeedsRoom && !current;
            // A header after a block does not count as needing room itself.
            const bool headerAfterBlock = current && current->isHeader() && previousNeedsRoom;
            const bool blockEdge
                = current && !current->isHeader() && (previousNeedsRoom || current->requiresSurroundingBlankLines());
            if (!(afterBlock || headerAfterBlock || blockEdge))
                return LineStyleResult::proceed;
            if (previous && previous->lineHeightStyle() == QMTextLineHeightStyleSmall)
                return LineStyleResult::proceed;
            // Only a code block at the very start of the text gets a blank line
            // before it there.
            if (a > 0 ? analyzer.contentBreakIsAtLocation(a - 1) : !(current && current->isCodeBlock()))
                return LineStyleResult::proceed;
            if (!current || current->isHeader() || !current->requiresSurroundingBlankLines()) {
                if (analyzer.contentBreakIsAtLocation(a)
                    || (a + 1 < length && analyzer.contentBreakIsAtLocation(a + 1)))
                    return LineStyleResult::proceed;
            }
            if (!current) {
                const bool endsText = line.end() >= length;
                if (!(line.length >= 2 || (line.length >= 1 && endsText)))
                    return LineStyleResult::proceed;
            } else if (!current->needBlankLineBetweenMeAndLineStyle(
                           previous ? *previous : insertionAbsentLineStyle())) {
                return LineStyleResult::proceed;
            }
            inserts.push_back(insertionNewLineAt(a, insertionOrderAgainstCaret(caret, a)));
            return LineStyleResult::proceed;
        });
    return inserts;
}

std::vector<InsertLoc> QMEditorContentFixerSteps::embeddedContentInsertLocs(QMEditorContentFixer& fixer)
{
    std::vector<InsertLoc> inserts;
    QMRichTextStorage* storage = fixer.textStorage();
    if (!storage)
        return inserts;
    const QMEditorContentAnalyzer& analyzer = fixer.analyzer();
    const bool printMode = fixer.trimBlankLinesFromEnds();

    std::vector<InsertRange> contents;
    analyzer.enumerateEmbeddedContentInRange(insertionWindow(fixer),
        [&](const std::shared_ptr<const QMTextEmbeddedContent>&, InsertRange run, bool&) { contents.push_back(run); });
    for (const InsertRange& content : contents) {
        const qsizetype a = content.location;
        const auto before = analyzer.lineStyleAtLocation(a - 1);
        if (before && before->requiresSurroundingBlankLines())
            inserts.push_back(insertionNewLineAt(a, InsertLoc::Order::after));
        // A placeholder never belongs to a code block.
        if (const auto style = analyzer.lineStyleAtLocation(a); style && style->isCodeBlock())
            storage->removeAttribute(QMTextAttributes::lineStyle(), content);
        if (printMode)
            continue;
        // Its leading newline, and a second one between two placeholders
        // that share a single newline.
        if (!(analyzer.characterExists(u'\n', a - 1) && !analyzer.embeddedContentAtLocation(a - 2)))
            inserts.push_back(insertionNewLineAt(a, InsertLoc::Order::after));
        if (content.end() < storage->length() && !analyzer.characterExists(u'\n', content.end()))
            inserts.push_back(insertionNewLineAt(content.end(), InsertLoc::Order::before));
    }
    return inserts;
}

std::vector<InsertLoc> QMEditorContentFixerSteps::endOfTextInsertLocs(QMEditorContentFixer& fixer)
{
    const qsizetype length = fixer.text().length();
    if (length == 0)
        return {};
    const QMEditorContentAnalyzer& analyzer = fixer.analyzer();
    const auto last = analyzer.lineStyleAtLocation(length - 1);
    const auto beforeLast = length >= 2 ? analyzer.lineStyleAtLocation(length - 2) : nullptr;
    if ((last && (last->isCodeBlock() || last->isListItem())) || (beforeLast && beforeLast->isCodeBlock()))
        return { insertionNewLineAt(length, InsertLoc::Order::after) };
    return {};
}
