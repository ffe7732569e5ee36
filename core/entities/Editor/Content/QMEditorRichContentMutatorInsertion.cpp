// Rich content mutator commands that insert content: transcriptions,
// rendered markdown, line styles carried into inserted text, and raw
// link text turned into link objects.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/Editor/Content/QMContentAnalyzerExtensions.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/text/TextAttributeObject.h"

#include <algorithm>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

// Puts the transcription directly after its embedded object and on lines of its own. Nothing
// happens when the object is not in the text. All positions are worked out before the first edit,
// since they refer to the text as it stands then.
void QMEditorRichContentMutator::addTranscription(const QString& transcription, const EmbeddedContentRef& content)
{
    if (!content || transcription.isEmpty())
        return;
    const QMTextStorage& storage = textStorage();
    const Range placeholder = storage.analyzer().rangeOfEmbeddedContent(content);
    if (placeholder.isNotFound())
        return;
    const QMEditorContentAnalyzer& analyzer = storage.analyzer();
    const qsizetype position = placeholder.end();
    QString inserted = transcription;
    if (!qm_content_analyzer::isStartOfLine(analyzer, position))
        inserted.prepend(u'\n');
    // Taken after the leading line feed but before the trailing one, so that the rule lands
    // between the transcription and that last line feed. With the object ending at 5 and "hi" to
    // insert in mid-line, the text is "\nhi" and the rule goes to 8.
    const qsizetype textEnd = position + inserted.size();
    // At the end of the text nothing follows, and an existing line feed is reused, so neither case
    // gets a second one.
    if (position < storage.length() && !qm_content_analyzer::contentExists(analyzer, QStringLiteral("\n"), position))
        inserted.append(u'\n');
    beginEditing();
    replaceContentInRange(Range(position, 0), AttributedString(inserted), QString());
    // A rule sets the transcription off from what follows it.
    insertHorizontalLineRule(Range(textEnd, 0));
    endEditing();
}

namespace {

// A static inside the function exists from its first use, whichever of the setter and the reader
// comes first. It stays empty until a starter is set, so it must be tested before it is called.
QMEditorRichContentMutator::PreviewStarter& installedPreviewStarter()
{
    static QMEditorRichContentMutator::PreviewStarter starter;
    return starter;
}

} // namespace

// The starter is shared by all mutators. A later call replaces it, and an empty one switches the
// starting of previews off.
void QMEditorRichContentMutator::setPreviewStarter(PreviewStarter starter)
{
    installedPreviewStarter() = std::move(starter);
}

// Links of a type other than preview are replaced by their object, while preview links keep their
// text and get a card after it. The result is true only if a link was replaced; added cards alone
// still give false.
bool QMEditorRichContentMutator::takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(Range range)
{
    const QMTextStorage& storage = textStorage();
    const Range target = clampedRange(range);
    // Only a range that starts a line (at 0 or after a line feed).
    if (range.isNotFound() || !qm_content_analyzer::isStartOfLine(storage.analyzer(), target.location))
        return false;
    // With automatic previews on, a pasted or typed link of any site gets its
    // card and its fetch, not only the links of the known sites.
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    const bool automaticPreviews = prefs && prefs->autoExpandURLsForPreview();
    QMEmbeddedURLFinder finder(QStringList { QMEmbeddedURLTypePreview });
    finder.setPreviewsAnyWebAddress(automaticPreviews);
    const QList<QMEmbeddedURLFinderResult> results
        = finder.findEmbeddedURLs(storage.string().mid(target.location, target.length));
    if (results.isEmpty())
        return false;
    beginEditing();
    const qsizetype selection = selectedRange().location;
    qsizetype offset = 0;
    bool replaced = false;
    for (const QMEmbeddedURLFinderResult& result : results) {
        // Result ranges count from the start of the searched piece, so the start of the target is
        // added, along with the shift from links replaced so far.
        const qsizetype location = target.location + result.range.location + offset;
        const qsizetype length = result.range.length;
        const EmbeddedContentRef content = QMTextEmbeddedContent::create({ result.embeddedURL });
        // A link without an object is passed over before any edit, so its text stays and the shift
        // is unaffected.
        if (!content)
            continue;
        if (result.embeddedURL->urlType() != QMEmbeddedURLTypePreview) {
            replaceContentInRange(Range(location, length), AttributedString(), QString());
            // Measured after the link text is gone, so the difference below is the length of the
            // inserted object alone. A link of 20 characters replaced by one character gives an
            // offset of 1 - 20 = -19.
            const qsizetype before = textStorage().length();
            insertEmbeddedContentAtLocation(content, location);
            offset += textStorage().length() - before - length;
            replaced = true;
            continue;
        }
        // A link whose object is already in the text gets no second card. The analyzer is asked
        // again for each result.
        if (textStorage().analyzer().embeddedContentContainingEmbeddedURL(*result.embeddedURL))
            continue;
        // Read before the card goes in. The card is inserted behind the link, so location still
        // points at the link text when the starter gets it.
        const QString urlText = textStorage().string().mid(location, length);
        insertAttributedString(content->embeddableAttributedText(), location + length);
        // A fetch is started only for addresses of no known type, when a preference permits it, a
        // starter is installed and there is an object context.
        if (!QMEmbeddedURLFinder::knownURLType(result.embeddedURL->url()) && prefs
            && (automaticPreviews || prefs->dev_allowAllURLsToBePreviewable()) && installedPreviewStarter()
            && managedObjectContext())
            installedPreviewStarter()(*this, content, urlText, location);
    }
    safelySelectRange(Range(selection + offset + 3, 0));
    endEditing();
    return replaced;
}

