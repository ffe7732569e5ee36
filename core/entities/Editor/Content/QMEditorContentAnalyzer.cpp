// Read-only position queries over editor text: placeholder ranges, embedded contents, lines, editor
// paragraphs and content breaks.
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzerPrivate.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/foundation/Text/QMLineBreaks.h"

#include <algorithm>
#include <set>
#include <vector>

using platform::AttributedString;
using platform::EnumerationOptions;
using platform::TextRange;
using namespace QMEditorContentAnalyzerDetail;

namespace {

// Answers position questions about editor text without changing it. Embedded content is found by
// walking the runs of one attribute, and each run can be widened to a placeholder that takes in
// one neighbouring character on either side. Content breaks are caret positions worked out from
// those placeholders, the blank lines and both ends of the text; lookups by index or position go
// through that one enumeration. Text is either borrowed or watched weakly, and reading methods
// take a hold on it for the length of the call. Results are not cached, so an index or range kept
// across an edit may no longer fit.
constexpr qsizetype NotFound = TextRange::NotFound;

// The range arithmetic assumes one object character with a single character on each side. If the
// constant had another length the ranges would be wrong, so callers then answer "not found" or
// visit nothing, and the mismatch is reported.
bool placeholderConstantIntact()
{
    if (QMEditorMomentPlaceholderString.size() == 3)
        return true;
    QMReportProgrammingError(QStringLiteral(
        "QMEditorContentAnalyzer: QMEditorMomentPlaceholderString has changed in some way and this method needs to "
        "be adjusted to accommodate it, see my doc-comment for details."));
    return false;
}

// Widens an object's location by one character per side, as far as the text reaches. In a text of
// length 10, location 4 gives (3, 3), location 0 gives (0, 2) and location 9 gives (8, 2).
TextRange placeholderRange(qsizetype location, qsizetype length)
{
    if (length == 0 || location == NotFound || location < 0 || location >= length)
        return TextRange::notFound();
    const qsizetype before = location > 0 ? 1 : 0;
    const qsizetype after = location < length - 1 ? 1 : 0;
    return TextRange(location - before, 1 + before + after);
}

QMEditorContentAnalyzer::EmbeddedContentRef contentIn(const QVariant& value)
{
    return platform::attributeObject<QMTextEmbeddedContent>(value);
}

} // namespace

// Keeps a plain pointer, so the text must outlive the analyzer. Later edits to the same object are
// seen by later queries.
QMEditorContentAnalyzer::QMEditorContentAnalyzer(const AttributedString& attrString)
    : m_text(&attrString)
{
}

// Does not keep the text alive. The flag is needed because an expired weak pointer must read as
// "gone" and not fall through to the unused plain pointer.
QMEditorContentAnalyzer::QMEditorContentAnalyzer(const std::shared_ptr<const AttributedString>& attrString)
    : m_weakText(attrString)
    , m_isWeak(true)
{
}

const AttributedString* QMEditorContentAnalyzer::attrString() const
{
    // The lock ends with this statement, so the pointer stays good only while someone else owns
    // the text. Methods here that read the text use hold() instead.
    if (m_isWeak)
        return m_weakText.lock().get();
    return m_text;
}

QMEditorContentAnalyzer::Hold QMEditorContentAnalyzer::hold() const
{
    if (m_isWeak) {
        auto locked = m_weakText.lock();
        // Read before the move, because the order in which function arguments are evaluated is not
        // fixed and the pointer might already have been moved out.
        const AttributedString* text = locked.get();
        return Hold(text, std::move(locked));
    }
    return Hold(m_text);
}

// ---- Placeholders and embedded content ----

TextRange QMEditorContentAnalyzer::embeddedContentPlaceholderRangeAtEmbeddedContentLocation(qsizetype location) const
{
    if (!placeholderConstantIntact())
        return TextRange::notFound();
    const Hold text = hold();
    return placeholderRange(location, text->length());
}

