// What the editor's text storage, stylist and rich mutator ask of the rich
// layout manager that lays their text out: the layout sits above the text
// model, so these members live here.
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include <algorithm>

using platform::TextRange;

void QMTextStorage::setDefaultFont(const QFont& font)
{
    executeNowOrAddProcessingDoneBlock([font](QMTextStorage& storage) {
        storage.m_defaultFont = font;
        // The rich layout manager measured its list markers in the old font.
        if (!storage.layoutManagers().empty()) {
            if (auto* rich = dynamic_cast<QMRichLayoutManager*>(storage.layoutManagers().front()))
                rich->defaultFontChanged();
        }
        storage.notifyWholeTextAttributesChanged();
    });
}

std::function<int(TextRange)> QMTextStylist::lineDirectionFinder() const
{
    auto* storage = dynamic_cast<QMRichTextStorage*>(m_str);
    if (!storage)
        return {};
    for (platform::LayoutManager* layoutManager : storage->layoutManagers()) {
        if (auto* rich = dynamic_cast<QMRichLayoutManager*>(layoutManager))
            return [rich](TextRange line) { return rich->writingDirectionForCharacterRange(line); };
    }
    return {};
}

void QMEditorRichContentMutator::safelySelectLine(const QString& identifier, qsizetype lineLocation)
{
    if (identifier.isNull())
        return;
    // The line is looked up in the text the editor's layout shows.
    const QMTextStorage& storage = QMEditorContentMutator::textStorage();
    if (storage.layoutManagers().empty())
        return;
    const auto* layoutManager = dynamic_cast<const QMRichLayoutManager*>(storage.layoutManagers().front());
    if (!layoutManager)
        return;
    const std::shared_ptr<QMEditorContentAnalyzer> layoutAnalyzer = layoutManager->analyzer();
    const platform::AttributedString* text = layoutAnalyzer ? layoutAnalyzer->attrString() : nullptr;
    if (!text || text->length() == 0)
        return;
    Range found = Range::notFound();
    text->enumerateAttribute(QMTextAttributes::lineStyle(), Range(0, text->length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, Range run, bool& stop) {
            const LineStyleRef style = lineStyleIn(value);
            if (style && style->identifier() == identifier) {
                found = run;
                stop = true;
            }
        });
    if (found.isNotFound())
        return;
    const qsizetype offset = std::clamp<qsizetype>(lineLocation, 0, found.length);
    safelySelectRange(Range(found.location + offset, 0));
}
