/*
 * Applies edits and repairs to a rich text storage. Questions about lines, line styles and the
 * place of embedded content go to the storage's analyzer. New text goes in through the inherited
 * replaceContentInRange, while the protection pass writes attributes straight to the storage.
 * Ranges handed in for a walk or a replacement are first cut to the current text length.
 */
#include "QMCore/Editor/QMEditorRichContentMutator.h"

#include "QMCore/Editor/QMEditorContentBuilder.h"
#include "QMCore/Editor/QMRichTextStorage.h"
#include "QMCore/Editor/QMTextAttributes.h"
#include "QMCore/Editor/QMTextLineStyle.h"
#include "QMCore/Model/QMUniversallyUniqueAttribute.h"
#include "QMCore/RichText/QMTextEmbeddedContent.h"

#include "platform/text/TextAttributeObject.h"

#include <algorithm>
#include <vector>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// Cuts a range to a text of `length` characters. With length 10, (8, 5) becomes (8, 2) and (12, 3)
// becomes the empty range (10, 0).
TextRange clipped(TextRange range, qsizetype length)
{
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    // The lower bound is `start`, not 0, so the length computed below cannot be negative.
    const qsizetype stop = std::clamp<qsizetype>(range.end(), start, length);
    return TextRange(start, stop - start);
}

} // namespace

QMEditorRichContentMutator::QMEditorRichContentMutator(QMRichTextStorage& storage,
                                                       QMEditorContentMutatorDelegate* delegate)
    : QMEditorContentMutator(storage, delegate)
    , m_storage(storage)
{
}

void QMEditorRichContentMutator::enumerateLineStyles(Range range, const LineStyleVisitor& block) const
{
    if (!block || range.isNotFound() || m_storage.length() == 0)
        return;
    const QMEditorContentAnalyzer& analyzer = m_storage.analyzer();
    const qsizetype length = m_storage.length();
    const Range walk = clipped(range, length);

    // Stays null when the walk begins at location 0, which tells the visitor that no line comes
    // before.
    LineStyleRef previous;
    if (walk.location > 0) {
        // One character back lands on the separator of the line before: in "ab\ncd" a walk from 3
        // asks about location 2 and reads the style at 0.
        const Range lineBefore = analyzer.rangeOfLineTextForRange(Range(walk.location - 1, 0));
        if (!lineBefore.isNotFound())
            previous = analyzer.lineStyleAtLocation(lineBefore.location);
    }
    analyzer.enumerateFullLineTextInRange(walk, [&](Range line, const LineStyleRef& style) {
        // The analyzer reports the end of a text that ends in a separator as
        // an empty line; it is no line of the text.
        if (line.length <= 0)
            return true;
        // line.end() is the first character after the separator, so the next line's style is read
        // there. The last line ends at `length`, where there is no character to ask about.
        const LineStyleRef next = line.end() < length ? analyzer.lineStyleAtLocation(line.end()) : nullptr;
        const bool goOn = block(style, previous, next, line);
        // Updated only after the visitor ran, so that it saw the style of the line before and not
        // its own.
        previous = style;
        return goOn;
    });
}

// Separators are added only where the neighbouring characters lack them. With X as the
// placeholder, adding "hi" to "aXb" inserts "\nhi\n" and gives "aX\nhi\nb"; in "X\nb" the existing
// separator is used and only "\nhi" goes in.
void QMEditorRichContentMutator::addTranscription(const QString& transcription, const EmbeddedContentRef& content)
{
    if (!content || transcription.isEmpty())
        return;
    const Range placeholder = m_storage.analyzer().rangeOfEmbeddedContent(content);
    if (placeholder.isNotFound())
        return;
    const QString& string = m_storage.string();
    const qsizetype position = placeholder.end();
    QString inserted = transcription;
    if (position > 0 && string.at(position - 1) != u'\n')
        inserted.prepend(u'\n');
    // At the end of the text nothing follows that would need separating, and the size test keeps
    // at() within the string.
    if (position < string.size() && string.at(position) != u'\n')
        inserted.append(u'\n');
    replaceContentInRange(Range(position, 0), AttributedString(inserted), QString());
}