// Accepts any position within a placeholder. With the object at 4 in a longer text, locations 3, 4
// and 5 all give (3, 3).
TextRange QMEditorContentAnalyzer::embeddedContentPlaceholderRangeAtLocation(qsizetype location) const
{
    if (!placeholderConstantIntact())
        return TextRange::notFound();
    const Hold text = hold();
    const qsizetype length = text->length();
    if (location < 0 || location >= length)
        return TextRange::notFound();
    // The location may be the object character itself, the line feed after
    // it or the one before it.
    for (const qsizetype candidate : { location, location - 1, location + 1 }) {
        if (candidate < 0 || candidate >= length)
            continue;
        if (!contentIn(text->attribute(QMTextAttributes::embeddedContent(), candidate)))
            continue;
        const TextRange range = placeholderRange(candidate, length);
        if (range.contains(location))
            return range;
    }
    return TextRange::notFound();
}

bool QMEditorContentAnalyzer::hasMomentAtCharacterIndex(qsizetype index) const
{
    const TextRange range = embeddedContentPlaceholderRangeAtLocation(index);
    // True at the first character of a placeholder only: for an object at 4 that is index 3, not
    // the object itself.
    return !range.isNotFound() && range.location == index;
}

QMEditorContentAnalyzer::EmbeddedContentRef QMEditorContentAnalyzer::embeddedContentAtLocation(qsizetype location) const
{
    const Hold text = hold();
    if (location < 0 || location >= text->length())
        return nullptr;
    return contentIn(text->attribute(QMTextAttributes::embeddedContent(), location));
}

QMEditorContentAnalyzer::EmbeddedContentRef QMEditorContentAnalyzer::embeddedContentAtCharacterIndex(
    qsizetype index) const
{
    return embeddedContentAtLocation(index);
}

QMEditorContentAnalyzer::EmbeddedContentRef QMEditorContentAnalyzer::firstEmbeddedContentInRange(TextRange range) const
{
    const Hold text = hold();
    EmbeddedContentRef found;
    text->enumerateAttribute(QMTextAttributes::embeddedContent(), clip(*text, range), EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange, bool& stop) {
            // The assignment is intended: runs without content set the result back to null, so it
            // is non-null only once the walk has stopped at a match.
            if ((found = contentIn(value)))
                stop = true;
        });
    return found;
}

// Gives one entry per run in text order. A content that the range covers only in part is included
// as well.
QList<QMEditorContentAnalyzer::EmbeddedContentRef> QMEditorContentAnalyzer::embeddedContentsInRange(
    TextRange range) const
{
    const Hold text = hold();
    QList<EmbeddedContentRef> contents;
    text->enumerateAttribute(QMTextAttributes::embeddedContent(), clip(*text, range), EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange, bool&) {
            if (auto content = contentIn(value))
                contents.append(std::move(content));
        });
    return contents;
}

QMEditorContentAnalyzer::EmbeddedContentRef QMEditorContentAnalyzer::embeddedContentContainingEmbeddedURL(
    const QMEmbeddedURL& url) const
{
    EmbeddedContentRef found;
    const QString identifier = url.identifier();
    enumerateEmbeddedContent([&](const EmbeddedContentRef& content, TextRange, qsizetype, bool& stop) {
        if (content->containsEmbeddedURL(identifier)) {
            found = content;
            stop = true;
        }
    });
    return found;
}

TextRange QMEditorContentAnalyzer::rangeOfEmbeddedContent(const EmbeddedContentRef& content) const
{
    if (!content)
        return TextRange::notFound();
    TextRange found = TextRange::notFound();
    enumerateEmbeddedRanges([&](TextRange placeholder, qsizetype location, qsizetype, bool& stop) {
        // Compares by value, so another object with equal content also matches and the first such
        // place in the text wins. The content is looked up again because this walk passes
        // positions only.
        if (embeddedContentAtLocation(location)->momentsAreEqual(content.get())) {
            found = placeholder;
            stop = true;
        }
    });
    return found;
}

TextRange QMEditorContentAnalyzer::rangeOfEmbeddedContentWithIdentifier(const QString& identifier) const
{
    TextRange found = TextRange::notFound();
    enumerateEmbeddedContent([&](const EmbeddedContentRef& content, TextRange range, qsizetype, bool& stop) {
        if (content->identifier() == identifier) {
            // One character at the start of the run, not the widened placeholder that
            // rangeOfEmbeddedContent gives.
            found = TextRange(range.location, 1);
            stop = true;
        }
    });
    return found;
}

