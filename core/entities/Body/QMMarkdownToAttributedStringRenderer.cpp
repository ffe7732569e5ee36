// The markdown renderer: walking parsed node trees into editor text with inline traits, paragraph
// line styles, lists and the default paragraph style.
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Body/QMRichTextAlterer.h"
#include "core/entities/Editor/QMAttributedStringTrimming.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"
#include "core/foundation/Support/QMCoreBundle.h"
#include "core/foundation/Text/QMLineBreaks.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/text/RegularExpression.h"

#include <QColor>
#include <QFile>
#include <QUuid>

#include <charconv>
#include <cmath>
#include <functional>
#include <mutex>

namespace {

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;
using Kind = MarkdownNode::Kind;
using TextRef = QMMarkdownToAttributedStringRenderer::TextRef;

// Guards g_defaultParagraphStyle, which defaultParagraphStyle() fills on first use and
// setDefaultParagraphStyle() replaces.
std::mutex g_paragraphStyleLock;
// Empty until first read or set. The constructor copies the value into m_paragraphStyle, so a
// later change reaches only renderers constructed after it.
std::optional<platform::ParagraphStyle> g_defaultParagraphStyle;

TextRef makeText(const QString& string, const TextAttributes& attributes)
{
    return std::make_shared<MutableAttributedString>(string, attributes);
}

// Takes the map by value, so the caller's attributes stay unflagged for sibling nodes, while flags
// of nested nodes add up: strong inside emphasis carries both bold and italic.
TextAttributes withFlag(TextAttributes attributes, const QString& key)
{
    attributes.insert(key, true);
    return attributes;
}

// A copy of `attributes` whose line style is a mutable copy of the one there
// (or a new style) changed by `change`; the identifier is kept.
TextAttributes withLineStyle(TextAttributes attributes, const std::function<void(QMMutableTextLineStyle&)>& change)
{
    // Null when the attributes hold no line style. An existing style is copied before the change,
    // because text already rendered may point at the same object.
    const auto existing = platform::attributeObject<QMTextLineStyle>(attributes.value(QMTextAttributes::lineStyle()));
    const std::shared_ptr<QMMutableTextLineStyle> style
        = existing ? existing->mutableCopy() : QMMutableTextLineStyle::create();
    change(*style);
    attributes.insert(QMTextAttributes::lineStyle(), platform::attributeValue(style));
    return attributes;
}

// Gives null when the character carries no line style. applyAutoTitle() makes sure the text is not
// empty before it asks for index 0.
std::shared_ptr<const QMTextLineStyle> lineStyleAt(const AttributedString& text, qsizetype index)
{
    return platform::attributeObject<QMTextLineStyle>(text.attribute(QMTextAttributes::lineStyle(), index));
}

// An empty line counts as blank, and so does one holding only its line break, since breaks are
// white space to QChar::isSpace().
bool isBlankLine(QStringView line)
{
    for (const QChar character : line) {
        if (!character.isSpace())
            return false;
    }
    return true;
}

// A value that holds no line style is not code, so callers can pass a missing attribute straight
// in.
bool isCodeLineStyle(const QVariant& value)
{
    const auto style = platform::attributeObject<QMTextLineStyle>(value);
    return style && style->isCodeBlock();
}

// Whether `shown`, left as bare text, is what the editor marks as an address
// by itself and opens at `destination`: only such a link can do without its
// destination, which the editor would otherwise drop on the first edit of
// the line ("example.com/y") or open elsewhere ("www.x.org" opens over http).
bool editorMarksAsAddress(const QString& shown, const QUrl& destination)
{
    const std::optional<platform::TextCheckingResult> found
        = QMEditorContentFixerSteps::urlDetectionRegex().firstMatch(shown);
    // The match has to cover the whole text: "see example.com" contains an address but starts
    // before it, so that link keeps its explicit destination.
    if (!found || found->range() != TextRange(0, shown.size()))
        return false;
    QUrl opened(shown);
    if (opened.scheme().isEmpty())
        opened = QUrl(QStringLiteral("http://") + shown);
    return opened.toString(QUrl::FullyEncoded) == destination.toString(QUrl::FullyEncoded);
}

// The editor's highlight colour: the palette's, as it is now.
QColor highlightedTextColor()
{
    return qm_highlightedText();
}

// The shortest decimal text that reads back as `value`, always with a
// fractional part ("17.0").
template <typename Float> QString shortestDecimal(Float value)
{
    // The shortest form of a double takes at most 24 characters, as in "-1.7976931348623157e+308",
    // so the buffer is large enough. std::to_chars writes no terminating zero, which is why the
    // length is passed on below.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 17 is printed as "17" and gets ".0", while 12.5 stays as it is. Exponent forms, infinities
    // and NaN are left alone, as a suffix would spoil them.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// "<code>" + the text with "<" escaped once + "</code>".
QString escapedTableInlineCode(const QString& code)
{
    QString escaped = code;
    // Escaping every "<" turns one that was already escaped into a double backslash form, which
    // the next line folds back. Both "a<b" and "a\<b" end up as "a\<b".
    escaped.replace(QStringLiteral("<"), QStringLiteral("\\<"));
    escaped.replace(QStringLiteral("\\\\<"), QStringLiteral("\\<"));
    return QStringLiteral("<code>") + escaped + QStringLiteral("</code>");
}

// The delimiter cell for one table column, without its leading bar. A missing alignment and
// `natural` both give plain dashes, and every form is five characters wide.
QString alignmentMarker(const std::optional<MarkdownNode::Alignment>& alignment)
{
    if (!alignment)
        return QStringLiteral(" --- ");
    switch (*alignment) {
    case MarkdownNode::Alignment::left:
        return QStringLiteral(":--- ");
    case MarkdownNode::Alignment::right:
        return QStringLiteral(" ---:");
    case MarkdownNode::Alignment::center:
        return QStringLiteral(":---:");
    case MarkdownNode::Alignment::natural:
        break;
    }
    return QStringLiteral(" --- ");
}

// A storage owns its stylist: each result gets a new one with the
// renderer's stylist settings.
std::unique_ptr<QMTextStylist> stylistForStorage(const QMTextStylist& settings)
{
    // The settings are copied one by one, so a setting added to QMTextStylist reaches rendered
    // storages only once it is copied here too.
    auto stylist = std::make_unique<QMTextStylist>();
    stylist->setUseVariableFontSizeForHeaders(settings.useVariableFontSizeForHeaders());
    stylist->setRichTextMode(settings.richTextMode());
    stylist->setDisableSpecialParagraphBasedStyling(settings.disableSpecialParagraphBasedStyling());
    stylist->setMakeLinksNonClickable(settings.makeLinksNonClickable());
    stylist->setUseParagraphSpacingTechniqueForHeaders(settings.useParagraphSpacingTechniqueForHeaders());
    stylist->setUseStrikethoughForCheckedListLines(settings.useStrikethoughForCheckedListLines());
    stylist->setSkipStyling(settings.skipStyling());
    stylist->setStyleForPDF(settings.styleForPDF());
    stylist->setBaseFont(settings.baseFont());
    stylist->setBaseParagraphStyle(settings.baseParagraphStyle());
    stylist->setDefaultIndentForBaseParagraphStyle(settings.defaultIndentForBaseParagraphStyle());
    stylist->setAdjustTabStopsBy(settings.adjustTabStopsBy());
    stylist->setEditorConfig(settings.editorConfig());
    return stylist;
}

} // namespace

// ---- Construction and settings ----

QMMarkdownToAttributedStringRenderer::QMMarkdownToAttributedStringRenderer()
    : QMMarkdownToAttributedStringRenderer(nullptr)
{
}

// A null parser is accepted: remarkable() then fetches the shared checkbox-parsing one when it is
// first needed.
QMMarkdownToAttributedStringRenderer::QMMarkdownToAttributedStringRenderer(std::shared_ptr<Remarkable> remarkable)
    : m_stylist(std::make_shared<QMTextStylist>())
    , m_remarkable(std::move(remarkable))
    , m_paragraphStyle(defaultParagraphStyle())
{
}

const std::shared_ptr<Remarkable>& QMMarkdownToAttributedStringRenderer::remarkable() const
{
    if (!m_remarkable)
        m_remarkable = Remarkable::sharedWithCheckboxParsing();
    return m_remarkable;
}

QMMarkdownToAttributedStringRenderer::~QMMarkdownToAttributedStringRenderer() = default;

// Returns a copy made while the lock is held, so the caller's style cannot change under it when
// another thread sets a new default.
platform::ParagraphStyle QMMarkdownToAttributedStringRenderer::defaultParagraphStyle()
{
    std::lock_guard lock(g_paragraphStyleLock);
    if (!g_defaultParagraphStyle) {
        // Without a default set beforehand, the first call creates one with no explicit tab stops
        // and a tab every 40 units, and later calls return that same style.
        platform::ParagraphStyle style;
        style.tabStops.clear();
        style.defaultTabInterval = 40;
        g_defaultParagraphStyle = style;
    }
    return *g_defaultParagraphStyle;
}

void QMMarkdownToAttributedStringRenderer::setDefaultParagraphStyle(const platform::ParagraphStyle& style)
{
    std::lock_guard lock(g_paragraphStyleLock);
    g_defaultParagraphStyle = style;
}

void QMMarkdownToAttributedStringRenderer::setFont(const std::optional<QFont>& font)
{
    // Passing no font clears m_font, so baseAttributes() falls back to 17 points, but the stylist
    // keeps the base font it had.
    m_font = font;
    // The stylist is held by shared pointer, so this also changes the base font for anyone else
    // who holds the one given to setStylist().
    if (m_stylist && font)
        m_stylist->setBaseFont(*font);
}

void QMMarkdownToAttributedStringRenderer::setStylist(std::shared_ptr<QMTextStylist> stylist)
{
    // Null is replaced by a fresh stylist because renderParsedMarkdown() dereferences m_stylist
    // unchecked. A font set earlier is not passed to the new stylist, so call setFont() after this
    // to have it use that font.
    m_stylist = stylist ? std::move(stylist) : std::make_shared<QMTextStylist>();
}

TextAttributes QMMarkdownToAttributedStringRenderer::baseAttributes() const
{
    // These attributes are the starting point of a render: each node kind adds its own traits to a
    // copy on the way down the tree.
    QFont font;
    if (m_font) {
        font = *m_font;
    } else {
        font.setPointSizeF(17);
    }
    TextAttributes attributes;
    attributes.insert(platform::AttributeName::font, QVariant::fromValue(font));
    attributes.insert(platform::AttributeName::paragraphStyle, QVariant::fromValue(m_paragraphStyle));
    return attributes;
}

// ---- Rendering entry points ----

TextRef QMMarkdownToAttributedStringRenderer::renderMarkdown(const QString& markdown)
{
    if (markdown.isEmpty())
        return std::make_shared<MutableAttributedString>();
    return renderMarkdown(markdown, baseAttributes(), true);
}

TextRef QMMarkdownToAttributedStringRenderer::renderMarkdown(const QString& markdown, const TextAttributes& attributes)
{
    return renderMarkdown(markdown, attributes, true);
}

TextRef QMMarkdownToAttributedStringRenderer::renderMarkdownWithDefaultAttributes(
    const QString& markdown, bool applyDefaultAttributes, bool trimWhitespace)
{
    if (markdown.isEmpty())
        return std::make_shared<MutableAttributedString>();
    // Without the default attributes the nodes start from an empty map, so the text gets no font
    // or paragraph style from baseAttributes().
    return renderMarkdown(markdown, applyDefaultAttributes ? baseAttributes() : TextAttributes(), trimWhitespace);
}

TextRef QMMarkdownToAttributedStringRenderer::renderMarkdown(
    const QString& markdown, const TextAttributes& attributes, bool trimWhitespace)
{
    // Empty markdown skips the parser and the storage, so the result is a plain empty string even
    // when no trimming was asked for.
    if (markdown.isEmpty())
        return std::make_shared<MutableAttributedString>();
    return renderParsedMarkdown(remarkable()->parse(markdown), attributes, trimWhitespace);
}

TextRef QMMarkdownToAttributedStringRenderer::renderParsedMarkdown(const QList<MarkdownNode>& nodes)
{
    return renderParsedMarkdown(nodes, baseAttributes(), true);
}

TextRef QMMarkdownToAttributedStringRenderer::renderParsedMarkdown(
    const QList<MarkdownNode>& nodes, const TextAttributes& attributes, bool trimWhitespace)
{
    // Nodes that render to nothing are already left out of this list, so join() puts no separators
    // around them.
    const QList<TextRef> parts = renderNodes(nodes, attributes);
    const QString separator = m_usesSingleReturnParagraphBreaks ? QStringLiteral("\n") : QStringLiteral("\n\n");
    const TextRef text = join(parts, separator, attributes);
    // Runs before the text enters the storage, so that the storage receives the first line already
    // marked as a heading.
    applyAutoTitle(*text);

    auto storage = std::make_shared<QMRichTextStorage>(stylistForStorage(*m_stylist));
    storage->replaceCharacters(TextRange(0, storage->length()), *text);

    if (m_shouldRemoveSmallLines) {
        // With nothing altered before, processing runs every small-line pass
        // inside one edit of the storage.
        QMRichTextAlterer alterer(storage, QMRichTextPreviousAlteration::nothing);
        alterer.process();
    }

    // Untrimmed callers get the live storage itself, with its own stylist. With trimming the
    // result is a plain attributed string instead.
    if (!trimWhitespace)
        return storage;
    // The cast selects a copy of the text and attributes alone, so trimming works on a separate
    // string and leaves the storage as it is.
    auto trimmed = std::make_shared<MutableAttributedString>(static_cast<const AttributedString&>(*storage));
    qm_trimWhitespace(*trimmed);
    return trimmed;
}

platform::AttributedString QMMarkdownToAttributedStringRenderer::renderMarkdownToEmbeddedContentString(
    const QString& markdown)
{
    // The whole markdown becomes one embedded block: the parser's HTML is what it displays, and
    // the markdown travels along as its source.
    return renderableCodeBlockAttributedString(markdown, remarkable()->render(markdown), baseAttributes());
}

QMEmbeddedURLRef QMMarkdownToAttributedStringRenderer::renderMarkdownToEmbeddedURL(const QString& markdown)
{
    return renderableCodeBlockURL(markdown, remarkable()->render(markdown));
}

// ---- Renderable code blocks ----

QString QMMarkdownToAttributedStringRenderer::codeBlockStyleSheet() const
{
    QString style = QStringLiteral("<style type=\"text/css\" media=\"screen\">");
    // The number is printed in its own precision. A float preference of 12.1 gives "12.1", whereas
    // widened to double first it would give "12.100000381469727".
    const QString sizeText
        = m_font ? shortestDecimal(double(m_font->pointSizeF())) : shortestDecimal(float(QMPrefs::shared().fontSize()));
    QFile file(QMCoreBundle::bundle().pathForResource(QStringLiteral("code-block-web-view"), QStringLiteral("css")));
    // When the sheet cannot be opened, the style element is still written but stays empty, and the
    // page is built without it.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QString sheet = QString::fromUtf8(file.readAll());
        sheet.replace(QStringLiteral("<fontsize>"), sizeText);
        bool ok = false;
        const float size = sizeText.toFloat(&ok);
        // Code is set at 76 percent of the text size, rounded up to a whole number: 17 * 0.76 =
        // 12.92 becomes 13, written as "13.0".
        const float codeSize = std::ceil((ok ? size : 0.0f) * 0.76f);
        sheet.replace(QStringLiteral("<codeblockfontsize>"), shortestDecimal(codeSize));
        style += sheet;
    }
    style += QStringLiteral("</style>");
    return style;
}

