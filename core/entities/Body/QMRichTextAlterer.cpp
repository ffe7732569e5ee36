// The clean-up passes of fresh editor text: blank lines after and above headers, and line feeds
// around embedded placeholders.
#include "core/entities/Body/QMRichTextAlterer.h"

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include "platform/text/TextAttributeObject.h"

#include <utility>

using platform::TextRange;
using LineStyleRef = std::shared_ptr<const QMTextLineStyle>;

namespace {

// The storage is edited in place, in up to three passes that depend on what an earlier alteration
// already removed. Each pass walks the text with its positions unchanged, gathers single
// characters to drop in an ordered set, and deletes them only after the walk. The passes share one
// text, so a later pass sees the lines as the earlier ones left them.
bool isHeader(const LineStyleRef& style)
{
    return style && style->isHeader();
}

} // namespace

// `text` must not be null. The analyzer and the mutator are built from m_text because the
// parameter is empty after the move, so m_text has to be initialised before them.
QMRichTextAlterer::QMRichTextAlterer(
    std::shared_ptr<QMRichTextStorage> text, QMRichTextPreviousAlteration previousAlteration)
    : m_text(std::move(text))
    , m_analyzer(static_cast<const platform::AttributedString&>(*m_text))
    , m_mutator(std::make_unique<QMEditorRichContentMutator>(*m_text, nullptr))
    , m_previousAlteration(previousAlteration)
{
}

QMRichTextAlterer::~QMRichTextAlterer() = default;

// Works once per object; later calls return without touching the text. The passes run between one
// beginEditing() and endEditing() pair.
void QMRichTextAlterer::process()
{
    if (m_processed)
        return;
    m_text->beginEditing();
    switch (m_previousAlteration) {
    case QMRichTextPreviousAlteration::nothing:
        removeBlankLinesAfterHeaders();
        removeNewlinesAroundEmbeddedObjects();
        removeBlankLinesAboveHeaders();
        break;
    case QMRichTextPreviousAlteration::removedAllSmallLines:
        removeBlankLinesAboveHeaders();
        break;
    case QMRichTextPreviousAlteration::removedBlankLineAboveHeader:
        break;
    }
    m_text->endEditing();
    m_processed = true;
}

void QMRichTextAlterer::removeBlankLinesAfterHeaders()
{
    std::set<qsizetype> positions;
    m_mutator->enumerateLineStyles(TextRange(0, m_text->length()),
        [&](const LineStyleRef&, const LineStyleRef& previous, const LineStyleRef& next, TextRange line) {
            // Only lines of at most one character directly below a header are candidates.
            if (line.length > 1 || !isHeader(previous))
                return LineStyleResult::proceed;
            if (m_analyzer.lineBlankAtLocation(line.location)) {
                // A blank line between two headers stays.
                if (!isHeader(next))
                    positions.insert(line.location);
                return LineStyleResult::proceed;
            }
            // A placeholder right below the header: drop the separator that
            // ends the header line and let the merged line keep the header style.
            if (line.location > 0 && m_analyzer.atomicUnitAtLocation(line.location)
                && !m_analyzer.atomicUnitAtLocation(line.location - 1)) {
                // The character before the line is removed, not the line itself. The check above
                // makes sure that it is not part of another placeholder.
                positions.insert(line.location - 1);
                // Changing an attribute during the walk leaves the text's length alone, so the
                // positions already gathered stay valid.
                m_text->addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(previous), line);
            }
            return LineStyleResult::proceed;
        });
    deleteCharacters(positions);
}

// Looks at the one character on each side of a placeholder: for a placeholder at 5 with length 3
// these are 4 and 8. Line feeds in protected content stay.
void QMRichTextAlterer::removeNewlinesAroundEmbeddedObjects()
{
    std::set<qsizetype> positions;
    const QString lineFeed = QStringLiteral("\n");
    const auto gatherIfRemovable = [&](qsizetype position) {
        if (m_analyzer.characterExistsForString(lineFeed, position) && !m_analyzer.hasProtectedContentAtIndex(position))
            positions.insert(position);
    };
    m_analyzer.enumerateEmbeddedRanges([&](TextRange placeholder, qsizetype, qsizetype, bool&) {
        // An object at the very start keeps whatever follows it.
        if (placeholder.location < 1)
            return;
        // Two placeholders with a single line feed between them both report it; the set keeps it
        // once, so only one character is deleted.
        gatherIfRemovable(placeholder.location - 1);
        gatherIfRemovable(placeholder.end());
    });
    deleteCharacters(positions);
}

void QMRichTextAlterer::removeBlankLinesAboveHeaders()
{
    std::set<qsizetype> positions;
    m_mutator->enumerateLineStyles(TextRange(0, m_text->length()),
        [&](const LineStyleRef&, const LineStyleRef& previous, const LineStyleRef& next, TextRange line) {
            // A missing previous style counts as no header. A blank line that has a header on both
            // sides stays, as in the pass for lines after headers.
            if (line.length <= 1 && isHeader(next) && !isHeader(previous)
                && m_analyzer.lineBlankAtLocation(line.location))
                positions.insert(line.location);
            return LineStyleResult::proceed;
        });
    deleteCharacters(positions);
}

// Deletes from the highest position down, so the lower ones still fit. With 4 and 8, removing 4
// first would move the character at 8 to 7.
void QMRichTextAlterer::deleteCharacters(const std::set<qsizetype>& positions)
{
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        m_text->replaceCharacters(TextRange(*it, 1), QString());
}
