// Embedded content for printing: rendered code blocks back to plain code,
// the kinds the style leaves out (and attachments without data) removed,
// and the pictures of a media group drawn into given rectangles.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFMediaImages.h"

#include "platform/text/TextAttributeObject.h"

#include <QPainter>

#include <algorithm>

namespace {

// Joins the URLs into one log string, such as "a, b" for two of them; an empty list gives an empty
// string.
QString urlsText(const QList<QMEmbeddedURLRef>& urls)
{
    QStringList texts;
    for (const QMEmbeddedURLRef& url : urls)
        texts.append(url->url().toString());
    return texts.join(QStringLiteral(", "));
}

} // namespace

// Collects the groups to convert first and edits afterwards. A group is judged by its first URL
// alone. The list holds shared pointers and no ranges, so a conversion that shifts the text cannot
// leave a stale position behind for the next one. Without a mutator nothing is converted.
void QMPDFContext::convertRenderableCodeBlocks()
{
    QMRichTextStorage& storage = view().textStorage();
    std::vector<std::shared_ptr<const QMTextEmbeddedContent>> codeBlocks;
    storage.analyzer().enumerateEmbeddedContent(
        [&](const std::shared_ptr<const QMTextEmbeddedContent>& content, platform::TextRange, qsizetype, bool&) {
            // first() below needs a non-empty list.
            if (content->embeddedURLs().isEmpty())
                return;
            if (content->embeddedURLs().first()->urlType() == QMEmbeddedURLTypeRenderableCodeBlock)
                codeBlocks.push_back(content);
            else
                debugLog(QStringLiteral("NO EMBED"));
        });
    // Converted after the walk: each conversion edits the text walked.
    if (QMEditorRichContentMutator* mutator = storage.mutator())
        for (const auto& content : codeBlocks)
            mutator->convertEmbeddedContentToCodeBlock(content);
}

// A URL goes either because its type is in `types` or because its attachment record exists and
// reports no data. The result keeps the order of `urls`.
QList<QMEmbeddedURLRef> QMPDFContext::embeddedURLsToDrop(
    const QList<QMEmbeddedURLRef>& urls, const QSet<QMEmbeddedURLType>& types, platform::ManagedObjectContext* context)
{
    QList<QMEmbeddedURLRef> drop;
    for (const QMEmbeddedURLRef& url : urls) {
        if (types.contains(url->urlType())) {
            drop.append(url);
            continue;
        }
        // Without a context no record can be looked up, so the type alone decides.
        if (!context)
            continue;
        const QString identifier = url->urlTypeIsMoment() ? momentID(url->url()) : url->url().toString();
        QMAttachment* attachment = QMAttachment::existingAttachmentWithIdentifier(identifier, *context);
        // A URL for which no record is found stays; a missing record is not taken as missing data.
        if (attachment && !attachment->hasDataValue())
            drop.append(url);
    }
    return drop;
}