QMEmbeddedURLRef QMMarkdownToAttributedStringRenderer::renderableCodeBlockURL(
    const QString& code, const QString& html) const
{
    // Each call makes a new identifier, so two blocks with the same code still have different
    // URLs. Do not compare these URLs to find equal content.
    const QUrl url(QStringLiteral("quillmark-renderable-code-block://")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QString page = QStringLiteral("<head> ") + codeBlockStyleSheet()
        + QStringLiteral(" <meta name='viewport' content='width=device-width, initial-scale=1.0' /> "
                         "</head> <body style='margin:0'> <div id='root' > ")
        + html + QStringLiteral(" </div> </body>");
    // The embed keeps both the finished page and `code`, the text it was made from.
    return QMEmbeddedURL::create(url, QMEmbeddedURLTypeRenderableCodeBlock, page, std::nullopt, code, std::nullopt);
}

platform::AttributedString QMMarkdownToAttributedStringRenderer::renderableCodeBlockAttributedString(
    const QString& code, const QString& html, const TextAttributes& attributes) const
{
    const auto content = QMTextEmbeddedContent::create({ renderableCodeBlockURL(code, html) });
    return QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(content, attributes);
}

// ---- Title ----

void QMMarkdownToAttributedStringRenderer::applyAutoTitle(MutableAttributedString& text) const
{
    if (!m_shouldAutoTitleFirstLine || text.length() == 0)
        return;
    const QString& string = text.string();
    qsizetype end = 0;
    // Finds the length of the first line, without its break. A text with no break is taken whole.
    while (end < string.size() && !qm_isLineBreak(string.at(end)))
        ++end;
    // The limit itself is already too long: with a limit of 50, a line of 49 characters becomes a
    // heading and one of 50 does not.
    if (end >= m_maxLengthForFirstLineAsHeader)
        return;
    const auto existing = lineStyleAt(text, 0);
    const std::shared_ptr<QMMutableTextLineStyle> style
        = existing ? existing->mutableCopy() : QMMutableTextLineStyle::create();
    // A first line that already has a block style or a heading level keeps it; the automatic title
    // only applies to ordinary text.
    if (style->hasBlockStyle() || style->headerLevel() > 0)
        return;
    style->setHeaderLevel(1);
    // The range stops before the line break, so the break keeps the attributes it had.
    text.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(style), TextRange(0, end));
}

