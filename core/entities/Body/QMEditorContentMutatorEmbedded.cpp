// The embedded-object commands of the content mutator: inserting placeholders and text, updating
// URL lists, inserting embedded and moment URLs.
#include "core/entities/Editor/Content/QMEditorContentMutator.h"

// Embedded objects: inserting placeholders into content breaks, changing the
// URL lists of stored contents, moving and removing them.

#include "core/entities/Editor/Content/QMContentAnalyzerExtensions.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/TextAttributeObject.h"

#include <QSet>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// One image or video is enough, so a content that mixes types also qualifies.
bool embeddedMutatorHasGroupableType(const QMTextEmbeddedContent& content)
{
    const QSet<QMEmbeddedURLType> types = content.types();
    return types.contains(QMEmbeddedURLTypeImage) || types.contains(QMEmbeddedURLTypeVideo);
}

QSet<QString> embeddedMutatorIdentifiers(const QList<QMEmbeddedURLRef>& urls)
{
    QSet<QString> identifiers;
    for (const QMEmbeddedURLRef& url : urls) {
        if (url)
            identifiers.insert(url->identifier());
    }
    return identifiers;
}

// The attribute range of the stored content that is `content` itself, or
// else the first with the same identifier, or else the first with the same
// URLs; not found when none.
TextRange embeddedMutatorStoredRange(
    const QMEditorContentAnalyzer& analyzer, const QMEditorContentMutator::EmbeddedContentRef& content)
{
    // One pass collects three candidates. A match by identity ends the walk, while the weaker
    // matches keep their first hit and let it go on, so a better match further down still wins.
    // With the same URLs at 4 and the same identifier at 9, the result is the range at 9. The
    // content must not be null, since its identifier is read.
    TextRange byIdentity = TextRange::notFound();
    TextRange byIdentifier = TextRange::notFound();
    TextRange byURLs = TextRange::notFound();
    analyzer.enumerateEmbeddedContent(
        [&](const QMEditorContentMutator::EmbeddedContentRef& stored, TextRange range, qsizetype, bool& stop) {
            if (stored == content) {
                byIdentity = range;
                stop = true;
            } else if (byIdentifier.isNotFound() && stored->identifier() == content->identifier()) {
                byIdentifier = range;
            } else if (byURLs.isNotFound() && stored->momentsAreEqual(content.get())) {
                byURLs = range;
            }
        });
    if (!byIdentity.isNotFound())
        return byIdentity;
    return byIdentifier.isNotFound() ? byURLs : byIdentifier;
}

} // namespace

void QMEditorContentMutator::replaceEmbeddedContentValue(
    const EmbeddedContentRef& found, const std::shared_ptr<QMTextEmbeddedContent>& value)
{
    if (!found || !value)
        return;
    // The range is looked up at the time of the call, so it holds even if the text has shifted
    // since the caller obtained the content. Only the attribute value changes; the characters, and
    // so all locations, stay as they are.
    const TextRange range = embeddedMutatorStoredRange(analyzer(), found);
    if (range.isNotFound())
        return;
    addAttribute(QMTextAttributes::embeddedContent(), platform::attributeValue(value), range);
}

void QMEditorContentMutator::insertText(const QString& text, qsizetype breakIndex, qsizetype newLineCount)
{
    const TextRange target = analyzer().replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(breakIndex);
    if (target.isNotFound())
        return;
    // At the end of the text exactly one line feed follows, whatever the count asked for;
    // elsewhere a negative count becomes 0. With a count of 3, "abc" is followed by three feeds
    // inside the text but by one at its end.
    const qsizetype feeds = target.location >= textStorage().length() ? 1 : std::max<qsizetype>(newLineCount, 0);
    const QString inserted = text + QString(feeds, u'\n');
    beginEditing();
    // Read before the replacement, while the text around the insertion point is still the one the
    // typing attributes should come from.
    const TextAttributes attributes = textStorage().suggestedTypingAttributesForInsertionLocation(target.location);
    replaceContentInRange(target, AttributedString(inserted, attributes), QStringLiteral("Insert Text"));
    // The caret lands after the added line feeds: "abc" with two feeds inserted at 10 puts it at
    // 15.
    safelySelectLocation(target.location + inserted.size());
    endEditing();
}

