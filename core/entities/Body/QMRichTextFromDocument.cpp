// Rich-text JSON document to editor text.

#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/foundation/Types/QMUUID.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <limits>

namespace {

using AttributesNode = EditorTextNode::AttributesNode;
using LineNode = EditorTextNode::LineNode;
using LineNodeType = EditorTextNode::LineNodeType;
using ListStyle = EditorTextNode::ListStyle;
using EmbeddedObjectNode = EditorTextNode::EmbeddedObjectNode;
using EmbeddedObjectType = EditorTextNode::EmbeddedObjectType;

// Strict parsing: text with characters a URL cannot hold (spaces, stray
// percent signs) is no URL rather than a silently re-encoded one.
std::optional<QUrl> validURL(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QVariantMap> rawAttributes(const EmbeddedObjectNode& object)
{
    if (!object.attributes)
        return std::nullopt;
    return object.attributes->rawValue();
}

// The shape of the link depends on the type. A photo's identifier follows the double slash, where
// a URL has its host; the other types have a single slash and then a path of two parts, the type's
// raw name and the identifier. Changing either shape changes the identity of links in existing
// documents.
QMEmbeddedURLRef momentLink(const EmbeddedObjectNode& object, const std::optional<QVariantMap>& attributes)
{
    if (!object.identifier)
        return nullptr;
    const QString text = object.type == EmbeddedObjectType::photo
        ? QStringLiteral("quillmark-moment://") + *object.identifier
        : QStringLiteral("quillmark-moment:/") + EmbeddedObjectNode::rawValue(object.type) + QLatin1Char('/')
            + *object.identifier;
    const std::optional<QUrl> url = validURL(text);
    if (!url)
        return nullptr;
    return QMEmbeddedURL::createWithMomentURL(*url, attributes);
}

// Searches for both outside-media types whatever the object's own type is, so the type of the
// result is the one the finder recognises. The object's raw attributes are not passed on here,
// unlike in the other link helpers. A null result does not lose the URL: buildTextStorage() still
// appends its text.
QMEmbeddedURLRef externalMediaLink(const EmbeddedObjectNode& object)
{
    if (!object.url)
        return nullptr;
    QMEmbeddedURLFinder finder({ QMEmbeddedURLTypeExternalAudio, QMEmbeddedURLTypeExternalVideo });
    const QList<QMEmbeddedURLFinderResult> results = finder.findEmbeddedURLs(QLatin1Char(' ') + *object.url);
    return results.isEmpty() ? nullptr : results.first().embeddedURL;
}

QMEmbeddedURLRef previewLink(const EmbeddedObjectNode& object, const std::optional<QVariantMap>& attributes)
{
    if (!object.url)
        return nullptr;
    QMEmbeddedURLFinder finder({ QMEmbeddedURLTypePreview });
    // The finder goes first, and its first match is taken. A URL it does not recognise still
    // becomes a preview link, made directly from the strictly parsed text; the attributes are
    // handed over on both ways.
    const QList<QMEmbeddedURLFinderResult> results = finder.findEmbeddedURLs(*object.url, attributes);
    if (!results.isEmpty())
        return results.first().embeddedURL;
    const std::optional<QUrl> url = validURL(*object.url);
    if (!url)
        return nullptr;
    return QMEmbeddedURL::create(*url, QMEmbeddedURLTypePreview, std::nullopt, std::nullopt, std::nullopt, attributes);
}

// An entry link is read back as the link the editor made it from, so that
// it survives a round trip through editor text. The finder supplies the
// link's HTML when it recognises the whole identifier text; any other
// absolute URL is kept as it is.
QMEmbeddedURLRef entryLink(const EmbeddedObjectNode& object, const std::optional<QVariantMap>& attributes)
{
    if (!object.entryID)
        return nullptr;
    const QString& text = *object.entryID;
    QMEmbeddedURLFinder finder({ QMEmbeddedURLTypeQuillmarkEntry });
    const QList<QMEmbeddedURLFinderResult> results = finder.findEmbeddedURLs(QLatin1Char(' ') + text);
    // The match has to cover the identifier exactly. Because of the space put in front, the text
    // starts at location 1: for a 20-character identifier the search text has 21 characters, and
    // just the range with location 1 and length 20 is accepted. A match on a part of the text
    // falls through to the plain URL below.
    if (!results.isEmpty() && results.first().range.location == 1 && results.first().range.length == text.size()
        && results.first().embeddedURL)
        return results.first().embeddedURL->copyWithAttributes(attributes);
    const std::optional<QUrl> url = validURL(text);
    // A bare word such as "abc" parses as a valid relative URL, so validity alone is not enough;
    // the scheme check rejects it.
    if (!url || url->scheme().isEmpty())
        return nullptr;
    return QMEmbeddedURL::create(
        *url, QMEmbeddedURLTypeQuillmarkEntry, std::nullopt, std::nullopt, std::nullopt, attributes);
}

QMEmbeddedURLRef codeBlockLink(const EmbeddedObjectNode& object, const std::optional<QVariantMap>& attributes,
    QMMarkdownToAttributedStringRenderer& renderer)
{
    if (!object.contents)
        return nullptr;
    // The renderer's own parser is preferred and the shared one with checkbox parsing is the
    // fallback. If neither exists the HTML is empty, and the link is still requested from the
    // contents.
    const std::shared_ptr<Remarkable> parser
        = renderer.remarkable() ? renderer.remarkable() : Remarkable::sharedWithCheckboxParsing();
    const QString html = parser ? parser->render(*object.contents) : QString();
    const QMEmbeddedURLRef link = renderer.renderableCodeBlockURL(*object.contents, html);
    // The attributes go onto a copy, so the link the renderer handed out is left as it was.
    return link ? link->copyWithAttributes(attributes) : nullptr;
}

bool isExternalMedia(EmbeddedObjectType type)
{
    return type == EmbeddedObjectType::externalAudio || type == EmbeddedObjectType::externalVideo;
}

} // namespace

platform::TextAttributes QMRichTextFromDocument::editorAttributes(const std::optional<AttributesNode>& attributes)
{
    platform::TextAttributes result;
    if (!attributes)
        return result;
    // Fields are independent: one that is absent or unreadable leaves its key out and does not
    // stop the others from being set.
    if (attributes->line)
        result.insert(QMTextAttributes::lineStyle(), platform::attributeValue(lineStyle(*attributes->line)));
    const std::pair<const std::optional<bool>&, const QString&> flags[] = {
        { attributes->bold, QMTextAttributes::bold() },
        { attributes->italic, QMTextAttributes::italic() },
        { attributes->inlineCode, QMTextAttributes::inlineCode() },
        { attributes->strikethrough, QMTextAttributes::strikethrough() },
        { attributes->autolink, QMTextAttributes::autoLinkURL() },
        { attributes->cursorPlacement, QMTextAttributes::cursorPlacement() },
    };
    for (const auto& [flag, key] : flags) {
        // Tests whether the field is present, not whether it is true; testing the value instead
        // would lose a stored false.
        if (flag)
            result.insert(key, *flag);
    }
    if (attributes->highlightedColor) {
        bool ok = false;
        const qulonglong value = attributes->highlightedColor->toULongLong(&ok, 16);
        // `ok` separates a colour that parses to 0 from text that is no number. "FF" is read as
        // 255, "red" is skipped without touching the other attributes.
        if (ok)
            result.insert(QMTextAttributes::highlighted(), RGBAHex(value));
    }
    if (attributes->linkURL) {
        if (const std::optional<QUrl> url = validURL(*attributes->linkURL))
            result.insert(QMTextAttributes::linkURL(), *url);
    }
    return result;
}

// Flattens the line's type into the separate arguments of a line style. The defaults describe a
// plain line, and each case changes just what its kind needs, so a header keeps indent 0 and a
// quote keeps header level 0. The level of a line type means header level for headers but
// indentation for quotes and lists.
std::shared_ptr<QMTextLineStyle> QMRichTextFromDocument::lineStyle(const LineNode& line)
{
    qint64 headerLevel = 0;
    QMTextLineListStyle listStyle = QMTextLineListStyleNone;
    qint64 listNumber = 0;
    bool isChecked = false;
    bool isQuoted = false;
    bool isCodeBlock = false;
    qint64 indentLevel = 0;
    switch (line.type.kind()) {
    case LineNodeType::Kind::header:
        headerLevel = line.type.level();
        break;
    case LineNodeType::Kind::quote:
        isQuoted = true;
        indentLevel = line.type.level();
        break;
    case LineNodeType::Kind::codeBlock:
        isCodeBlock = true;
        break;
    case LineNodeType::Kind::list: {
        indentLevel = line.type.level();
        // A list line without a style counts as bulleted.
        const ListStyle style = line.type.listStyle().value_or(ListStyle::bulleted());
        switch (style.kind()) {
        case ListStyle::Kind::bulleted:
            listStyle = QMTextLineListStyleBullet;
            break;
        case ListStyle::Kind::numbered:
            listStyle = QMTextLineListStyleNumbered;
            // Numbers are stored for numbered items alone; bullets and checkboxes keep 0.
            listNumber = style.number();
            break;
        case ListStyle::Kind::checkbox:
            // This list style stands for ticked and unticked checkboxes alike; `isChecked` tells
            // them apart.
            listStyle = QMTextLineListStyleChecked;
            isChecked = style.isChecked();
            break;
        }
        break;
    }
    }
    // A stored identifier is kept so that the line can be recognised again. For a line without
    // one, each call generates its own, so two conversions of the same line need not compare
    // equal.
    const QString identifier = line.identifier ? *line.identifier : QMTextLineStyle::generateIdentifier();
    return QMTextLineStyle::createWithHeaderLevel(
        headerLevel, listStyle, listNumber, isChecked, isQuoted, isCodeBlock, indentLevel, identifier);
}

// Chooses the helper by type; each helper returns null when its required field is missing, and
// callers must be ready for that.
QMEmbeddedURLRef QMRichTextFromDocument::embeddedURL(
    const EmbeddedObjectNode& object, QMMarkdownToAttributedStringRenderer* renderer)
{
    const std::optional<QVariantMap> attributes = rawAttributes(object);
    switch (object.type) {
    case EmbeddedObjectType::photo:
    case EmbeddedObjectType::audio:
    case EmbeddedObjectType::video:
    case EmbeddedObjectType::pdfAttachment:
        return momentLink(object, attributes);
    case EmbeddedObjectType::externalAudio:
    case EmbeddedObjectType::externalVideo:
        return externalMediaLink(object);
    case EmbeddedObjectType::markdown: {
        // buildTextStorage() passes one renderer for the whole document; the local one below
        // serves single calls and ends with them.
        if (renderer)
            return codeBlockLink(object, attributes, *renderer);
        QMMarkdownToAttributedStringRenderer ownRenderer;
        return codeBlockLink(object, attributes, ownRenderer);
    }
    case EmbeddedObjectType::entryLink:
        return entryLink(object, attributes);
    case EmbeddedObjectType::horizontalRuleLine:
        return QMEmbeddedURL::embeddedURLForHorizonalRuleLine(attributes);
    case EmbeddedObjectType::preview:
        return previewLink(object, attributes);
    }
    return nullptr;
}

QMRichTextPreviousAlteration QMRichTextFromDocument::previousAlteration(
    const std::optional<QMRichTextJSONDocument::MetadataNode>& meta)
{
    if (!meta)
        return QMRichTextPreviousAlteration::nothing;
    // "created" is tested first because it stands for the further clean-up. Metadata from
    // MetadataNode::current() has both "created" and small lines removed, and must give
    // removedBlankLineAboveHeader; with the tests swapped it would report the lesser state.
    if (meta->created)
        return QMRichTextPreviousAlteration::removedBlankLineAboveHeader;
    if (meta->smallLinesRemoved.value_or(false))
        return QMRichTextPreviousAlteration::removedAllSmallLines;
    return QMRichTextPreviousAlteration::nothing;
}

// Example: a letter followed by an emoji made of a surrogate pair has 3 units. Limit 3 keeps all,
// limit 1 is a boundary and keeps 1, and limit 2 falls inside the pair, so the cut moves back to
// 1.
qsizetype QMRichTextFromDocument::cutLength(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.size();
    if (limit <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(limit);
    if (finder.isAtBoundary())
        return limit;
    const qsizetype previous = finder.toPreviousBoundary();
    // No earlier boundary is reported as -1, which becomes an empty cut rather than a negative
    // length.
    return previous < 0 ? 0 : previous;
}

std::shared_ptr<QMRichTextStorage> QMRichTextFromDocument::buildTextStorage(
    const QMRichTextJSONDocument& document, std::optional<qint64> characterLimit)
{
    auto storage = std::make_shared<QMRichTextStorage>();
    // Has to come before the first append, so that no text enters the storage while styling is on.
    storage->stylist()->setSkipStyling(true);
    storage->beginEditing();

    // Without a usable limit the largest length stands in, so both comparisons below stay false
    // and need no separate case.
    const qsizetype limit = characterLimit && *characterLimit >= 1 ? static_cast<qsizetype>(*characterLimit)
                                                                   : std::numeric_limits<qsizetype>::max();
    QSet<QString> seenIdentifiers;
    std::unique_ptr<QMMarkdownToAttributedStringRenderer> renderer; // made for the first "markdown" object

    for (const EditorTextNode& node : document.contents) {
        // Strictly greater: at exactly the limit one more node is still converted. With limit 10
        // and nodes of 6, 4 and 5 units, the text grows to 15 and is cut to 10. The extra node
        // lets the cut see whether its first character, say a combining accent, belongs to the
        // cluster ending at the limit.
        if (storage->length() > limit)
            break;
        if (node.kind() == EditorTextNode::Kind::text) {
            storage->append(platform::AttributedString(node.text(), editorAttributes(node.attributes())));
            continue;
        }
        // Gathered per node: all links of one node go into one embedded content, not one each.
        QList<QMEmbeddedURLRef> links;
        QStringList linkTexts;
        for (const EmbeddedObjectNode& object : node.embeddedObjects()) {
            if (object.type == EmbeddedObjectType::markdown && !renderer)
                renderer = std::make_unique<QMMarkdownToAttributedStringRenderer>();
            if (const QMEmbeddedURLRef link = embeddedURL(object, renderer.get())) {
                // The set spans the whole document, not just this node. A repeated link is left
                // out, and `continue` also skips its link text below. A node whose links are all
                // repeats adds no placeholder.
                const QString identifier = link->identifier();
                // Repeated rules are all shown.
                if (seenIdentifiers.contains(identifier) && identifier != QMEmbeddedURL::horizontalRuleURLText())
                    continue;
                seenIdentifiers.insert(identifier);
                links.append(link);
            }
            // Reached also when no link could be made, so outside media that the finder does not
            // recognise remains in the text as its URL.
            if (isExternalMedia(object.type) && object.url)
                linkTexts.append(*object.url);
        }
        if (!links.isEmpty()) {
            // A new UUID is passed for each group, so building the same document twice gives
            // different ones.
            const auto content = QMTextEmbeddedContent::create(links, QMHyphenatedUUIDString());
            storage->append(QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(content));
        }
        // Held back until now so that the texts follow the placeholder of the whole group.
        for (const QString& text : linkTexts)
            storage->append(platform::AttributedString(text));
    }

    // Cuts the raw text, before the alterer runs, so the returned text can end up shorter than the
    // limit even when the document had more. With 15 units and a cut at 10, the 5 units from
    // position 10 are deleted.
    if (storage->length() > limit) {
        const qsizetype keep = cutLength(storage->string(), limit);
        storage->replaceCharacters(platform::TextRange(keep, storage->length() - keep), QString());
    }
    storage->endEditing();

    // Runs after endEditing() because the alterer opens an editing block of its own. It changes
    // the storage in place, so the same pointer is returned.
    QMRichTextAlterer alterer(storage, previousAlteration(document.meta));
    alterer.process();
    return storage;
}

platform::AttributedString QMRichTextFromDocument::attributedString(const QMRichTextJSONDocument& document)
{
    const std::shared_ptr<QMRichTextStorage> storage = buildTextStorage(document);
    return textWithOnlyQuillmarkAttributes(*storage);
}