// ---- Nodes ----

QList<TextRef> QMMarkdownToAttributedStringRenderer::renderNodes(
    const QList<MarkdownNode>& nodes, const TextAttributes& attributes)
{
    QList<TextRef> parts;
    for (const MarkdownNode& node : nodes) {
        // render() returns null for nodes that show nothing, such as footnote return links and
        // unknown nodes. Dropping them here lets join() dereference every part.
        if (TextRef part = render(node, attributes))
            parts.append(std::move(part));
    }
    return parts;
}

TextRef QMMarkdownToAttributedStringRenderer::join(
    const QList<TextRef>& parts, const QString& separator, const TextAttributes& attributes)
{
    auto result = std::make_shared<MutableAttributedString>();
    // Points into `parts`, which owns the strings for the whole call, so it stays valid from one
    // round to the next.
    const MarkdownStringNode* previousNode = nullptr;
    bool first = true;
    for (const TextRef& part : parts) {
        if (!first && !separator.isEmpty()) {
            TextAttributes separatorAttributes = attributes;
            // A list item can say how the break after it should look. Its values are laid over the
            // base attributes, so the break carries the item's line style while font and the rest
            // stay.
            if (previousNode && previousNode->joiningLineSeparatorAttrs()) {
                const TextAttributes& overlay = *previousNode->joiningLineSeparatorAttrs();
                for (auto it = overlay.cbegin(); it != overlay.cend(); ++it)
                    separatorAttributes.insert(it.key(), it.value());
            }
            qm_appendString(*result, separator, separatorAttributes);
        }
        result->append(*part);
        // Null for every part that is not a MarkdownStringNode. The joined result is itself a
        // plain string, so a separator hint works only in the join that directly takes the item.
        previousNode = dynamic_cast<const MarkdownStringNode*>(part.get());
        first = false;
    }
    return result;
}

