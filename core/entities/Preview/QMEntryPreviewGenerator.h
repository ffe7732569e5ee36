#pragma once
// The entry preview generator: the short rich preview an entry list shows
// for each entry.
//
// Plain previews (QMEntryPlainPreview.cpp): the non-empty paragraphs of the
// entry's markdown, photos left out, cut to the maximum length with "…",
// kept in the caller's QMEntryPreviewCache when one is set.
// Rich previews: decode the entry's rich-text JSON with the maximum preview
// length as character limit (with rich previews off: the plain preview in
// richTextAttributes()), else render its markdown (read without the parser
// script where it is in the common form of QMSimpleMarkdown.h); cut the
// text to twice that length, format it for a read-only preview, fall back
// to the plain preview when that gives nothing, cut the result to the
// maximum length with an unattributed "…", and keep it in the caller's
// cache. What is handed out has no foreground colour on colour-emoji runs.
// Rich previews are on unless QM_DISABLE_RICH_PREVIEW holds a true value
// (read once per process). A generator that parses in the background
// (setBackgroundParsing) never loads the parser's script engine itself:
// markdown outside the common form gets its nodes from a
// QMPreviewMarkdownNodes, and until they come its preview is the plain text
// of its lines (block and inline marks taken off), provisional and not kept
// in the cache.
//
// Thread: the main thread (the one that owns the entries' context and the
// preview texts); the cache is not shared between threads.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include "platform/text/AttributedString.h"

#include <QHash>
#include <QString>

class QMMarkdownToAttributedStringRenderer;
class QMPreviewMarkdownNodes;

#include <memory>
#include <optional>

class QMEntry;
class QMEntryPreviewCache;
class QImage;

class QMCOREENTITIES_EXPORT QMEntryPreviewGenerator {
public:
    // Whether this process renders rich previews: false when the
    // environment's QM_DISABLE_RICH_PREVIEW is true ("1", "true", "yes",
    // "on", any case), read on first use.
    static bool renderRichTextForPreview();
    // The switch's reading of one value of the variable.
    static bool disablesRichPreview(const QByteArray& value);

    // Rich previews on, image list markers, the default preview attributes
    // (the system font of 13 points, a default paragraph style) and a
    // stylist set up for them.
    QMEntryPreviewGenerator();
    ~QMEntryPreviewGenerator();
    QMEntryPreviewGenerator(const QMEntryPreviewGenerator&) = delete;
    QMEntryPreviewGenerator& operator=(const QMEntryPreviewGenerator&) = delete;

    // ---- Settings ----

    QMTextStylist& stylist() { return *m_stylist; }
    const QMTextStylist& stylist() const { return *m_stylist; }

    // The attributes of preview text: its font (the stylist's base font) and
    // the paragraph style set over every preview. Setting them sets the
    // stylist up again and empties the cache.
    const platform::TextAttributes& richTextAttributes() const { return m_richTextAttributes; }
    void setRichTextAttributes(const platform::TextAttributes& attributes);

    // List markers as small images (true) or as characters, read by the
    // restyling; the caller's cache is left as it is.
    bool usesImagesForListItems() const { return m_usesImagesForListItems; }
    void setUsesImagesForListItems(bool value);

    // With rich previews off the rich preview is the plain preview in
    // richTextAttributes(). Starts as renderRichTextForPreview().
    bool richPreviewsEnabled() const { return m_richPreviewsEnabled; }
    void setRichPreviewsEnabled(bool value);

    // In characters; 0 (the default) means no limit, negative values count as 0.
    qsizetype maximumPreviewLength() const { return m_maximumPreviewLength; }
    void setMaximumPreviewLength(qsizetype length);

    // Makes a new stylist without variable header sizes, with the font of
    // richTextAttributes() as base font and with non-clickable links, then
    // calls setEditorConfig().
    void setUpStylist();

    // Gives the stylist a new editor configuration whose automatic-header
    // rule accepts a line unless it starts the text and is longer than 100
    // characters, or carries an automatically detected link.
    void setEditorConfig();

    // ---- Previews ----

    // The rich preview of the entry (see the top of this file); from the
    // caller's cache when it holds the entry's rich preview, stored there
    // otherwise.
    platform::AttributedString richTextPreviewForEntry(QMEntry& entry);

    // The markdown rendered for a preview: non-clickable links; with
    // automatic headers a first line of up to 100 characters becomes a
    // title; a text longer than twice the maximum length is cut to that
    // before rendering.
    platform::AttributedString richTextPreviewFromMarkdownText(const QString& markdown);
    // The same for the entry's markdown with its embedded photos removed.
    platform::AttributedString richTextPreviewFromMarkdownForEntry(QMEntry& entry);

    bool usesAutomaticHeaders() const { return m_usesAutomaticHeaders; }
    void setUsesAutomaticHeaders(bool value) { m_usesAutomaticHeaders = value; }

