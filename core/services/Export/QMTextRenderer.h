#pragma once
// Renders an entry's markdown (or a bare text) to HTML through a fixed
// pipeline whose steps the options switch on: pre-pipes, the title, hashtag
// links, attachments, external media, emoji, markdown (or plain paragraphs),
// the tag list, the header and footer, post-pipes and the pipes' scripts.
//
// What the entry's own text brings is never trusted: markdown HTML passes
// the allow-list of QMHTMLSanitizer, plain text is encoded, and every name,
// place, date and identifier put into the markup is HTML-encoded. Markup the
// renderer makes itself (attachment blocks, hashtag and title markup,
// players) is kept aside while the text is cleaned and put back after.
//
// A renderer is used by one thread at a time (its date formatter changes
// zone per entry); its pipe lists and markdown parser may be swapped from
// any thread.

#include "qmcoreservices_export.h"
#include "core/services/Export/QMTextRenderOption.h"
#include "core/services/Export/QMTextRendererPipe.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMAttachment;
class QMEntry;
class QMTextRendererPlaceholders;
class Remarkable;

class QMCORESERVICES_EXPORT QMTextRenderer {
public:
    // The HTML standing for one embedded attachment.
    using AttachmentBlock = std::function<QString(QMAttachment* attachment)>;

    explicit QMTextRenderer(QMTextRenderOptions options);
    // Pipes run in ascending priority; below QMTextRendererPostPipePriority
    // on the markdown, the others on the HTML.
    QMTextRenderer(QMTextRenderOptions options, QList<QMTextRendererPipeRef> pipes);
    virtual ~QMTextRenderer();
    QMTextRenderer(const QMTextRenderer&) = delete;
    QMTextRenderer& operator=(const QMTextRenderer&) = delete;

    QMTextRenderOptions options() const { return m_options; }
    bool hasOption(QMTextRenderOption option) const { return (m_options & option) != 0; }

    const AttachmentBlock& attachmentBlock() const { return m_attachmentBlock; }
    void setAttachmentBlock(AttachmentBlock block) { m_attachmentBlock = std::move(block); }

    QList<QMTextRendererPipeRef> prePipes() const;
    void setPrePipes(QList<QMTextRendererPipeRef> pipes);
    QList<QMTextRendererPipeRef> postPipes() const;
    void setPostPipes(QList<QMTextRendererPipeRef> pipes);
    std::shared_ptr<Remarkable> remarkable() const;
    void setRemarkable(std::shared_ptr<Remarkable> parser);

    // The pipeline; a missing text renders as the empty text.
    QString renderToHTML(const std::optional<QString>& text, QMEntry* entry);
    QString renderToHTML(const QString& text) { return renderToHTML(text, nullptr); }
    QString renderEntryToHTML(QMEntry* entry);
    // The entries' HTML in list order; an entry without HTML adds nothing.
    QString renderEntriesToHTML(const QList<QMEntry*>& entries);

    // The entry's HTML inside its header and footer markup.
    virtual QString wrapHeaderFooterForHTML(const QString& html, QMEntry* entry);
    // The date formatter set to the entry's zone (the local zone without one).
    QMLocalizedDateFormatter& dateFormatterForEntry(QMEntry* entry);

    // ---- Steps ----
    // The first line equal to `title` as a markdown header (with the
    // markdown option) or in <strong>; lists, quotes, headers, code and
    // indented titles are left alone.
    QString boldString(const std::optional<QString>& title, const QString& text) const;
    // Each hashtag as a filter link "quillmark2://filter?tag=<encoded tag>".
    static QString linkHashtags(const QString& text);
    // Links to embeddable outside media replaced by their player markup;
    // `foundVideo` tells whether one was a video.
    static QString embedExternalMedia(const QString& text, bool* foundVideo);
    // The text, HTML-encoded, in one paragraph with "<br/>" for line feeds.
    static QString plaintextHTMLString(const QString& text);

    // The bundle's "TagClickHandlers.js" in a script element; empty without it.
    static QString javascriptForTagClickHandlers();
    static std::optional<QString> entryTitleExtractedFromEntryText(const QString& text);
    // The text without its title, trimmed; the whole text trimmed without one.
    static QString entryBodyExtractedFromEntryText(const QString& text);
    // Bare web addresses of a markdown text as "[address](address)"; those
    // already in a link, quotes or angle brackets stay.
    static QString autoLinkURLsInText(const QString& text);

    // The script sizing outside video players to the page at 16:9.
    static const QString& videoResizeScript();

private:
    using Placeholders = QMTextRendererPlaceholders;
    QString boldString(
        const std::optional<QString>& title, const QString& text, const QString& before, const QString& after) const;
    QString embedAttachments(const QString& text, QMEntry* entry, Placeholders& kept) const;
    static QString linkHashtags(const QString& text, Placeholders* kept);
    static QString embedExternalMedia(const QString& text, bool* foundVideo, Placeholders* kept);

    const QMTextRenderOptions m_options;
    AttachmentBlock m_attachmentBlock;
    mutable std::mutex m_mutex; // the pipes and the parser
    QList<QMTextRendererPipeRef> m_prePipes;
    QList<QMTextRendererPipeRef> m_postPipes;
    std::shared_ptr<Remarkable> m_remarkable;
    QMLocalizedDateFormatter m_dateFormatter;
};