TextRef QMMarkdownToAttributedStringRenderer::render(const MarkdownNode& node, const TextAttributes& attributes)
{
    // Separators get the same attributes as the children, so the blank line between two paragraphs
    // of a quote is quoted as well.
    const auto children = [&](const TextAttributes& childAttributes, const QString& separator) {
        return join(renderNodes(node.children(), childAttributes), separator, childAttributes);
    };
    const auto items = [&](const QList<MarkdownNode>& list, const QString& separator) {
        return join(renderNodes(list, attributes), separator, attributes);
    };

    switch (node.kind) {
    case Kind::blockQuote:
        // withLineStyle() builds on the style already present, so a code block inside the quote is
        // both quoted and code.
        return children(withLineStyle(attributes, [](QMMutableTextLineStyle& style) { style.setIsQuoted(true); }),
            QStringLiteral("\n\n"));
    case Kind::codeBlock:
        return makeText(
            node.text(), withLineStyle(attributes, [](QMMutableTextLineStyle& style) { style.setIsCodeBlock(true); }));
    case Kind::emphasis:
        return children(withFlag(attributes, QMTextAttributes::italic()), QString());
    case Kind::inlineCode:
    case Kind::htmlTag:
        return makeText(node.text(), withFlag(attributes, QMTextAttributes::inlineCode()));
    case Kind::link:
        return renderLink(node, attributes);
    case Kind::heading: {
        const int level = node.level();
        return children(
            withLineStyle(attributes, [level](QMMutableTextLineStyle& style) { style.setHeaderLevel(level); }),
            QString());
    }
    case Kind::htmlBlock:
        // Raw HTML goes through the parser's own render() and is shown as an embedded block, with
        // the HTML text kept as its source.
        return std::make_shared<MutableAttributedString>(
            renderableCodeBlockAttributedString(node.text(), remarkable()->render(node.text()), attributes));
    case Kind::image: {
        // The image is written back as markdown from its title and source, so that the embed has
        // both a source text and a page rendered from it.
        const QString markdown = QStringLiteral("![") + node.title() + QStringLiteral("](") + node.source().toString()
            + QStringLiteral(")");
        return std::make_shared<MutableAttributedString>(
            renderableCodeBlockAttributedString(markdown, remarkable()->render(markdown), attributes));
    }
    case Kind::paragraph:
        // Only a paragraph made up of a single image is dropped when images are excluded. An image
        // with text beside it is still rendered.
        if (!m_includesImages && node.children().size() == 1 && node.children().first().kind == Kind::image)
            return nullptr;
        return children(attributes, QString());
    case Kind::strong:
        return children(withFlag(attributes, QMTextAttributes::bold()), QString());
    case Kind::text:
        return makeText(node.text(), attributes);
    case Kind::strikethrough:
        return children(withFlag(attributes, QMTextAttributes::strikethrough()), QString());
    case Kind::mark: {
        TextAttributes marked = attributes;
        // The colour is read at render time and stored in the text, so text rendered earlier keeps
        // the colour it was given.
        marked.insert(QMTextAttributes::highlighted(), highlightedTextColor());
        return children(marked, QString());
    }
    case Kind::bulletList:
    case Kind::orderedList:
        return items(node.items(), QStringLiteral("\n"));
    case Kind::listItem:
        return renderListItem(node, attributes);
    case Kind::footnoteSection:
        return children(attributes, QStringLiteral("\n"));
    case Kind::footnoteLink:
        // Footnote numbers count from zero in the tree and from one on screen: number 0 is shown
        // as a superscript 1. The footnote itself below uses the same shift, which keeps the two
        // in step.
        return makeText(superscriptDigits(QString::number(node.number() + 1)), attributes);
    case Kind::footnote: {
        TextRef result
            = makeText(superscriptDigits(QString::number(node.number() + 1) + QStringLiteral(" ")), attributes);
        result->append(*children(attributes, QString()));
        return result;
    }
    case Kind::footnoteReturnLink:
        return nullptr;
    case Kind::table:
        return renderTable(node.headerCells(), node.rows(), attributes);
    case Kind::tableRow:
        return renderTableRow(node, attributes);
    case Kind::tableCell:
        return renderTableCell(node, attributes);
    case Kind::unknown:
        QMLogError(
            "Error parsing markdown. Some content could not be rendered. Skipping this content and parsing the rest "
            "of the markdown as best we can. %@",
            node.notes().value_or(QStringLiteral("(null)")));
        return nullptr;
    case Kind::hardbreak:
        // Inside a list item this break does not usually survive as "\n": renderListItem() turns
        // it into a line separator so that the item stays one paragraph.
        return makeText(QStringLiteral("\n"), attributes);
    case Kind::hr:
        return std::make_shared<MutableAttributedString>(QMTextAttributes::attrStringForHorizontalRule());
    }
    // Reached only for a value that none of the cases handles; the caller then skips the node as
    // it does any null part.
    return nullptr;
}