// Counts only runs that hold content, the same numbering that
// rangeOfEmbeddedContentPlaceholderAtIndex takes.
qsizetype QMEditorContentAnalyzer::indexOfEmbeddedContent(const EmbeddedContentRef& content) const
{
    if (!content)
        return NotFound;
    qsizetype found = NotFound;
    enumerateEmbeddedContent([&](const EmbeddedContentRef& candidate, TextRange, qsizetype index, bool& stop) {
        if (candidate->momentsAreEqual(content.get())) {
            found = index;
            stop = true;
        }
    });
    return found;
}

TextRange QMEditorContentAnalyzer::rangeOfEmbeddedContentPlaceholderAtIndex(qsizetype contentIndex) const
{
    TextRange found = TextRange::notFound();
    if (contentIndex < 0)
        return found;
    enumerateEmbeddedRanges([&](TextRange placeholder, qsizetype, qsizetype index, bool& stop) {
        if (index == contentIndex) {
            found = placeholder;
            stop = true;
        }
    });
    return found;
}

TextRange QMEditorContentAnalyzer::rangeOfEmbeddedContentBeforePosition(qsizetype position, TextRange range) const
{
    // Also keeps the length computed below from going negative.
    if (range.isNotFound() || position < range.location)
        return TextRange::notFound();
    const Hold text = hold();
    // The search ends before the position, so content that starts exactly there does not count.
    // With contents at 4 and 8 and position 6, the backward walk meets (4, 1) first. The result is
    // the attribute run within the searched stretch, not a placeholder.
    const qsizetype end = std::min(position, range.end());
    TextRange found = TextRange::notFound();
    text->enumerateAttribute(QMTextAttributes::embeddedContent(),
        clip(*text, TextRange(range.location, end - range.location)), EnumerationOptions::Reverse,
        [&](const QVariant& value, TextRange run, bool& stop) {
            if (contentIn(value)) {
                found = run;
                stop = true;
            }
        });
    return found;
}

TextRange QMEditorContentAnalyzer::rangeOfEmbeddedContentAfterPosition(qsizetype position, TextRange range) const
{
    if (range.isNotFound() || position > range.end())
        return TextRange::notFound();
    const Hold text = hold();
    // Content starting exactly at the position does count here, unlike in the search before a
    // position.
    const qsizetype start = std::max(position, range.location);
    TextRange found = TextRange::notFound();
    text->enumerateAttribute(QMTextAttributes::embeddedContent(), clip(*text, TextRange(start, range.end() - start)),
        EnumerationOptions::Forward, [&](const QVariant& value, TextRange run, bool& stop) {
            if (contentIn(value)) {
                found = run;
                stop = true;
            }
        });
    return found;
}

// Where two contents meet at the position, the one before it wins: with separate one-character
// runs at 4 and 5, position 5 gives (4, 1). A position inside a run gives that run, and one at its
// start with no content before it gives the run too.
TextRange QMEditorContentAnalyzer::rangeOfEmbeddedContentForInsertionPosition(qsizetype position) const
{
    const Hold text = hold();
    const qsizetype length = text->length();
    if (position < 0 || position > length)
        return TextRange::notFound();
    const QString& key = QMTextAttributes::embeddedContent();
    TextRange r = TextRange::notFound();
    // The longest range is looked up only where there is content: where
    // there is none it spans all the text up to the next placeholder.
    if (position < length) {
        if (!contentIn(text->attribute(key, position)))
            return TextRange::notFound();
        text->attribute(key, position, &r, fullRangeOf(*text));
        if (position != r.location)
            return r;
    }
    // Reached at the start of a run or at the end of the text. At the end with no content before
    // it, the result is still "not found".
    if (position > 0 && contentIn(text->attribute(key, position - 1))) {
        TextRange longest;
        text->attribute(key, position - 1, &longest, fullRangeOf(*text));
        return longest;
    }
    return r;
}

qsizetype QMEditorContentAnalyzer::numberOfMomentsInRange(TextRange range) const
{
    qsizetype count = 0;
    enumerateEmbeddedRanges([&](TextRange placeholder, qsizetype, qsizetype, bool&) {
        // The widened placeholder is tested, so touching just the line feed beside an object
        // counts as touching the object.
        if (placeholder.intersects(range))
            ++count;
    });
    return count;
}