void QMEditorContentMutator::insertEmbeddedContent(
    const EmbeddedContentRef& content, qsizetype breakIndex, bool shouldChangeSelection)
{
    if (!content)
        return;
    const TextRange target = analyzer().replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(breakIndex);
    if (target.isNotFound())
        return;
    // A mutable copy of the content's text, so the attributes added below do not reach the content
    // itself.
    MutableAttributedString placeholder(content->embeddableAttributedText());
    TextAttributes attributes = textStorage().suggestedTypingAttributesForInsertionLocation(target.location);
    const QString& lineStyleKey = QMTextAttributes::lineStyle();
    if (const auto lineStyle = platform::attributeObject<QMTextLineStyle>(attributes.value(lineStyleKey))) {
        // The new line never shares a line style with its neighbours.
        const auto unique = lineStyle->mutableCopy();
        unique->uniquifyIdentifier();
        attributes.insert(lineStyleKey, platform::attributeValue(unique));
    }
    // Only the first character takes the typing attributes and the fresh line style. The length
    // test matters because an empty placeholder has no range (0, 1).
    if (placeholder.length() > 0 && !attributes.isEmpty())
        placeholder.addAttributes(attributes, TextRange(0, 1));
    beginEditing();
    replaceContentInRange(target, placeholder, QStringLiteral("Insert Image"));
    if (shouldChangeSelection)
        safelySelectLocation(target.location + placeholder.length());
    endEditing();
}

void QMEditorContentMutator::insertEmbeddedContentBelowParagraphAtLocation(
    const EmbeddedContentRef& content, qsizetype location, bool shouldChangeSelection)
{
    if (!content)
        return;
    // A location outside the text is moved to its nearest end, so the break lookup gets a valid
    // position.
    const qsizetype start = std::clamp<qsizetype>(location, 0, textStorage().length());
    const qsizetype breakIndex = analyzer().contentBreakIndexForPosition(start, true);
    const EmbeddedContentRef above
        = qm_content_analyzer::embeddedContentDirectlyBeforeContentBreak(analyzer(), breakIndex);
    // The URL list is tested for emptiness because its last entry serves as the anchor for the
    // merge. Both contents need an image or a video; otherwise the new content gets a placeholder
    // of its own. The merge rewrites an attribute value and inserts no text, so it leaves the
    // selection alone.
    if (above && !above->embeddedURLs().isEmpty() && embeddedMutatorHasGroupableType(*above)
        && embeddedMutatorHasGroupableType(*content)) {
        // New photos join the gallery just above the caret.
        insertMomentURLs(content->urls(), *above->embeddedURLs().last());
        return;
    }
    insertEmbeddedContent(content, breakIndex, shouldChangeSelection);
}

qsizetype QMEditorContentMutator::insertEmbeddedContentAtLocation(const EmbeddedContentRef& content, qsizetype location)
{
    beginEditing();
    beginUndoGrouping();
    // An empty range at the clamped location finds the line around the caret. If that line has
    // text, a line break is put in front of it, which leaves an empty line at lineStart for the
    // object. For a line text range of (3, 2), the break goes in at 3 and the old text moves to 4.
    const TextRange line
        = analyzer().rangeOfLineTextForRange(TextRange(clampedRange(TextRange(location, 0)).location, 0));
    const qsizetype lineStart = line.isNotFound() ? textStorage().length() : line.location;
    if (line.length > 0)
        replaceContentInRange(TextRange(lineStart, 0), QStringLiteral("\n"));
    // Has to follow the line break above, which may change the content breaks. This index is also
    // what the method returns.
    const qsizetype breakIndex = analyzer().contentBreakIndexForPosition(lineStart, false);
    insertEmbeddedContent(content, breakIndex);
    endUndoGrouping(QString());
    endEditing();
    return breakIndex;
}