TextRef QMMarkdownToAttributedStringRenderer::renderLink(const MarkdownNode& link, const TextAttributes& attributes)
{
    TextAttributes linked = attributes;
    linked.insert(QMTextAttributes::linkURL(), link.destination());
    // The children are rendered with the link attribute already in place, so bold or code inside
    // the link carries it too.
    TextRef rendered = join(renderNodes(link.children(), linked), QString(), linked);

    const QString shown = rendered->string();
    // A link is a candidate for an automatic one when its text equals its destination, either in
    // full or, as tried below, without the scheme.
    bool automatic = shown == link.destination().toString(QUrl::FullyEncoded);
    if (!automatic) {
        // An invalid destination has no usable form without a scheme, so the link stays explicit.
        if (!link.destination().isValid())
            return rendered;
        QUrl withoutScheme = link.destination();
        withoutScheme.setScheme(QString());
        QString absolute = withoutScheme.isValid() ? withoutScheme.toString(QUrl::FullyEncoded) : QString();
        if (absolute.startsWith(QStringLiteral("//")))
            absolute.remove(0, 2);
        automatic = absolute == shown;
    }
    if (!automatic || !editorMarksAsAddress(shown, link.destination()))
        return rendered;
    // The explicit destination is removed before the automatic flag is set, so the text never
    // leaves here with both.
    rendered->removeAttribute(QMTextAttributes::linkURL(), TextRange(0, rendered->length()));
    rendered->addAttribute(QMTextAttributes::autoLinkURL(), true, TextRange(0, rendered->length()));
    return rendered;
}

