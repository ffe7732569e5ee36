#pragma once
// Turns entry markdown into the editor's attributed text. The markdown
// parser (Remarkable) parses the markdown into MarkdownNode trees; the
// renderer walks them and writes text carrying the editor's own attributes:
// bold / italic / inlineCode / strikethrough flags, a highlight colour, link
// targets, and one QMTextLineStyle per paragraph (headers, quotes, code
// blocks, bullet / numbered / checkbox list items with indent levels).
// What editor text cannot show (HTML blocks, images, tables) becomes a
// renderable code block: an embedded content whose embedded URL carries a
// complete HTML page built from the construct's HTML and the core bundle's
// "code-block-web-view.css" style sheet.
//
// Attribute maps handed in are never changed; the renderer adds its keys to
// copies per node.
//
// Thread: one caller at a time per instance (the parser serialises itself).

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Markdown/QMMarkdownParserNode.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QMTextStylist;
class Remarkable;

// A rendered list item: the separator joined directly after it receives
// joiningLineSeparatorAttrs on top of the joining attributes, so the line
// break between two items carries the first item's last line style.
class QMCOREENTITIES_EXPORT MarkdownStringNode : public platform::MutableAttributedString {
public:
    MarkdownStringNode() = default;
    explicit MarkdownStringNode(const platform::AttributedString& text)
        : platform::MutableAttributedString(text)
    {
    }

    const std::optional<platform::TextAttributes>& joiningLineSeparatorAttrs() const
    {
        return m_joiningLineSeparatorAttrs;
    }
    void setJoiningLineSeparatorAttrs(std::optional<platform::TextAttributes> attributes)
    {
        m_joiningLineSeparatorAttrs = std::move(attributes);
    }

private:
    std::optional<platform::TextAttributes> m_joiningLineSeparatorAttrs;
};

class QMCOREENTITIES_EXPORT QMMarkdownToAttributedStringRenderer {
public:
    using TextRef = std::shared_ptr<platform::MutableAttributedString>;

    // Renders with the shared parser that parses task checkboxes.
    QMMarkdownToAttributedStringRenderer();
    // Renders with `remarkable` (null: the shared checkbox parser, taken on
    // first use: making it loads the script engine, which a renderer that
    // never parses, such as an editor with no entry yet, should not cost).
    explicit QMMarkdownToAttributedStringRenderer(std::shared_ptr<Remarkable> remarkable);
    ~QMMarkdownToAttributedStringRenderer();
    QMMarkdownToAttributedStringRenderer(const QMMarkdownToAttributedStringRenderer&) = delete;
    QMMarkdownToAttributedStringRenderer& operator=(const QMMarkdownToAttributedStringRenderer&) = delete;

    // A copy of the platform default paragraph style without tab stops and
    // with a default tab interval of 40 points, made once; replaceable.
    static platform::ParagraphStyle defaultParagraphStyle();
    static void setDefaultParagraphStyle(const platform::ParagraphStyle& style);

    // Run the small-line clean-up of the rich-text alterer (default true).
    bool shouldRemoveSmallLines() const { return m_shouldRemoveSmallLines; }
    void setShouldRemoveSmallLines(bool value) { m_shouldRemoveSmallLines = value; }
    // Base font; setting it also sets the stylist's base font.
    const std::optional<QFont>& font() const { return m_font; }
    void setFont(const std::optional<QFont>& font);
    // Give a short first line header level 1 (default false).
    bool shouldAutoTitleFirstLine() const { return m_shouldAutoTitleFirstLine; }
    void setShouldAutoTitleFirstLine(bool value) { m_shouldAutoTitleFirstLine = value; }
    // The settings of the stylist each result's rich text storage gets (a
    // storage owns its stylist, so each gets a new one configured alike).
    const std::shared_ptr<QMTextStylist>& stylist() const { return m_stylist; }
    void setStylist(std::shared_ptr<QMTextStylist> stylist);
    // Top-level blocks joined by "\n" instead of "\n\n" (default false).
    bool usesSingleReturnParagraphBreaks() const { return m_usesSingleReturnParagraphBreaks; }
    void setUsesSingleReturnParagraphBreaks(bool value) { m_usesSingleReturnParagraphBreaks = value; }
    // When false a paragraph made of one image is dropped (default true).
    bool includesImages() const { return m_includesImages; }
    void setIncludesImages(bool value) { m_includesImages = value; }
    // The first line is titled only when shorter than this (UTF-16 units).
    qint64 maxLengthForFirstLineAsHeader() const { return m_maxLengthForFirstLineAsHeader; }
    void setMaxLengthForFirstLineAsHeader(qint64 value) { m_maxLengthForFirstLineAsHeader = value; }
    // The parser; the shared checkbox parser is taken here when none was given.
    const std::shared_ptr<Remarkable>& remarkable() const;
    const platform::ParagraphStyle& paragraphStyle() const { return m_paragraphStyle; }
    void setParagraphStyle(const platform::ParagraphStyle& style) { m_paragraphStyle = style; }