void QMEditorContentMutator::updateEmbeddedContent(
    const EmbeddedContentRef& content, const EmbeddedContentUpdateBlock& updateBlock)
{
    if (!content || !updateBlock)
        return;
    beginEditing();
    EmbeddedContentRef found;
    TextRange foundRange = TextRange::notFound();
    // Matches by URLs alone and takes the first content that fits, so unlike
    // replaceEmbeddedContentValue it does not prefer the same object or identifier.
    analyzer().enumerateEmbeddedContent([&](const EmbeddedContentRef& stored, TextRange range, qsizetype, bool& stop) {
        if (stored->momentsAreEqual(content.get())) {
            found = stored;
            foundRange = range;
            stop = true;
        }
    });
    if (found) {
        // The block edits a copy, which then replaces the stored value through the attribute, so
        // the change goes through the text storage and other holders of the old content do not see
        // it change.
        const auto copy = found->typedMutableCopy();
        updateBlock(*copy);
        addAttribute(QMTextAttributes::embeddedContent(), platform::attributeValue(copy), foundRange);
    }
    endEditing();
}

void QMEditorContentMutator::insertEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, const QMEmbeddedURL& containedURL)
{
    const EmbeddedContentRef content = analyzer().embeddedContentContainingEmbeddedURL(containedURL);
    if (!content || urls.isEmpty())
        return;
    const auto copy = content->typedMutableCopy();
    // The anchor is looked up again by identifier, so the copy is given the content's own URL
    // object and not the caller's, which may be a different instance.
    copy->insertEmbeddedURLs(urls, content->embeddedURL(containedURL.identifier()));
    replaceEmbeddedContentValue(content, copy);
}

void QMEditorContentMutator::insertMomentURLs(const QList<QUrl>& momentURLs, const QMEmbeddedURL& containedURL)
{
    QList<QMEmbeddedURLRef> urls;
    for (const QUrl& momentURL : momentURLs) {
        // A moment URL that yields no embedded URL is skipped. If none is left, the empty list
        // makes insertEmbeddedURLs return without a change.
        if (QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(momentURL))
            urls.append(url);
    }
    insertEmbeddedURLs(urls, containedURL);
}

void QMEditorContentMutator::insertEmbeddedURLs(
    const QList<QMEmbeddedURLRef>& urls, const EmbeddedContentRef& content, qsizetype index)
{
    if (!content || urls.isEmpty())
        return;
    // Edits a copy and stores it in place of the original; the original is still needed to find
    // the range to write to.
    const auto copy = content->typedMutableCopy();
    copy->insertEmbeddedURLs(urls, index);
    replaceEmbeddedContentValue(content, copy);
}

void QMEditorContentMutator::moveEmbeddedURLs(
    const QList<QMEmbeddedURLRef>& urls, const EmbeddedContentRef& content, qsizetype index)
{
    if (!content || urls.isEmpty())
        return;
    QList<QMEmbeddedURLRef> inside;
    QList<QMEmbeddedURLRef> outside;
    for (const QMEmbeddedURLRef& url : urls) {
        // URLs already in the content are only reordered, while the others must first be taken out
        // of wherever they are now. Null entries go to neither list.
        if (url)
            (content->containsEmbeddedURL(url->identifier()) ? inside : outside).append(url);
    }
    beginEditing();
    EmbeddedContentRef target = content;
    if (!inside.isEmpty()) {
        const auto copy = content->typedMutableCopy();
        copy->moveEmbeddedURLs(inside, index);
        replaceEmbeddedContentValue(content, copy);
        // From here on the copy is the stored value, so the lookup below has to search for it.
        target = copy;
    }
    if (!outside.isEmpty()) {
        // Comes before the range lookup because taking out the last URL of another content also
        // removes its placeholder, which shifts the text after it.
        removeEmbeddedURLs(outside);
        // The stored value keeps the identifier of the one asked for.
        const TextRange range = embeddedMutatorStoredRange(analyzer(), target);
        if (!range.isNotFound()) {
            // The content is read back from the storage at the found range, so the insertion
            // starts from what is stored now, including the reordering above.
            const auto stored = platform::attributeObject<QMTextEmbeddedContent>(
                textStorage().attribute(QMTextAttributes::embeddedContent(), range.location));
            insertEmbeddedURLs(outside, stored, index);
        }
    }
    endEditing();
}