qsizetype QMEditorContentAnalyzer::momentInsertionIndexForCharacterIndex(qsizetype index) const
{
    qsizetype count = 0;
    enumerateEmbeddedRanges([&](TextRange placeholder, qsizetype location, qsizetype, bool& stop) {
        // Runs come in text order, so the first one at or past the index ends the count. With an
        // object at 4, index 4 gives 0 and index 5 gives 1.
        if (location < index && placeholder.location < index)
            ++count;
        else
            stop = true;
    });
    return count;
}

qsizetype QMEditorContentAnalyzer::firstCharacterPastLeadingMoments() const
{
    qsizetype position = 0;
    enumerateEmbeddedRanges([&](TextRange placeholder, qsizetype, qsizetype, bool& stop) {
        // Follows placeholders that join end to end from the start of the text. With objects at 0
        // and 3 in five characters, the ranges (0, 2) and (2, 3) chain up and the answer is 5; a
        // gap or an overlap ends the chain.
        if (placeholder.location == position)
            position = placeholder.end();
        else
            stop = true;
    });
    return position;
}

qsizetype QMEditorContentAnalyzer::countOfEmbeddedContents() const
{
    qsizetype count = 0;
    enumerateEmbeddedContent([&](const EmbeddedContentRef&, TextRange, qsizetype, bool&) { ++count; });
    return count;
}

qsizetype QMEditorContentAnalyzer::countOfEmbeddedContentItemsOfType(const QMEmbeddedURLType& type) const
{
    qsizetype count = 0;
    enumerateEmbeddedContent([&](const EmbeddedContentRef& content, TextRange, qsizetype, bool&) {
        // Adds up the items within each content, so one content can contribute several.
        count += content->countOfEmbeddedURLsOfType(type);
    });
    return count;
}

qsizetype QMEditorContentAnalyzer::countOfEmbeddedImages() const
{
    return countOfEmbeddedContentItemsOfType(QMEmbeddedURLTypeImage);
}

qsizetype QMEditorContentAnalyzer::countOfEmbeddedAudios() const
{
    return countOfEmbeddedContentItemsOfType(QMEmbeddedURLTypeAudio);
}

qsizetype QMEditorContentAnalyzer::countOfEmbeddedPDFAttachments() const
{
    return countOfEmbeddedContentItemsOfType(QMEmbeddedURLTypePDFAttachment);
}

qsizetype QMEditorContentAnalyzer::countOfEmbeddedAttachments() const
{
    // Sums exactly four types: audio, image, video and PDF. Items of another type are left out.
    return countOfEmbeddedAudios() + countOfEmbeddedImages() + countOfEmbeddedContentItemsOfType(QMEmbeddedURLTypeVideo)
        + countOfEmbeddedPDFAttachments();
}

QList<QMEmbeddedURLRef> QMEditorContentAnalyzer::momentURLsInRange(TextRange range, const QMEmbeddedURLType& type) const
{
    QList<QMEmbeddedURLRef> urls;
    for (const auto& content : embeddedContentsInRange(range))
        urls.append(content->momentURLsOfType(type));
    return urls;
}

void QMEditorContentAnalyzer::enumerateEmbeddedContent(const EmbeddedContentVisitor& block) const
{
    if (!block)
        return;
    const Hold text = hold();
    qsizetype index = 0;
    text->enumerateAttribute(QMTextAttributes::embeddedContent(), fullRangeOf(*text), EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange run, bool& stop) {
            // The index advances only on runs with content, which makes it the ordinal of the
            // content and not of the run.
            if (auto content = contentIn(value))
                block(content, run, index++, stop);
        });
}

// The range handed to the visitor can reach beyond the requested one when a content lies across
// its edge.
void QMEditorContentAnalyzer::enumerateEmbeddedContentInRange(
    TextRange range, const EmbeddedContentInRangeVisitor& block) const
{
    if (!block)
        return;
    const Hold text = hold();
    const QString& key = QMTextAttributes::embeddedContent();
    text->enumerateAttribute(
        key, clip(*text, range), EnumerationOptions::Forward, [&](const QVariant& value, TextRange run, bool& stop) {
            auto content = contentIn(value);
            if (!content)
                return;
            // The walk cuts the runs at both ends of the range.
            TextRange whole = run;
            text->attribute(key, run.location, &whole, fullRangeOf(*text));
            block(content, whole, stop);
        });
}