TextRef QMMarkdownToAttributedStringRenderer::renderListItem(const MarkdownNode& item, const TextAttributes& attributes)
{
    const auto existing = platform::attributeObject<QMTextLineStyle>(attributes.value(QMTextAttributes::lineStyle()));
    const std::shared_ptr<QMMutableTextLineStyle> style
        = existing ? existing->mutableCopy() : QMMutableTextLineStyle::create();
    // The copy would otherwise share its identifier with the style it came from, and separate
    // items have to be told apart.
    style->uniquifyIdentifier();
    // Each item starts at level 1. Every enclosing item adds one when it processes its lines, so
    // an item nested three deep goes from 1 to 2 to 3.
    style->setIndentLevel(1);
    // The presence of a value makes this a task item, whether ticked or not, and it wins over a
    // number. Only without it does the index decide between numbered and bullet.
    if (!item.isChecked()) {
        if (item.index()) {
            style->setListStyle(QMTextLineListStyleNumbered);
            style->setListNumber(*item.index());
        } else {
            style->setListStyle(QMTextLineListStyleBullet);
        }
    } else {
        style->setListStyle(QMTextLineListStyleChecked);
        style->setIsChecked(*item.isChecked());
    }

    // The children get the incoming attributes, not the item's style, because the marker belongs
    // on the first line only. The loop below decides line by line.
    const TextRef content = join(renderNodes(item.children(), attributes), QStringLiteral("\n"), attributes);
    // `content` is only read from here on, and all changes go to this copy. The line ranges come
    // from `content`, so any edit of `node` has to keep its length.
    auto node = std::make_shared<MarkdownStringNode>(*content);
    const QString lineStyleKey = QMTextAttributes::lineStyle();
    if (content->length() == 0) {
        // An empty item has no character to carry its style, so the style is handed to the break
        // that follows it.
        node->setJoiningLineSeparatorAttrs(TextAttributes { { lineStyleKey, platform::attributeValue(style) } });
        return node;
    }

    bool firstLineStyled = false;
    bool afterCode = false;
    const QMEditorContentAnalyzer analyzer(*content);
    analyzer.enumerateFullLineTextInRange(
        TextRange(0, content->length()), [&](TextRange line, const std::shared_ptr<const QMTextLineStyle>& lineStyle) {
            const std::shared_ptr<QMMutableTextLineStyle> lineCopy
                = lineStyle ? lineStyle->mutableCopy() : QMMutableTextLineStyle::create();
            lineCopy->uniquifyIdentifier();
            if (lineStyle && lineStyle->isListItem()) {
                // A nested list moves one level in; its numbers stay.
                const qint64 number = lineCopy->listNumber();
                // The number is saved before the level changes and written back after, so the
                // result does not depend on what setting the level does to it.
                lineCopy->setIndentLevel(lineCopy->indentLevel() + 1);
                lineCopy->setListNumber(number);
                node->addAttribute(lineStyleKey, platform::attributeValue(lineCopy), line);
                firstLineStyled = true;
            } else if (!firstLineStyled) {
                // Only the list details are taken from the item's style, so an item that begins
                // with a heading or a quote keeps that as well.
                lineCopy->copyOnlyListInfoFromStyle(*style);
                node->addAttribute(lineStyleKey, platform::attributeValue(lineCopy), line);
                firstLineStyled = true;
            } else if (lineStyle && lineStyle->isCodeBlock()) {
                // Code in an item stays lines of code: joined into the
                // item's paragraph it would be saved as prose.
                afterCode = true;
            } else if (line.location > 0 && content->string().at(line.location - 1) == u'\n' && !afterCode) {
                // A further paragraph of the item continues its paragraph.
                const QVariant previous = content->attribute(lineStyleKey, line.location - 1);
                if (platform::attributeObject<QMTextLineStyle>(previous))
                    node->addAttribute(lineStyleKey, previous, line);
                // A line separator replaces the break, so paragraphs "one" and "two" of an item
                // become two lines of a single list paragraph. One character is swapped for one,
                // which keeps the remaining ranges valid.
                node->replaceCharacters(TextRange(line.location - 1, 1), QString(QChar(0x2028)));
            } else {
                // A line that cannot continue the item's paragraph (after
                // code, say) is one of its own.
                node->addAttribute(lineStyleKey, platform::attributeValue(lineCopy), line);
                firstLineStyled = true;
                // Blank lines after code keep the flag, and the first line with text clears it.
                // After code, "text" stands as its own line and a following "more" is joined to it
                // again.
                afterCode = afterCode && isBlankLine(QStringView(content->string()).mid(line.location, line.length));
            }
            return true;
        });

    // The line break to the next item is no code line of this one.
    const QVariant last = node->attribute(lineStyleKey, node->length() - 1);
    // The style of the item's last character goes to the following break. The early return for
    // empty content guarantees that there is such a character.
    if (platform::attributeObject<QMTextLineStyle>(last) && !isCodeLineStyle(last))
        node->setJoiningLineSeparatorAttrs(TextAttributes { { lineStyleKey, last } });
    return node;
}