void QMEditorContentMutator::removeEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls)
{
    // Null entries are dropped first because the loop dereferences the head of the list.
    QList<QMEmbeddedURLRef> remaining;
    for (const QMEmbeddedURLRef& url : urls) {
        if (url)
            remaining.append(url);
    }
    if (remaining.isEmpty())
        return;
    beginEditing();
    // Each content holding some of the URLs loses exactly those; only a
    // content left with none of its own is removed as a whole.
    while (!remaining.isEmpty()) {
        // Each pass must shorten the list for the loop to end: a URL found nowhere is dropped, and
        // a found content moves at least that URL into held. This needs the lookup and
        // containsEmbeddedURL to agree on it. The lookup is repeated in each pass because the
        // previous one may have changed the text. For a, b and c with contents {a, c, d} and {b},
        // the first pass leaves {d} and the second removes the other content whole.
        const EmbeddedContentRef content = analyzer().embeddedContentContainingEmbeddedURL(*remaining.first());
        if (!content) {
            remaining.removeFirst();
            continue;
        }
        QList<QMEmbeddedURLRef> held;
        QList<QMEmbeddedURLRef> elsewhere;
        for (const QMEmbeddedURLRef& url : remaining)
            (content->containsEmbeddedURL(url->identifier()) ? held : elsewhere).append(url);
        remaining = elsewhere;
        const QSet<QString> removed = embeddedMutatorIdentifiers(held);
        // Null entries in the content do not count as a reason to keep it.
        bool keepsOthers = false;
        for (const QMEmbeddedURLRef& own : content->embeddedURLs())
            keepsOthers = keepsOthers || (own && !removed.contains(own->identifier()));
        if (keepsOthers) {
            const auto copy = content->typedMutableCopy();
            copy->removeEmbeddedURLs(held);
            replaceEmbeddedContentValue(content, copy);
        } else {
            removeEmbeddedContent(content);
        }
    }
    endEditing();
}

void QMEditorContentMutator::updateEmbeddedURL(const QMEmbeddedURLRef& url, const QUrl& momentURL)
{
    if (!url)
        return;
    beginEditing();
    // The new URL goes in first because the old one is its anchor and must still be present. It
    // also keeps a content with a single URL alive: removing first would empty it and delete its
    // placeholder.
    insertMomentURLs({ momentURL }, *url);
    removeEmbeddedURLs({ url });
    endEditing();
}

void QMEditorContentMutator::renameMomentURL(const QUrl& oldMomentURL, const QUrl& newMomentURL)
{
    const QMEmbeddedURLRef oldURL = QMEmbeddedURL::createWithMomentURL(oldMomentURL);
    const QMEmbeddedURLRef newURL = QMEmbeddedURL::createWithMomentURL(newMomentURL);
    // Both URLs must be usable before the content is touched, so an unusable new one leaves the
    // old one in place.
    if (!oldURL || !newURL)
        return;
    const EmbeddedContentRef content = analyzer().embeddedContentContainingEmbeddedURL(*oldURL);
    if (!content)
        return;
    const auto copy = content->typedMutableCopy();
    // Replaces within one copy, so the content is never without the URL and needs no separate
    // insertion and removal.
    copy->replace(*oldURL, newURL);
    replaceEmbeddedContentValue(content, copy);
}

