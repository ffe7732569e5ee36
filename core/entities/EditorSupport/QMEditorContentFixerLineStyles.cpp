// Line styles per line and automatic headers: the content fixer's repairs
// of the line-style attribute around an edit.

#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"

#include "core/entities/Editor/Editing/QMEditorConfiguration.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"

#include "platform/text/AttributedString.h"

#include <QSet>

#include <utility>
#include <vector>

using platform::TextRange;

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixLineStyles(QMEditorContentFixer& fixer, Range range)
{
    const qsizetype length = fixer.text().length();
    if (length == 0)
        return range;
    const Range widened = widenedByOneCharacter(range, length);
    QMEditorRichContentMutator& mutator = fixer.mutator();
    mutator.beginEditing();
    const Range changed = fixLineStyleRuns(fixer, widened);
    mutator.endEditing();
    return changed.united(range);
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixLineStyleRuns(QMEditorContentFixer& fixer, Range range)
{
    const platform::AttributedString& text = fixer.text();
    const QString& key = QMTextAttributes::lineStyle();
    Range changed = range;
    QSet<QString> seen;

    // Decided line by line on the text as it is, written afterwards: the
    // writes change attributes only, so the line ranges stay valid.
    struct Write {
        Range line;
        std::shared_ptr<const QMTextLineStyle> style; // null: remove the style
    };
    std::vector<Write> writes;
    fixer.analyzer().enumerateFullLineTextInRange(
        range, [&](Range line, const std::shared_ptr<const QMTextLineStyle>&) {
            if (line.location >= text.length())
                return false;
            // How far the value at the line's start runs within the line (a line
            // starting before the range is judged whole, like the others).
            Range run;
            const QVariant value = text.attribute(key, line.location, &run, line);
            if (const auto style = lineStyleIn(value)) {
                if (seen.contains(style->identifier())) {
                    // A line split from another keeps a copy of its style: the
                    // new line gets an identity of its own, unchecked, no header.
                    const auto copy = style->mutableCopy();
                    copy->uniquifyIdentifier();
                    copy->setIsChecked(false);
                    copy->setHeaderLevel(0);
                    writes.push_back({ line, copy->copy() });
                    seen.insert(copy->identifier());
                } else {
                    if (run != line)
                        writes.push_back({ line, style });
                    seen.insert(style->identifier());
                }
                return true;
            }
            // No style at the line's start: none for the line, should a later
            // character of it carry one.
            if (run != line && run.end() < line.end())
                writes.push_back({ line, nullptr });
            return true;
        });

    QMEditorRichContentMutator& mutator = fixer.mutator();
    for (const Write& write : writes) {
        if (write.style)
            mutator.addAttribute(key, platform::attributeValue(write.style), write.line, QString());
        else
            mutator.removeAttribute(key, write.line, QString());
        changed = changed.united(write.line);
    }
    return changed;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixAutomaticHeaders(
    QMEditorContentFixer& fixer, Range range)
{
    QMRichTextStorage* storage = fixer.textStorage();
    if (!storage)
        return range;
    const Range widened = widenedByOneCharacter(range, storage->length());
    bool anyChanged = false;
    fixer.mutator().mutateLineStyles(widened,
        [&](const QMEditorRichContentMutator::MutableLineStyleRef& style,
            const QMEditorRichContentMutator::LineStyleRef&, const QMEditorRichContentMutator::LineStyleRef&,
            Range line) {
            if (style->headerLevel() != QMTextHeaderStyleAutomatic)
                return MutateLineStyleResult::unchanged;
            if (line.location != 0) {
                // Moved off the first line: a plain header, or none on an empty line.
                QString lineText = storage->string().mid(line.location, line.length);
                while (lineText.startsWith(u'\n'))
                    lineText.remove(0, 1);
                while (lineText.endsWith(u'\n'))
                    lineText.chop(1);
                style->setHeaderLevel(lineText.isEmpty() ? 0 : 1);
            } else {
                const QMTextStylist* stylist = storage->stylist();
                const QMEditorConfiguration::AutomaticHeaderValidator* validator
                    = stylist ? &stylist->editorConfig().automaticHeaderValidator() : nullptr;
                if (validator && *validator && (*validator)(*storage, line))
                    return MutateLineStyleResult::unchanged;
                style->setHeaderLevel(0);
            }
            anyChanged = true;
            return MutateLineStyleResult::changed;
        });
    return anyChanged ? widened : range;
}