void QMEditorContentAnalyzer::enumerateEmbeddedRanges(const EmbeddedRangeVisitor& block) const
{
    if (!block || !placeholderConstantIntact())
        return;
    const Hold text = hold();
    const qsizetype length = text->length();
    qsizetype index = 0;
    text->enumerateAttribute(QMTextAttributes::embeddedContent(), fullRangeOf(*text), EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange run, bool& stop) {
            // The object's own location is passed along because the placeholder does not reveal
            // it: it is the first character in a placeholder cut off at the start of the text, and
            // the second elsewhere.
            if (contentIn(value))
                block(placeholderRange(run.location, length), run.location, index++, stop);
        });
}

AttributedString QMEditorContentAnalyzer::attributedStringSkippingMomentsInRange(TextRange range) const
{
    const Hold text = hold();
    platform::MutableAttributedString result;
    text->enumerateAttribute(QMTextAttributes::atomicUnit(), clip(*text, range), EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange run, bool&) {
            // Decided by the atomic-unit attribute and not by embedded content, so any run that
            // carries it is dropped. What remains keeps its attributes.
            if (!value.isValid())
                result.append(text->attributedSubstring(run));
        });
    return result;
}

QString QMEditorContentAnalyzer::textContentSkippingMomentsInRange(TextRange range) const
{
    return attributedStringSkippingMomentsInRange(range).string();
}

// ---- Content breaks ----

void QMEditorContentAnalyzer::enumerateContentBreakRanges(const ContentBreakVisitor& block) const
{
    if (!block)
        return;
    const Hold text = hold();
    // A sorted set puts the positions in order and merges coinciding ones, so each position gets
    // one index. Both ends of the text are in it from the start; for an empty text they are the
    // same single break.
    std::set<qsizetype> breaks { 0, text->length() };
    enumerateEmbeddedRanges([&](TextRange placeholder, qsizetype, qsizetype, bool&) {
        breaks.insert(placeholder.location);
        breaks.insert(placeholder.end());
    });
    QMEditorContentSupport::enumerateLines(
        text->string(), fullRangeOf(*text), false, [&](TextRange contents, TextRange, bool&) {
            // Only lines without characters add a break. The text "a", two line feeds, "b" has
            // breaks at 0, 2 and 4, the middle one from the blank line.
            if (contents.length == 0)
                breaks.insert(contents.location);
        });
    qsizetype index = 0;
    bool stop = false;
    for (const qsizetype position : breaks) {
        block(TextRange(position, 0), index++, stop);
        if (stop)
            break;
    }
}

TextRange QMEditorContentAnalyzer::rangeOfContentBreakAtIndex(qsizetype index) const
{
    TextRange found = TextRange::notFound();
    enumerateContentBreakRanges([&](TextRange range, qsizetype i, bool& stop) {
        if (i == index) {
            found = range;
            stop = true;
        }
    });
    // An index that matches no break, negative or too large, gives the end of the text. The
    // lookups before and after a position therefore get a usable caret place, not "not found".
    if (found.isNotFound()) {
        const Hold text = hold();
        return TextRange(text->length(), 0);
    }
    return found;
}

// Picks the last break at or before the start of the range; its length plays no part. With breaks
// at 0, 2, 5 and 7, location 4 gives index 1. Since 0 is a break, index 0 is the fallback.
qsizetype QMEditorContentAnalyzer::contentBreakIndexForRange(TextRange range) const
{
    qsizetype found = 0;
    enumerateContentBreakRanges([&](TextRange breakRange, qsizetype i, bool& stop) {
        if (breakRange.location <= range.location)
            found = i;
        else
            stop = true;
    });
    return found;
}

qsizetype QMEditorContentAnalyzer::contentBreakIndexForPosition(qsizetype position, bool roundForward) const
{
    qsizetype target = 0;
    if (position >= 0) {
        const Hold text = hold();
        const qsizetype length = text->length();
        qsizetype p = std::min(position, length);
        qsizetype backwardTarget = p;
        const TextRange paragraph = editorContentParagraphRangeForRange(TextRange(p, 0));
        // Strictly inside a paragraph the position snaps to one of its edges: in a paragraph from
        // 2 to 7, position 4 becomes 2 going back and 7 going forward. On an edge it stays where
        // it is.
        if (paragraph.location < p && p < paragraph.end()) {
            backwardTarget = paragraph.location;
            p = paragraph.end();
        }
        // Going forward, a target just before the last character moves on to the end: with length
        // 8, 7 becomes 8. The lookup below rounds down, so 7 would otherwise fall back to an
        // earlier break unless it is one itself.
        if (roundForward)
            target = (p == length - 1) ? length : p;
        else
            target = backwardTarget;
    }
    return contentBreakIndexForRange(TextRange(target, 0));
}

