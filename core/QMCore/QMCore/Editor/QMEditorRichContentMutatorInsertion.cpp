// Rich content mutator commands that insert content: the part of the rich
// content insertion this slice needs (transcriptions, markdown as plain
// text, line styles carried into inserted text). Turning raw link text into
// link objects comes with the link previews.

#include "QMCore/Editor/QMEditorRichContentMutator.h"

#include "QMCore/Editor/QMRichTextStorage.h"
#include "QMCore/Editor/QMTextAttributes.h"
#include "QMCore/Editor/QMTextEmbeddedContent.h"

#include "platform/text/TextAttributeObject.h"

#include <algorithm>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

// Does nothing without content, without text or when the content has no placeholder. Otherwise the
// insertion is a replacement of the empty range right behind the placeholder, so no existing
// character is removed.
void QMEditorRichContentMutator::addTranscription(const QString& transcription, const EmbeddedContentRef& content)
{
    if (!content || transcription.isEmpty())
        return;
    const QMTextStorage& storage = textStorage();
    const Range placeholder = storage.analyzer().rangeOfEmbeddedContent(content);
    if (placeholder.isNotFound())
        return;
    const QString& string = storage.string();
    const qsizetype position = placeholder.end();
    QString inserted = transcription;
    // The character before `position` is normally the placeholder's own last one, so the
    // transcription starts a new line.
    if (position > 0 && string.at(position - 1) != u'\n')
        inserted.prepend(u'\n');
    // An existing separator is reused and the end of the text needs none; "Xb" with X as
    // placeholder becomes "X\nhi\nb" for "hi".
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
    const Range target = clampedRange(range);
    replaceContentInRange(target, AttributedString(markdown), QString());
    // Uses the clamped start, so a range reaching past the text still leaves the caret right
    // behind the inserted characters.
    safelySelectRange(Range(target.location + markdown.size(), 0));
}

// Returns a styled copy and leaves `text` itself untouched; whenever a condition fails, `text`
// comes back as it was.
AttributedString QMEditorRichContentMutator::attributedStringFixingLineStyleIn(const AttributedString& text,
                                                                              Range range) const
{
    const QMTextStorage& storage = textStorage();
    const qsizetype location = range.location;
    // Both attribute lookups below need a character: one in the storage at `location`, one at
    // index 0 of `text`.
    if (range.isNotFound() || location < 0 || location >= storage.length() || text.length() == 0)
        return text;
    const QMEditorContentAnalyzer& contentAnalyzer = storage.analyzer();
    const Range line = contentAnalyzer.rangeOfLineTextForRange(Range(location, 0));
    // Only a location that is the first of its line passes.
    if (line.isNotFound() || line.location != location)
        return text;
    // A style the text brings along wins over the storage's; just its first character is
    // consulted.
    if (text.attribute(QMTextAttributes::lineStyle(), 0).isValid())
        return text;
    const QVariant style = storage.attribute(QMTextAttributes::lineStyle(), location);
    if (!style.isValid())
        return text;
    MutableAttributedString fixed(text);
    fixed.addAttribute(QMTextAttributes::lineStyle(), style, Range(0, fixed.length()));
    return fixed;
}