    // Font (font(), else the system font of size 17) and paragraph style.
    platform::TextAttributes baseAttributes() const;

    // Empty markdown: an empty text; else renderMarkdown(markdown,
    // baseAttributes(), true).
    TextRef renderMarkdown(const QString& markdown);
    // renderMarkdown(markdown, attributes, true).
    TextRef renderMarkdown(const QString& markdown, const platform::TextAttributes& attributes);
    // Parses, renders and joins the blocks, applies the automatic title,
    // fills a new QMRichTextStorage (with stylist()) and, when
    // shouldRemoveSmallLines, cleans it with the rich-text alterer. Without
    // trimming the result is that storage; with trimming a new mutable text
    // with its content, white space trimmed at both ends (form feeds and
    // protected content kept). Empty markdown gives a new empty text.
    TextRef renderMarkdown(const QString& markdown, const platform::TextAttributes& attributes, bool trimWhitespace);
    // The same from nodes the caller parsed as the parser would; no parser
    // is asked. The first form with baseAttributes() and trimming.
    TextRef renderParsedMarkdown(const QList<MarkdownNode>& nodes);
    TextRef renderParsedMarkdown(
        const QList<MarkdownNode>& nodes, const platform::TextAttributes& attributes, bool trimWhitespace);
    // Empty markdown: an empty text; else the above with baseAttributes()
    // or no attributes.
    TextRef renderMarkdownWithDefaultAttributes(
        const QString& markdown, bool applyDefaultAttributes, bool trimWhitespace);

    // The whole markdown as one renderable code block (its placeholder
    // text with baseAttributes()); never empty.
    platform::AttributedString renderMarkdownToEmbeddedContentString(const QString& markdown);
    // Only the embedded URL of that block.
    QMEmbeddedURLRef renderMarkdownToEmbeddedURL(const QString& markdown);
    // A "renderable-code-block" embedded URL: URL
    // "quillmark-renderable-code-block://<UUID>", the page around `html`
    // with the code-block style sheet, `code` as originalEntryString, no
    // content URL, no attributes.
    QMEmbeddedURLRef renderableCodeBlockURL(const QString& code, const QString& html) const;
    // The placeholder text ("\n", U+FFFC, "\n") of a new embedded content
    // holding only renderableCodeBlockURL(code, html), with `attributes`.
    platform::AttributedString renderableCodeBlockAttributedString(
        const QString& code, const QString& html, const platform::TextAttributes& attributes) const;

    // Header level 1 over a first line shorter than
    // maxLengthForFirstLineAsHeader() that has no block style; only when
    // shouldAutoTitleFirstLine().
    void applyAutoTitle(platform::MutableAttributedString& text) const;
    // One node; null for nodes that render to nothing (footnote return
    // links, unknown nodes, dropped image paragraphs). List items render to
    // a MarkdownStringNode.
    TextRef render(const MarkdownNode& node, const platform::TextAttributes& attributes);
    // A table as a renderable code block of its rebuilt markdown.
    TextRef renderTable(const QList<MarkdownNode>& headerCells, const QList<MarkdownNode>& rows,
        const platform::TextAttributes& attributes);

    // The digits of `text` as superscript digits; other characters kept.
    static QString superscriptDigits(const QString& text);

private:
    QList<TextRef> renderNodes(const QList<MarkdownNode>& nodes, const platform::TextAttributes& attributes);
    static TextRef join(
        const QList<TextRef>& parts, const QString& separator, const platform::TextAttributes& attributes);
    TextRef renderListItem(const MarkdownNode& item, const platform::TextAttributes& attributes);
    TextRef renderLink(const MarkdownNode& link, const platform::TextAttributes& attributes);
    TextRef renderTableCell(const MarkdownNode& cell, const platform::TextAttributes& attributes);
    TextRef renderTableRow(const MarkdownNode& row, const platform::TextAttributes& attributes);
    QString codeBlockStyleSheet() const;

    bool m_shouldRemoveSmallLines = true;
    std::optional<QFont> m_font;
    bool m_shouldAutoTitleFirstLine = false;
    std::shared_ptr<QMTextStylist> m_stylist;
    bool m_usesSingleReturnParagraphBreaks = false;
    bool m_includesImages = true;
    qint64 m_maxLengthForFirstLineAsHeader = 100;
    mutable std::shared_ptr<Remarkable> m_remarkable;
    platform::ParagraphStyle m_paragraphStyle;
};