TextRange QMEditorContentAnalyzer::rangeOfContentBreakAfterPosition(qsizetype position) const
{
    return rangeOfContentBreakAtIndex(contentBreakIndexForPosition(position, true));
}

TextRange QMEditorContentAnalyzer::rangeOfContentBreakBeforePosition(qsizetype position) const
{
    return rangeOfContentBreakAtIndex(contentBreakIndexForPosition(position, false));
}

qsizetype QMEditorContentAnalyzer::contentBreakIndexOfEmbeddedContent(const EmbeddedContentRef& content) const
{
    const TextRange range = rangeOfEmbeddedContent(content);
    if (range.isNotFound())
        return NotFound;
    // The start of a placeholder is itself a break, so this is the index of the break directly in
    // front of the content.
    return contentBreakIndexForRange(range);
}

bool QMEditorContentAnalyzer::contentBreakIsAtLocation(qsizetype location) const
{
    const Hold text = hold();
    if (!QMEditorContentSupport::contentBreakIsAtLocation(text->string(), location))
        return false;
    // The characters alone may allow a break here, but a block style at the location rules it out.
    return !hasBlockStyle(lineStyleAtLocation(location));
}

TextRange QMEditorContentAnalyzer::replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(
    qsizetype index) const
{
    const qsizetype position = rangeOfContentBreakAtIndex(index).location;
    const bool before = safeToRemoveNewLineCharAtLocation(position - 1);
    const bool at = safeToRemoveNewLineCharAtLocation(position);
    // Swallows the removable line feeds around the break so that the inserted content can bring
    // its own. At position 5, removable feeds at 4 and 5 give (4, 2), only the one at 4 gives (4,
    // 1), and none gives the empty range (5, 0).
    return TextRange(position - (before ? 1 : 0), (before ? 1 : 0) + (at ? 1 : 0));
}

// Tries the removal on a copy and collects the line feeds needed for a content break to remain
// there. Taking an object out from between "ab" and "cd" leaves "abcd" with position 2: the first
// feed ends the line "ab", the second makes a blank line at 3, and the answer is two feeds.
QString QMEditorContentAnalyzer::replacementStringForRemovingEmbeddedContentAtRange(TextRange range) const
{
    const Hold text = hold();
    const TextRange removed = clip(*text, range);
    platform::MutableAttributedString copy(*text);
    copy.deleteCharacters(removed);
    // Borrows the copy, so the checks in the loop see each line feed just inserted.
    const QMEditorContentAnalyzer copyAnalyzer(copy);

    qsizetype p = removed.location;
    QString answer;
    bool newlineBefore = copyAnalyzer.characterExists(u'\n', p - 1);
    // Each pass adds a line feed before or at the position, so two passes
    // always make a break there; the bound only guards against a loop.
    for (int pass = 0; pass < 4; ++pass) {
        if (copyAnalyzer.rangeOfContentBreakBeforePosition(p).location == p)
            break;
        copy.replaceCharacters(TextRange(p, 0), QStringLiteral("\n"));
        answer.append(u'\n');
        // The first feed added after other text only closes that line, so the position moves
        // behind it. Later feeds are inserted at the position itself and turn it into a blank
        // line.
        if (!newlineBefore) {
            ++p;
            newlineBefore = true;
        }
    }
    return answer;
}

// An empty answer can mean that no content has this index or that nothing needs to be inserted.
QString QMEditorContentAnalyzer::replacementStringForRemovingMomentAtIndex(qsizetype contentIndex) const
{
    const TextRange range = rangeOfEmbeddedContentPlaceholderAtIndex(contentIndex);
    if (range.isNotFound())
        return QString();
    return replacementStringForRemovingEmbeddedContentAtRange(range);
}