// Empty markdown, or markdown that renders to nothing, leaves the range as it was; it does not
// delete the selected text.
void QMEditorRichContentMutator::replaceContentInWithMarkdownString(Range range, const QString& markdown)
{
    if (markdown.isEmpty())
        return;
    beginEditing();
    QMMarkdownToAttributedStringRenderer renderer;
    // Pasted text is never made a title.
    renderer.setMaxLengthForFirstLineAsHeader(0);
    renderer.setFont(textStorage().defaultFont());
    const QMMarkdownToAttributedStringRenderer::TextRef rendered
        = renderer.renderMarkdown(markdown, renderer.baseAttributes(), true);
    if (rendered && rendered->length() > 0)
        insertExpandingLinks(range, *rendered);
    endEditing();
}

// The common last step of pasting markdown and archived text. Both callers hold the editing
// bracket around it, so the replacement and the link pass fall into one bracket.
void QMEditorRichContentMutator::insertExpandingLinks(Range range, const AttributedString& replacement)
{
    const Range target = clampedRange(range);
    // The text adapted to its place may differ in length from the replacement, so all later
    // positions use its length.
    const AttributedString text = textStorage().textForInsertionAtLocation(target.location, replacement);
    replaceContentInRange(target, text, QString());
    // The caret is placed before the link pass, because that pass reads the selection and moves on
    // from it.
    safelySelectRange(Range(target.location + text.length(), 0));
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    if (prefs && prefs->autoExpandURLsForPreview())
        takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(Range(target.location, text.length()));
}

void QMEditorRichContentMutator::replaceCharactersInRange(Range range, const QByteArray& archivedAttributedString)
{
    const QMResult<AttributedString> unarchived
        = QMTextStorage::attributedStringFromPasteboardArchive(archivedAttributedString);
    // A failed unarchive is logged and leaves the text alone. The check comes before the bracket
    // is opened, so no early return leaves it unbalanced.
    if (!unarchived) {
        QMLogWarn("Unable to paste attributed string: %@", unarchived.error().localizedDescription());
        return;
    }
    beginEditing();
    insertExpandingLinks(range, unarchived.value());
    endEditing();
}

// Foreign attributes are filtered out before the text is adapted to its place. Unlike the archive
// form this one neither expands links nor sets the caret.
void QMEditorRichContentMutator::replaceCharactersInRangeWithExternalAttributedString(
    Range range, const AttributedString& text, int /*attachmentCount*/)
{
    const Range target = clampedRange(range);
    const AttributedString own = textWithOnlyQuillmarkAttributes(text);
    replaceContentInRange(target, textStorage().textForInsertionAtLocation(target.location, own), QString());
}

// Text put in at the start of a line takes over that line's style. In every other case it is
// returned as it came.
AttributedString QMEditorRichContentMutator::attributedStringFixingLineStyleIn(
    const AttributedString& text, Range range) const
{
    const QMTextStorage& storage = textStorage();
    const qsizetype location = range.location;
    // At the end of the text there is no character to take a style from. Ruling out empty text
    // here also lets the check of its first character below go ahead.
    if (range.isNotFound() || location < 0 || location >= storage.length() || text.length() == 0)
        return text;
    const QMEditorContentAnalyzer& contentAnalyzer = storage.analyzer();
    const Range line = contentAnalyzer.rangeOfLineTextForRange(Range(location, 0));
    // Only an insertion exactly at the start of the line qualifies, not one in the middle of it.
    if (line.isNotFound() || line.location != location)
        return text;
    // A style the text brings along wins, judged by its first character alone.
    if (text.attribute(QMTextAttributes::lineStyle(), 0).isValid())
        return text;
    const QVariant style = storage.attribute(QMTextAttributes::lineStyle(), location);
    if (!style.isValid())
        return text;
    MutableAttributedString fixed(text);
    // The whole text gets the same style value, even if it spans several lines.
    fixed.addAttribute(QMTextAttributes::lineStyle(), style, Range(0, fixed.length()));
    return fixed;
}