// Works in steps whose order matters: strip the plain text if the style wants none, walk the
// groups and note what to change, rewrite the groups that keep some URLs, and last delete the
// emptied ones. The ranges noted in the walk hold only until the first deletion.
void QMPDFContext::removeNonRelevantEmbeddedContent()
{
    // These types are dropped whatever the style says; the switches below add to them.
    QSet<QMEmbeddedURLType> types { QMEmbeddedURLTypePreview, QMEmbeddedURLTypeExternalVideo,
        QMEmbeddedURLTypeExternalAudio };
    if (!m_style.usePhotos)
        types.insert(QMEmbeddedURLTypeImage);
    if (!m_style.useVideos)
        types.insert(QMEmbeddedURLTypeVideo);
    if (!m_style.useAudios)
        types.insert(QMEmbeddedURLTypeAudio);
    if (!m_style.usePDFs)
        types.insert(QMEmbeddedURLTypePDFAttachment);

    QMRichTextStorage& storage = view().textStorage();
    if (!m_style.useText) {
        // Only the embedded objects stay.
        qsizetype location = 0;
        // A deletion leaves `location` alone because the following text moves up to it. With two
        // letters, an object and two letters, run (0, 2) is deleted, the object now at 0 moves
        // `location` to 1, and run (1, 2) is deleted, which leaves length 1 and ends the loop.
        while (location < storage.length()) {
            platform::TextRange run;
            const QVariant unit = storage.attribute(QMTextAttributes::atomicUnit(), location, &run,
                platform::TextRange(location, storage.length() - location));
            // An empty run would neither advance `location` nor shorten the text, so the loop
            // would not end.
            if (run.length <= 0)
                break;
            if (unit.isValid())
                location = run.location + run.length;
            else
                storage.deleteCharacters(run);
        }
    }

    // Pairs with endEditing() at the end; a return added in between would leave the editing open.
    storage.beginEditing();
    platform::ManagedObjectContext* context = m_state.entry ? m_state.entry->managedObjectContext() : nullptr;
    QMEditorRichContentMutator* mutator = storage.mutator();
    QMEditorContentAnalyzer& analyzer = storage.analyzer();
    std::vector<std::pair<std::shared_ptr<const QMTextEmbeddedContent>, platform::TextRange>> emptied;
    std::vector<std::pair<std::shared_ptr<const QMTextEmbeddedContent>, platform::TextRange>> reduced;
    analyzer.enumerateEmbeddedContent(
        [&](const std::shared_ptr<const QMTextEmbeddedContent>& content, platform::TextRange range, qsizetype, bool&) {
            const QList<QMEmbeddedURLRef> drop = embeddedURLsToDrop(content->embeddedURLs(), types, context);
            if (drop.isEmpty())
                return;
            debugLog(QStringLiteral("Partially removing embedded content (%1) from group at ({%2, %3})")
                         .arg(urlsText(drop))
                         .arg(range.location)
                         .arg(range.length));
            // The group in the text is const, so the URLs are taken out of a copy. It keeps the
            // identifier, which is the key fullBleedItems() uses to find the group's handler.
            auto remaining = QMMutableTextEmbeddedContent::create(content->embeddedURLs(), content->identifier());
            remaining->removeEmbeddedURLs(drop);
            // With videos switched off, a group of one photo and one video is reduced, while a
            // group of videos alone is emptied.
            if (remaining->embeddedURLs().isEmpty())
                emptied.emplace_back(content, range);
            else
                reduced.emplace_back(remaining, range);
        });
    // Replacing an attribute does not change the text's length, so the ranges in `emptied` still
    // hold afterwards.
    if (mutator)
        for (const auto& [content, range] : reduced)
            mutator->addAttribute(QMTextAttributes::embeddedContent(), platform::attributeValue(content), range);

    std::sort(emptied.begin(), emptied.end(),
        [](const auto& a, const auto& b) { return a.second.location < b.second.location; });
    // Goes from the last group to the first: deleting at 10 leaves a group at 4 where it was,
    // while deleting at 4 first would move the one at 10.
    for (auto it = emptied.rbegin(); mutator && it != emptied.rend(); ++it) {
        const qsizetype p = it->second.location;
        mutator->removeEmbeddedContent(it->first);
        debugLog(QStringLiteral("Removed embedded content at location (%1)").arg(p));
        // One line break goes with the group, the one before it if there is one, else the one
        // after. If the removal leaves "A\n\nB" with p at 2, the break at 1 is deleted and "A\nB"
        // remains, without a blank line.
        if (analyzer.characterExistsForString(QStringLiteral("\n"), p - 1)) {
            debugLog(QStringLiteral("Deleting %1 - 1").arg(p));
            mutator->deleteCharactersInRange(platform::TextRange(p - 1, 1));
        } else if (analyzer.characterExistsForString(QStringLiteral("\n"), p)) {
            debugLog(QStringLiteral("Deleting %1").arg(p));
            mutator->deleteCharactersInRange(platform::TextRange(p, 1));
        }
    }
    storage.endEditing();
}

// Returns whether at least one picture could be loaded, not whether it was painted: with
// renderIntoContext off the images are still loaded, so a pass that does not draw gets the same
// answer as one that does.
bool QMPDFContext::drawLaidOutMedia(QPainter& painter, const LaidOutMedia& layout, const QMTextEmbeddedContent& content)
{
    // The rectangles are already in the painter's top-left paper space.
    bool drewAny = false;
    for (const auto& [path, rect] : layout) {
        // path.item is the picture's index in the group's URL list; a layout item without a URL is
        // passed over.
        if (path.item < 0 || path.item >= content.embeddedURLs().size())
            continue;
        const QImage image = imageForEmbeddedURL(*content.embeddedURLs().at(path.item));
        if (image.isNull())
            continue;
        drewAny = true;
        if (!m_state.renderIntoContext)
            continue;
        // The clip is intersected with the one in force, so without save and restore the next
        // picture would be clipped to this one's rectangle too and vanish if the two do not
        // overlap.
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        // Scales the image to the rectangle in both directions; its own aspect ratio is not
        // consulted here.
        painter.drawImage(rect, image);
        painter.restore();
    }
    return drewAny;
}

// Hands back a null image on failure, which drawLaidOutMedia() skips, and logs the reason if one
// was given.
QImage QMPDFContext::imageForEmbeddedURL(const QMEmbeddedURL& url)
{
    platform::ManagedObjectContext* context = m_state.entry ? m_state.entry->managedObjectContext() : nullptr;
    QString reason;
    QImage image = QMPDFMediaImages::imageForEmbeddedURL(url, context, &reason);
    if (image.isNull() && !reason.isEmpty())
        debugLog(reason);
    return image;
}