void QMEditorContentMutator::removeEmbeddedContent(const EmbeddedContentRef& content)
{
    if (!content)
        return;
    beginEditing();
    const TextRange placeholder = analyzer().rangeOfEmbeddedContent(content);
    if (!placeholder.isNotFound()) {
        // Computed while the placeholder is still in the text, because the answer depends on its
        // range and surroundings.
        const QString replacement = analyzer().replacementStringForRemovingEmbeddedContentAtRange(placeholder);
        removeEmbeddedContent(content, replacement);
        // Places the caret before the last character of a longer replacement. At location 10, a
        // replacement of two characters gives 11, and one of one or no characters gives 10.
        const qsizetype caret = placeholder.location + (replacement.size() > 1 ? replacement.size() - 1 : 0);
        safelySelectLocation(caret);
    }
    endEditing();
}

void QMEditorContentMutator::removeEmbeddedContent(const EmbeddedContentRef& content, const QString& replacement)
{
    if (!content)
        return;
    // Content that is no longer stored, or whose placeholder is not found, leaves the text
    // untouched. The replacement string is inserted without attributes of its own.
    const qsizetype index = analyzer().indexOfEmbeddedContent(content);
    if (index == TextRange::NotFound)
        return;
    const TextRange placeholder = analyzer().rangeOfEmbeddedContentPlaceholderAtIndex(index);
    if (placeholder.isNotFound())
        return;
    replaceContentInRange(placeholder, AttributedString(replacement), QStringLiteral("Remove Image"));
}

void QMEditorContentMutator::moveEmbeddedContent(const EmbeddedContentRef& content, qsizetype breakIndex)
{
    if (!content)
        return;
    // Content that is not in the text is not moved, so this never acts as an insertion.
    const qsizetype from = analyzer().contentBreakIndexOfEmbeddedContent(content);
    if (from == TextRange::NotFound)
        return;
    // Both steps look up their ranges when they run, not when they are defined, so either can go
    // first. Neither passes an action name; the undo group around them supplies one.
    const auto insertion = [&] {
        const TextRange target
            = analyzer().replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(breakIndex);
        if (!target.isNotFound())
            replaceContentInRange(target, content->embeddableAttributedText());
    };
    const auto removal = [&] {
        const qsizetype index = analyzer().indexOfEmbeddedContent(content);
        if (index == TextRange::NotFound)
            return;
        const TextRange placeholder = analyzer().rangeOfEmbeddedContentPlaceholderAtIndex(index);
        if (placeholder.isNotFound())
            return;
        const QString replacement = analyzer().replacementStringForRemovingEmbeddedContentAtRange(placeholder);
        replaceContentInRange(placeholder, AttributedString(replacement));
    };
    beginEditing();
    beginUndoGrouping();
    // The later position first, so each step finds its positions unchanged.
    if (from < breakIndex) {
        // Moving from 1 to 3 inserts first, since removing at 1 could renumber the break at 3. The
        // content is then briefly in the text twice, until the removal runs.
        insertion();
        removal();
    } else {
        // Moving from 3 to 1 removes first, which leaves the earlier break where it was. Equal
        // indexes take this path too.
        removal();
        insertion();
    }
    endUndoGrouping(QStringLiteral("Move Image"));
    endEditing();
}

void QMEditorContentMutator::moveEmbeddedURL(const QMEmbeddedURLRef& url, qsizetype breakIndex)
{
    if (!url)
        return;
    // The URL gets a new content of its own, built before the removal. If its address does not
    // give a content, the URL object itself is wrapped instead.
    std::shared_ptr<QMTextEmbeddedContent> moved = QMTextEmbeddedContent::createWithMomentURLs({ url->url() });
    if (!moved)
        moved = QMTextEmbeddedContent::create({ url });
    beginEditing();
    beginUndoGrouping();
    removeEmbeddedURLs({ url });
    const TextRange target = analyzer().replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(breakIndex);
    if (!target.isNotFound())
        replaceContentInRange(target, moved->embeddableAttributedText());
    endUndoGrouping(QStringLiteral("Move Image"));
    endEditing();
}