    // Where markdown the common form does not cover gets its nodes
    // (QMPreviewMarkdownNodes::shared() for a list); none (the default):
    // parsed where it is asked for. The caller keeps it alive while set.
    QMPreviewMarkdownNodes* backgroundParsing() const { return m_backgroundParsing; }
    void setBackgroundParsing(QMPreviewMarkdownNodes* nodes) { m_backgroundParsing = nodes; }
    // Whether the last rich preview made was the provisional one of markdown
    // still being parsed (QMPreviewMarkdownNodesArrivedNotification tells
    // when to ask again).
    bool lastPreviewIsProvisional() const { return m_lastPreviewIsProvisional; }

    // A copy of `text` without foreground colour on the runs in a colour
    // emoji font.
    static platform::AttributedString attributedStringRemovingColorFromEmojiInString(
        const platform::AttributedString& text);

    // The rich preview of a rich-text JSON body (no cache): absent when rich
    // previews are off, for the empty text and for JSON that does not decode
    // (logged as "Error decoding rich text JSON: " and the reason).
    std::optional<platform::AttributedString> richTextPreview(const QString& richTextJSON);

    // Cuts `text` to `maximumLength` UTF-16 units and appends "…" when it is
    // longer; a cut never splits a surrogate pair or a composed character
    // (it moves back to the start of the character holding the limit). A
    // text not longer than the maximum comes back unchanged.
    // `attributedEllipsis` false: the "…" carries no attributes.
    static platform::AttributedString truncatedPreview(
        const platform::AttributedString& text, qsizetype maximumLength, bool attributedEllipsis = true);

    // Empties the caller's cache (none: nothing).
    void clearCache();
    // Removes the entry's rich preview from the caller's cache; its plain
    // preview stays.
    void clearCacheForEntry(QMEntry& entry);

    // ---- Plain previews and the caller's cache ----

    // The cache plain previews are kept in; none (the default): every call
    // builds the preview again. The caller owns it and keeps it alive while
    // it is set.
    QMEntryPreviewCache* previewCache() const { return m_previewCache; }
    void setPreviewCache(QMEntryPreviewCache* cache) { m_previewCache = cache; }

    // The non-empty paragraphs of the entry's markdown, each embedded photo
    // counted as a line break, joined by "\n" and cut to
    // maximumPreviewLength() with "…"; from the cache when it holds the
    // entry's plain preview, and stored there otherwise.
    QString plainTextPreviewForEntry(QMEntry& entry);
    // The same cut of a text whose photos are already line breaks; a
    // maximum of 0 means no limit. A cut never splits a character.
    static QString plainPreviewText(const QString& markdownWithPhotosAsBreaks, qsizetype maximumLength);

    // "plain-" and "rich-" followed by the path of the entry's object URI;
    // empty for an entry without a store (such an entry is not cached).
    static QString keyForCachingPlainTextPreviewOfEntry(QMEntry& entry);
    static QString keyForCachingRichTextPreviewOfEntry(QMEntry& entry);
    // Removes both previews of the entry from `cache` (none: nothing).
    static void discardCachedPreviewsForEntry(QMEntry& entry, QMEntryPreviewCache* cache);
    void discardCachedPreviewsForEntry(QMEntry& entry) { discardCachedPreviewsForEntry(entry, m_previewCache); }

    // ---- Formatting ----

    // The editor text restyled for a read-only preview: styled by the
    // stylist; link text coloured instead of linked; highlights as
    // background colour; quotes in italics, level-6 headers in their preview
    // colour; list markers as small images or characters; outside video and
    // audio as their link text; rendered code blocks as inline code; every
    // other embedded object collapsed to one line feed; no leading line feed
    // of the first line, no blank lines, no trailing line feed; the paragraph
    // style of richTextAttributes() over all. Absent for an absent argument;
    // the argument itself is never changed.
    std::optional<platform::AttributedString> formatEntryAttributedTextForPreview(
        const std::optional<platform::AttributedString>& text) const;

private:
    // The markdown renderer, made on first use for the current attributes.
    QMMarkdownToAttributedStringRenderer& renderer();
    // `text` cut to twice the maximum length (when there is one).
    platform::AttributedString cutToTwiceTheMaximum(const platform::AttributedString& text) const;
    platform::AttributedString plainPreviewInRichTextAttributes(QMEntry& entry);
    // The plain text of each non-empty line of `markdown`, in the preview's
    // attributes: what a preview shows until the markdown's nodes come.
    platform::AttributedString provisionalPreviewOfMarkdown(const QString& markdown) const;

    std::unique_ptr<QMTextStylist> m_stylist;
    platform::TextAttributes m_richTextAttributes;
    bool m_usesImagesForListItems = true;
    bool m_usesAutomaticHeaders = false;
    QMPreviewMarkdownNodes* m_backgroundParsing = nullptr;
    bool m_lastPreviewIsProvisional = false;
    bool m_richPreviewsEnabled = renderRichTextForPreview();
    qsizetype m_maximumPreviewLength = 0;
    QMEntryPreviewCache* m_previewCache = nullptr;
    std::unique_ptr<QMMarkdownToAttributedStringRenderer> m_renderer;
};

// An image operation kept beside the preview formatting (QMImageFlipping.cpp):
// a new image of the same size holding `image` drawn upside down (the first
// row becomes the last), composed source-over at full opacity onto a
// transparent image, in premultiplied ARGB. A null image gives a null image.
QMCOREENTITIES_EXPORT QImage flipVertically(const QImage& image);