bool QMEditorContentAnalyzer::safeToRemoveNewLineCharAtLocation(qsizetype location) const
{
    if (!characterExists(u'\n', location) || hasProtectedContentAtIndex(location))
        return false;
    // A feed that ends a line with text may go. One that forms a blank line may go only without a
    // block style, as that feed is what carries the style of the empty line.
    if (!lineBlankAtLocation(location, false))
        return true;
    return !hasBlockStyle(lineStyleAtLocation(location));
}

bool QMEditorContentAnalyzer::lineBlankAtLocation(qsizetype location, bool blockStylesAreNeverBlank) const
{
    const Hold text = hold();
    const QString& string = text->string();
    const qsizetype length = string.size();
    if (location >= 0 && location < length) {
        if (string.at(location) != u'\n')
            return false;
        // A feed marks a blank line only if it is the first character of its line. In "a", two
        // line feeds, "b", location 2 is blank and location 1 is not.
        if (location > 0 && string.at(location - 1) != u'\n' && string.at(location - 1) != u'\f')
            return false;
        if (blockStylesAreNeverBlank)
            return !hasBlockStyle(lineStyleAtLocation(location));
        return true;
    }
    if (location < 0)
        return false;
    if (length == 0)
        return true;
    return string.at(length - 1) != u'\n';
}

// Takes a caret position, so the length of the text is valid too. With two line feeds between "a"
// and "b", caret 2 is on an empty line and caret 1 is not; in an empty text, caret 0 is.
bool QMEditorContentAnalyzer::hasEmptyLineAtCharacterIndex(qsizetype index) const
{
    const Hold text = hold();
    const QString& string = text->string();
    if (index < 0 || index > string.size())
        return false;
    // The layout ends a paragraph at a form feed too, so a caret beside one
    // sits on a line of its own.
    const auto endsParagraph = [](QChar c) { return qm_isLineBreak(c) || c == u'\f'; };
    const bool startsLine = index == 0 || endsParagraph(string.at(index - 1));
    const bool endsLine = index == string.size() || endsParagraph(string.at(index));
    return startsLine && endsLine;
}

bool QMEditorContentAnalyzer::hasProtectedContentAtIndex(qsizetype index) const
{
    return attribute(QMTextAttributes::protectedContent(), index).isValid();
}

// Checks the bounds itself, so callers may pass a position minus one without first testing for the
// start of the text.
bool QMEditorContentAnalyzer::characterExists(char16_t character, qsizetype index) const
{
    const Hold text = hold();
    return index >= 0 && index < text->length() && text->string().at(index) == QChar(character);
}

bool QMEditorContentAnalyzer::characterExistsForString(const QString& string, qsizetype location) const
{
    const Hold text = hold();
    if (location < 0 || location >= text->length())
        return false;
    // The string serves as a set of characters: the answer is whether the one character at the
    // location is among them, not whether the string stands there.
    return string.contains(text->string().at(location));
}

// ---- Attributes ----

QVariant QMEditorContentAnalyzer::attribute(const QString& key, qsizetype location) const
{
    const Hold text = hold();
    // Outside the text the value is invalid, which the typed lookups and the protected-content
    // test built on this method take as "absent".
    if (location < 0 || location >= text->length())
        return QVariant();
    return text->attribute(key, location);
}

std::shared_ptr<const QMTextLineStyle> QMEditorContentAnalyzer::lineStyleAtLocation(qsizetype location) const
{
    return lineStyleIn(attribute(QMTextAttributes::lineStyle(), location));
}

std::shared_ptr<const QMTextAtomicUnit> QMEditorContentAnalyzer::atomicUnitAtLocation(qsizetype location) const
{
    return platform::attributeObject<QMTextAtomicUnit>(attribute(QMTextAttributes::atomicUnit(), location));
}

std::shared_ptr<const QMTextProtectedContent> QMEditorContentAnalyzer::protectedContentAtLocation(
    qsizetype location) const
{
    return platform::attributeObject<QMTextProtectedContent>(attribute(QMTextAttributes::protectedContent(), location));
}

bool QMEditorContentAnalyzer::haveClickableLinkAtPosition(qsizetype position) const
{
    // The two attributes are read differently: the automatic link has to convert to true, while
    // for the explicit link being present is enough.
    return attribute(QMTextAttributes::autoLinkURL(), position).toBool()
        || attribute(QMTextAttributes::linkURL(), position).isValid();
}