bool QMEditorRichContentMutator::takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(Range)
{
    return false;
}

void QMEditorRichContentMutator::replaceContentInWithMarkdownString(Range range, const QString& markdown)
{
    const Range target = clipped(range, m_storage.length());
    replaceContentInRange(target, AttributedString(markdown), QString());
    // Counted from the cut range and in UTF-16 units, as QString sizes are: four characters put
    // over (2, 3) leave the caret at 6. It must follow the replacement, since the location refers
    // to the new text.
    safelySelectRange(Range(target.location + markdown.size(), 0));
}

AttributedString QMEditorRichContentMutator::attributedStringFixingLineStyleIn(const AttributedString& text,
                                                                              Range range) const
{
    const qsizetype location = range.location;
    // A location equal to the length is turned away too, because no character there carries a
    // style. An empty `text` has no index 0 for the lookup below.
    if (range.isNotFound() || location < 0 || location >= m_storage.length() || text.length() == 0)
        return text;
    const QMEditorContentAnalyzer& analyzer = m_storage.analyzer();
    const Range line = analyzer.rangeOfLineTextForRange(Range(location, 0));
    // Text put into the middle of a line is returned unchanged; only an insertion at a line's
    // first character takes over the style.
    if (line.isNotFound() || line.location != location)
        return text;
    if (text.attribute(QMTextAttributes::lineStyle(), 0).isValid())
        return text;
    const QVariant style = m_storage.attribute(QMTextAttributes::lineStyle(), location);
    if (!style.isValid())
        return text;
    MutableAttributedString fixed(text);
    fixed.addAttribute(QMTextAttributes::lineStyle(), style, Range(0, fixed.length()));
    return fixed;
}

// Works in two passes: the enumeration only notes which runs need a change, and the loop after it
// writes them. The attributes being walked are thus not altered in mid-enumeration.
TextRange QMEditorRichContentMutator::fixAttributesWithRange(Range range)
{
    if (m_storage.length() == 0 || range.isNotFound())
        return Range::notFound();
    const Range walk = clipped(range, m_storage.length());
    const QString& contentKey = QMTextAttributes::embeddedContent();
    const QString& protectedKey = QMTextAttributes::protectedContent();

    struct Fix {
        Range range;
        bool protect;
    };
    std::vector<Fix> fixes;
    m_storage.enumerateAttribute(contentKey, walk, platform::EnumerationOptions::Forward,
                                 [&](const QVariant& value, Range run, bool&) {
        const auto content = platform::attributeObject<QMTextEmbeddedContent>(value);
        if (!content)
            return;
        // The fixer judges whole runs, not the clipped piece in `walk`.
        Range whole;
        // Widens the piece to the full run: if content covers (4, 3) and the walk starts at 5,
        // `whole` is still (4, 3).
        m_storage.attribute(contentKey, run.location, &whole);
        Range protectedRun;
        const bool isProtected = m_storage.attribute(protectedKey, whole.location, &protectedRun).isValid();
        if (content->needProtection()) {
            // Protection has to span the content in a single run. With content at (4, 3), a
            // protected run of (4, 1) is not enough and the whole run is protected again.
            if (!isProtected || !protectedRun.contains(whole))
                fixes.push_back({whole, true});
        } else if (m_storage.containsAttribute(protectedKey, whole)) {
            fixes.push_back({whole, false});
        }
    });
    for (const Fix& fix : fixes) {
        if (fix.protect)
            m_storage.addAttribute(protectedKey, platform::attributeValue(QMTextProtectedContent::create()), fix.range);
        else
            m_storage.removeAttribute(protectedKey, fix.range);
    }
    // The range examined, not the range changed: it comes back even when no fix was needed, and a
    // fix may reach beyond it because whole runs are repaired.
    return walk;
}
