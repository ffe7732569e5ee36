// Numbered lists counting on from their first item and aligned on their
// widest number, the heights of blank lines below button lines, and plain
// weight in headers: the content fixer's pass over every line.

#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/foundation/Support/Threadsafe.h"

#include "platform/text/LayoutManager.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

using ListLineStyleRef = QMEditorRichContentMutator::LineStyleRef;
using ListMutableLineStyleRef = QMEditorRichContentMutator::MutableLineStyleRef;

Threadsafe<QHash<QFont, double>>& listDigitWidths()
{
    static Threadsafe<QHash<QFont, double>> widths { {} };
    return widths;
}

// Decimal digits of `number`: 1 for 0 to 9.
qsizetype listDecimalDigits(qint64 number)
{
    return QString::number(number).size();
}

// Where the pass over an edit of `edit` starts: the first line of the list
// block just above the edit, whose numbers and alignment the edit can
// change, else the edit's own first line.
qsizetype listPassStart(
    const QMEditorContentAnalyzer& analyzer, QMEditorContentFixerSteps::Range edit, qsizetype length)
{
    if (length == 0)
        return 0;
    const qsizetype position = std::min(edit.location, length - 1);
    qsizetype start = position;
    bool editLine = true;
    analyzer.enumerateFullLineTextInRange(QMEditorContentFixerSteps::Range(0, position + 1), true,
        [&](QMEditorContentFixerSteps::Range line, const std::shared_ptr<const QMTextLineStyle>& style) {
            if (editLine) {
                editLine = false;
                start = line.location;
                return true;
            }
            if (!style || !style->isListItem())
                return false;
            start = line.location;
            return true;
        });
    return start;
}

} // namespace

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixListNumbersAndLineHeights(
    QMEditorContentFixer& fixer, Range range)
{
    QMEditorRichContentMutator& mutator = fixer.mutator();
    mutator.beginEditing();
    Range changed = range;
    std::vector<qsizetype> numbered;
    const qsizetype length = fixer.text().length();
    const QMEditorContentAnalyzer& analyzer = fixer.analyzer();
    // An edit renumbers, realigns or resizes only the lines of its list
    // block and the line below it (whose height follows the one above), so
    // a keystroke does not walk the whole text.
    const qsizetype start = listPassStart(analyzer, range, length);
    const qsizetype editEnd = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), 0, length);
    bool passedBlock = false;

    mutator.mutateLineStyles(Range(start, length - start),
        [&](const ListMutableLineStyleRef& style, const ListLineStyleRef& previous, const ListLineStyleRef&,
            Range line) {
            if (line.location >= editEnd && line.location > range.location) {
                if (passedBlock)
                    return MutateLineStyleResult::stop;
                passedBlock = !style->isListItem();
            }
            if (style->isListItem() && style->listStyle() == QMTextLineListStyleNumbered)
                numbered.push_back(line.location);
            bool lineChanged = false;
            const bool belowButton = previous && previous->buttonStyle();
            if (belowButton && analyzer.lineBlankAtLocation(line.location)) {
                // The blank line under a button line makes room for the button.
                const QMTextLineHeightStyle height
                    = previous->isCodeBlock() ? QMTextLineHeightStyleExtraTall : QMTextLineHeightStyleTall;
                if (style->lineHeightStyle() == height)
                    return MutateLineStyleResult::unchanged;
                style->setLineHeightStyle(height);
                changed = changed.united(line);
                return MutateLineStyleResult::changed;
            }
            if (!belowButton
                && (style->lineHeightStyle() == QMTextLineHeightStyleTall
                    || style->lineHeightStyle() == QMTextLineHeightStyleExtraTall)) {
                style->setLineHeightStyle(QMTextLineHeightStyleNormal);
                lineChanged = true;
            }
            if (style->lineHeightStyle() == QMTextLineHeightStyleSmall) {
                style->setLineHeightStyle(QMTextLineHeightStyleNormal);
                lineChanged = true;
            }
            if (style->isHeader())
                mutator.removeAttribute(QMTextAttributes::bold(), line, QString());
            if (!lineChanged)
                return MutateLineStyleResult::unchanged;
            changed = changed.united(line);
            return MutateLineStyleResult::changed;
        });

    changed = alignNumberedLists(fixer, numbered, changed);
    mutator.endEditing();
    return changed;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::alignNumberedLists(
    QMEditorContentFixer& fixer, const std::vector<qsizetype>& numberedLines, Range changed)
{
    if (numberedLines.empty())
        return changed;
    const QMRichTextStorage* storage = fixer.textStorage();
    const QFont font = storage && storage->defaultFont() ? *storage->defaultFont() : systemFontOfSize(15);
    const double digitWidth = widestDigitWidth(font);
    QMEditorRichContentMutator& mutator = fixer.mutator();
    QSet<qsizetype> done;

    for (const qsizetype start : numberedLines) {
        if (done.contains(start))
            continue;
        qint64 widest = 0;
        // The first item keeps its number; every later sibling counts on
        // from the one before it.
        mutator.mutateSiblingListItems(start,
            [&](const ListMutableLineStyleRef& style, const ListLineStyleRef& sibling, const ListLineStyleRef&,
                Range line) {
                if (done.contains(line.location))
                    return MutateLineStyleResult::stop;
                done.insert(line.location);
                MutateLineStyleResult result = MutateLineStyleResult::unchanged;
                if (style->listStyle() != QMTextLineListStyleNumbered) {
                    result = MutateLineStyleResult::stop;
                } else if (sibling && sibling->listStyle() == QMTextLineListStyleNumbered
                    && style->listNumber() != sibling->listNumber() + 1) {
                    style->setListNumber(sibling->listNumber() + 1);
                    changed = changed.united(line);
                    result = MutateLineStyleResult::changed;
                }
                widest = std::max(widest, style->listNumber());
                return result;
            });
        const double offset = static_cast<double>(listDecimalDigits(widest) - 1) * digitWidth;
        mutator.alignSiblingListItems(start, offset, changed);
    }
    return changed;
}

double QMEditorContentFixerSteps::widestDigitWidth(const QFont& font)
{
    Threadsafe<QHash<QFont, double>>& widths = listDigitWidths();
    const std::optional<double> known = widths.access([&](QHash<QFont, double>& table) -> std::optional<double> {
        const auto found = table.constFind(font);
        if (found == table.constEnd())
            return std::nullopt;
        return *found;
    });
    if (known)
        return *known;
    // Without a font system nothing is laid out, so there is nothing to
    // align against (and nothing to measure with).
    if (!haveFontSystem())
        return 0;
    // Measured outside the lock.
    const QFontMetricsF metrics(platform::LayoutManager::layoutFont(font));
    double widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QString(QChar(digit))));
    widths.access([&](QHash<QFont, double>& table) { table.insert(font, widest); });
    return widest;
}