// ---- Tables ----

TextRef QMMarkdownToAttributedStringRenderer::renderTableCell(
    const MarkdownNode& cell, const TextAttributes& attributes)
{
    QList<MarkdownNode> children = cell.children();
    for (MarkdownNode& child : children) {
        // The table is put back together from the plain strings of its cells, where an inline-code
        // attribute would be lost. Writing the tags into the text keeps the code marked.
        if (child.kind == Kind::inlineCode)
            child = MarkdownNode::textual(Kind::inlineCode, escapedTableInlineCode(child.text()));
    }
    return join(renderNodes(children, attributes), QString(), attributes);
}

TextRef QMMarkdownToAttributedStringRenderer::renderTableRow(const MarkdownNode& row, const TextAttributes& attributes)
{
    return join(renderNodes(row.cells(), attributes), QStringLiteral(" | "), attributes);
}

TextRef QMMarkdownToAttributedStringRenderer::renderTable(
    const QList<MarkdownNode>& headerCells, const QList<MarkdownNode>& rows, const TextAttributes& attributes)
{
    // The header cells are wrapped in a row so that they take the same path as body rows, with the
    // same " | " between cells.
    const TextRef header = renderTableRow(MarkdownNode::makeTableRow(headerCells), attributes);

    QList<std::optional<MarkdownNode::Alignment>> alignments;
    if (!rows.isEmpty() && rows.first().kind == Kind::tableRow) {
        // Column alignment is read from the cells of the first body row. A table without body rows
        // gets plain dashes in every column.
        for (const MarkdownNode& cell : rows.first().cells())
            alignments.append(cell.kind == Kind::tableCell ? std::optional(cell.alignment()) : std::nullopt);
    }

    QString markdown = QStringLiteral("| ") + header->string() + QStringLiteral(" |\n");
    // Runs one step past the last column to close the delimiter line and open the first body row.
    // Headers A and B, aligned left and right, give "| A | B |", then "|:--- | ---:|", then "| ".
    for (qsizetype i = 0; i <= headerCells.size(); ++i) {
        if (i < headerCells.size())
            markdown += QStringLiteral("|") + alignmentMarker(i < alignments.size() ? alignments.at(i) : std::nullopt);
        else
            markdown += QStringLiteral("|\n| ");
    }
    QStringList renderedRows;
    for (const MarkdownNode& row : rows) {
        const TextRef rendered = render(row, attributes);
        // A row that renders to nothing still adds an empty string, so the number of rows in the
        // output stays the same.
        renderedRows.append(rendered ? rendered->string() : QString());
    }
    // The opening "| " of the first row was written by the loop above, so only the bars between
    // rows and the final one are added. With no rows this leaves a single empty row.
    markdown += renderedRows.join(QStringLiteral(" |\n| ")) + QStringLiteral(" |");

    // The rebuilt markdown is rendered to HTML again for the embed, and also stored as the source
    // of the table.
    return std::make_shared<MutableAttributedString>(
        renderableCodeBlockAttributedString(markdown, remarkable()->render(markdown), attributes));
}

QString QMMarkdownToAttributedStringRenderer::superscriptDigits(const QString& text)
{
    // Indexed by digit value. The codes are uneven because superscript 1, 2 and 3 sit in the
    // Latin-1 range, apart from the others.
    static const char16_t superscripts[10]
        = { 0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078, 0x2079 };
    QString result = text;
    for (QChar& c : result) {
        // Only ASCII digits are replaced: "12 " becomes the two superscripts followed by the same
        // space.
        if (c >= u'0' && c <= u'9')
            c = QChar(superscripts[c.unicode() - u'0']);
    }
    return result;
}
