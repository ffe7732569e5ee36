// Starting the previews of links turned into preview objects, and putting each answer back into the
// text.
#include "core/entities/Preview/QMEmbeddedURLPreviewStarter.h"

#include "core/entities/Editor/Content/QMContentAnalyzerExtensions.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Preview/QMEmbeddedURLPreviewFetcher.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/text/TextAttributeObject.h"

namespace {

using Range = platform::TextRange;
using EmbeddedContentRef = QMEditorRichContentMutator::EmbeddedContentRef;

// A card whose preview never came goes; the line break that ended its link
// stays, so the link never runs into what was typed below the card, and the
// caret stays where the user has typed to since.
void removeFailedCard(QMEditorRichContentMutator& mutator, const EmbeddedContentRef& card)
{
    const QMEditorContentAnalyzer& analyzer = mutator.analyzer();
    const Range placeholder = analyzer.rangeOfEmbeddedContent(card);
    if (placeholder.isNotFound())
        return;
    // Right after its link's text the card's breaks give way to the link's
    // own line end: the break that followed the link before the card came,
    // else one, so a line typed below the card follows the link's line.
    const bool afterLinkText = !qm_content_analyzer::isStartOfLine(analyzer, placeholder.location);
    const bool breakFollows = qm_content_analyzer::contentExists(analyzer, QStringLiteral("\n"), placeholder.end());
    const QString replacement = !afterLinkText
        ? analyzer.replacementStringForRemovingEmbeddedContentAtRange(placeholder)
        : (breakFollows ? QString() : QStringLiteral("\n"));
    const Range selection = mutator.selectedRange();
    mutator.removeEmbeddedContent(card, replacement);
    if (selection.isNotFound())
        return;
    const auto moved = [&](qsizetype location) {
        if (location >= placeholder.end())
            return location - placeholder.length + replacement.size();
        return location > placeholder.location ? placeholder.location + replacement.size() : location;
    };
    const qsizetype start = moved(selection.location);
    mutator.safelySelectRange(Range(start, moved(selection.end()) - start));
}

void applyPreview(QMEditorRichContentMutator& mutator, const std::shared_ptr<QMEmbeddedURLPreviewFetcher>& fetcher,
    bool isIdle, const EmbeddedContentRef& content, const QString& urlText, qsizetype location)
{
    mutator.beginEditing();
    const QMEditorContentAnalyzer& analyzer = mutator.analyzer();
    Range range = analyzer.rangeOfEmbeddedContentWithIdentifier(content->identifier());
    const QMEmbeddedURLRef fetched = fetcher->store().embeddedURL();
    if (!fetcher->error() && fetched) {
        if (range.isNotFound()) {
            const QStringList prefixes { QStringLiteral("\n") };
            const QStringList postfixes { QStringLiteral(" "), QStringLiteral("\n") };
            Range link = qm_content_analyzer::rangeOfTextWithText(analyzer, urlText, location, prefixes, postfixes);
            if (link.isNotFound())
                link = qm_content_analyzer::rangeOfTextWithText(analyzer, urlText, 0, prefixes, postfixes);
            if (link.isNotFound() || analyzer.embeddedContentContainingEmbeddedURL(*fetched)) {
                mutator.endEditing();
                return;
            }
            const Range selection = mutator.selectedRange();
            const qsizetype before = mutator.textStorage().length();
            mutator.insertEmbeddedContentAtLocation(content, link.location);
            range = mutator.analyzer().rangeOfEmbeddedContentWithIdentifier(content->identifier());
            if (!selection.isNotFound() && selection.location >= link.location)
                mutator.safelySelectRange(
                    Range(selection.location + mutator.textStorage().length() - before, selection.length));
        }
        if (!range.isNotFound())
            if (const EmbeddedContentRef shown = mutator.analyzer().embeddedContentAtLocation(range.location)) {
                const auto copy = shown->typedMutableCopy();
                copy->setEmbeddedURLs({ fetched });
                mutator.addAttribute(
                    QMTextAttributes::embeddedContent(), platform::attributeValue(copy), range, QString());
            }
    } else if (isIdle && !range.isNotFound()) {
        // The text holds the latest copy (with the fetch's first attributes),
        // which no longer equals the object the fetch began with.
        const EmbeddedContentRef shown = analyzer.embeddedContentAtLocation(range.location);
        removeFailedCard(mutator, shown ? shown : content);
    }
    mutator.endEditing();
}

} // namespace

void installEmbeddedURLPreviewStarter()
{
    QMEditorRichContentMutator::setPreviewStarter(
        [](QMEditorRichContentMutator& mutator, const EmbeddedContentRef& content, const QString& urlText,
            qsizetype location) {
            platform::ManagedObjectContext* context = mutator.managedObjectContext();
            const QMEmbeddedURLRef link = content ? content->embeddedURL() : nullptr;
            if (!context || !link)
                return;
            const std::shared_ptr<QMEmbeddedURLPreviewFetcher> fetcher = QMEmbeddedURLPreviewFetcher::create(link);
            const std::weak_ptr<QMEditorRichContentMutator* const> weak = mutator.weakHandle();
            fetcher->store().setEmbeddedURLChangedHandler(
                [weak, context, content, urlText, location](
                    const std::shared_ptr<QMEmbeddedURLPreviewFetcher>& changed, bool isIdle) {
                    if (weak.expired())
                        return;
                    context->perform([weak, changed, isIdle, content, urlText, location] {
                        if (const std::shared_ptr<QMEditorRichContentMutator* const> alive = weak.lock())
                            applyPreview(**alive, changed, isIdle, content, urlText, location);
                    });
                });
            fetcher->fetch();
        });
}
