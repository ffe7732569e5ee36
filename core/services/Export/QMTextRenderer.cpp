// The entry HTML renderer: its pre- and post-pipes, the markdown parser and the fixed pipeline of
// rendering steps.
#include "core/services/Export/QMTextRenderer.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/QMHashtagMatch.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMHTMLSanitizer.h"
#include "core/services/Export/QMTextRendererPlaceholders.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Support/QMCoreBundle.h"
#include "core/foundation/Text/QMStringReplacement.h"
#include "core/foundation/Text/QMStringSearch.h"
#include "core/foundation/Types/QMHTMLText.h"

#include "platform/foundation/Process/Bundle.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cassert>

namespace {

// Renders entry text to HTML in two phases. While the text is still markdown or plain text,
// hashtag links, attachments and media players are swapped for placeholders held in a store that
// lives for one call. The text is then parsed and sanitized, or encoded, and after that the
// placeholders are resolved and the tag list, header, post-pipes and scripts work on finished
// HTML. The entry and list methods are loops or wrappers around renderToHTML(). The pipe lists and
// parser are shared behind a mutex, whereas the date formatter is changed without a lock.
const QString kScriptOpen = QStringLiteral("<script type='text/javascript'>");
const QString kScriptClose = QStringLiteral("</script>");

QString scriptsOfPipes(const QList<QMTextRendererPipeRef>& pipes)
{
    QString scripts;
    for (const QMTextRendererPipeRef& pipe : pipes) {
        const std::optional<QString> script = pipe->javascript();
        // A pipe with no script or an empty one adds no script element.
        if (script && !script->isEmpty())
            scripts += kScriptOpen + *script + kScriptClose;
    }
    return scripts;
}

// The single-entry header's formatters are the same for every renderer.
const QMLocationFormatter& sharedLocationFormatter()
{
    static const QMLocationFormatter formatter;
    return formatter;
}

const QMWeatherFormatter& sharedWeatherFormatter()
{
    static const QMWeatherFormatter formatter;
    return formatter;
}

// The entry must not be null; without a journal the result is empty, which leaves the header
// link's class as a bare "qm".
QString journalColorHex(QMEntry* entry)
{
    QMJournal* journal = entry->journal();
    return journal ? hexString(journal->color()) : QString();
}

} // namespace

// ---- Creation and fields ----

QMTextRenderer::QMTextRenderer(QMTextRenderOptions options)
    : QMTextRenderer(options, {})
{
}

// Null pipes go first because the sort reads each pipe's priority. The sort is stable, so pipes of
// equal priority run in the order they were given, and splitting the sorted list keeps both halves
// in running order.
QMTextRenderer::QMTextRenderer(QMTextRenderOptions options, QList<QMTextRendererPipeRef> pipes)
    : m_options(options)
    , m_remarkable(Remarkable::shared())
{
    // The template names the date fields to show and the locale decides their arrangement; the
    // time zone is set later for each entry.
    m_dateFormatter.setLocalizedDateFormatFromTemplate(QStringLiteral("EEEE, MMM d, y, h:mm z"));
    pipes.removeAll(nullptr);
    std::stable_sort(pipes.begin(), pipes.end(),
        [](const QMTextRendererPipeRef& a, const QMTextRendererPipeRef& b) { return a->priority() < b->priority(); });
    for (const QMTextRendererPipeRef& pipe : pipes)
        (pipe->priority() < QMTextRendererPostPipePriority ? m_prePipes : m_postPipes).append(pipe);
}

QMTextRenderer::~QMTextRenderer() = default;

// Returns a copy, so a caller can walk the list without the lock while another thread swaps it.
QList<QMTextRendererPipeRef> QMTextRenderer::prePipes() const
{
    std::lock_guard lock(m_mutex);
    return m_prePipes;
}

// The list is stored as given: the constructor's null removal, sorting and split by priority are
// not repeated, so the caller supplies non-null pipes in running order.
void QMTextRenderer::setPrePipes(QList<QMTextRendererPipeRef> pipes)
{
    std::lock_guard lock(m_mutex);
    m_prePipes = std::move(pipes);
}

QList<QMTextRendererPipeRef> QMTextRenderer::postPipes() const
{
    std::lock_guard lock(m_mutex);
    return m_postPipes;
}

// As with setPrePipes(), the order given is the order run, and a pipe's priority is not consulted
// again.
void QMTextRenderer::setPostPipes(QList<QMTextRendererPipeRef> pipes)
{
    std::lock_guard lock(m_mutex);
    m_postPipes = std::move(pipes);
}

// The returned pointer shares ownership, so a parser replaced during a rendering lives until that
// rendering lets go of it.
std::shared_ptr<Remarkable> QMTextRenderer::remarkable() const
{
    std::lock_guard lock(m_mutex);
    return m_remarkable;
}

void QMTextRenderer::setRemarkable(std::shared_ptr<Remarkable> parser)
{
    std::lock_guard lock(m_mutex);
    m_remarkable = std::move(parser);
}

// ---- The pipeline ----

QString QMTextRenderer::renderToHTML(const std::optional<QString>& givenText, QMEntry* entry)
{
    // Both lists are taken once, so the pipes that process the text are also the ones whose
    // scripts are added at the end, even if the lists are swapped meanwhile.
    const QList<QMTextRendererPipeRef> pre = prePipes();
    const QList<QMTextRendererPipeRef> post = postPipes();
    Placeholders kept;

    QString text = givenText.value_or(QString());
    for (const QMTextRendererPipeRef& pipe : pre)
        text = pipe->processPipedText(text, entry);

    std::optional<QString> title;
    // The title is taken before the hashtag step, which puts placeholders into the text. The
    // entry's own text without embedded references is preferred, and the piped text serves when
    // there is none.
    if (hasOption(QMTextRenderOptionBoldTitle)) {
        std::optional<QString> source = entry ? entry->entryTextByRemovingEmbeddedMoments() : std::nullopt;
        title = entryTitleExtractedFromEntryText(source.value_or(text));
    }
    if (hasOption(QMTextRenderOptionLinkHashtags))
        text = linkHashtags(text, &kept);
    // The mapping of embedded references is done by the entry, so a bare text skips this step.
    if (entry)
        text = embedAttachments(text, entry, kept);
    if (title) {
        const bool markdown = hasOption(QMTextRenderOptionMarkdown);
        // The markdown header mark must stay visible to the parser, while the plain-text tags go
        // through the store because the later encoding would show them as text. The line feed
        // stays outside the store and becomes a line break in plain text. With markdown, "Trip"
        // above "Day 1" becomes "# Trip", an empty line and "Day 1".
        text = boldString(title, text, markdown ? QStringLiteral("# ") : kept.add(QStringLiteral("<strong>")),
            markdown ? QStringLiteral("\n") : kept.add(QStringLiteral("</strong>")) + u'\n');
    }
    bool foundVideo = false;
    if (hasOption(QMTextRenderOptionEmbedExternalMedia))
        text = embedExternalMedia(text, &foundVideo, &kept);

    QString html;
    if (hasOption(QMTextRenderOptionMarkdown)) {
        const std::shared_ptr<Remarkable> parser = remarkable();
        // A parser that shows markup as text would show the emoji spans too:
        // they are made after it.
        const bool takesMarkup = parser && parser->rendersRawHTML();
        if (takesMarkup)
            text = wrapEmojiInHtmlClassFor(text);
        // The sanitizer runs while the renderer's own markup is still held as placeholders, so it
        // sees just what came from the text. Without a parser the text is encoded as one paragraph
        // instead.
        html = QMHTMLSanitizer::sanitize(
            parser ? parser->render(text) : plaintextHTMLString(text), entry ? entry->uuid() : QString());
        if (!takesMarkup)
            html = wrapEmojiInHtmlClassFor(html);
    } else {
        // Emoji spans are made after the encoding, which would show them as text.
        html = wrapEmojiInHtmlClassFor(plaintextHTMLString(text));
    }
    // This has to follow the parsing, sanitizing and encoding: markup put back earlier would go
    // through them like the entry's own text.
    html = kept.restore(html);

    if (entry && !hasOption(QMTextRenderOptionOmitTags)) {
        const QStringList names = entry->tagNames();
        // An empty list is skipped because the fixed opening and closing parts would still make
        // one empty tag. The separator closes one tag and opens the next, so two names need it
        // once.
        if (!names.isEmpty()) {
            QStringList encoded;
            for (const QString& name : names)
                encoded.append(stringByAddingHTMLEncoding(name));
            html += QStringLiteral("<div class='tags'><span class='tag'>")
                + encoded.join(QStringLiteral("</span>&nbsp;<span class='tag'>")) + QStringLiteral("</span></div>");
        }
    }
    // The header and footer enclose the tag list too, and the post-pipes below receive the whole
    // wrapped entry.
    if (hasOption(QMTextRenderOptionHeaderFooter))
        html = wrapHeaderFooterForHTML(html, entry);
    for (const QMTextRendererPipeRef& pipe : post)
        html = pipe->processPipedText(html, entry);
    // Scripts are added after the last pipe has run, so no pipe processes them as page text.
    html += scriptsOfPipes(pre) + scriptsOfPipes(post);
    // The script is needed just where a video player was embedded, and it is added once however
    // many there are.
    if (foundVideo)
        html += videoResizeScript();
    return html;
}

// A null entry still goes through the pipeline as an empty text, so plain-text rendering gives an
// empty paragraph and not an empty string.
QString QMTextRenderer::renderEntryToHTML(QMEntry* entry)
{
    return renderToHTML(entry ? std::optional<QString>(entry->markdownText()) : std::nullopt, entry);
}

QString QMTextRenderer::renderEntriesToHTML(const QList<QMEntry*>& entries)
{
    QString html;
    // A starting size of 2000 characters per entry to save reallocations, not a limit; ten entries
    // reserve 20000.
    html.reserve(entries.size() * 2000);
    // The full pipeline runs for each entry, so each part brings its own copy of the pipes'
    // scripts.
    for (QMEntry* entry : entries)
        html += renderEntryToHTML(entry);
    return html;
}

QString QMTextRenderer::embedAttachments(const QString& text, QMEntry* entry, Placeholders& kept) const
{
    // With the option off, each reference is replaced by an empty string, so it does not show up
    // in the page as text.
    if (!hasOption(QMTextRenderOptionEmbedAttachments))
        return entry->modifyTextByMappingEmbeddedAttachments(text, [](QMAttachment*) { return QString(); });
    assert(m_attachmentBlock && "You must set a photo block to embed photos and videos in QMTextRenderer");
    // The assertion is compiled out when NDEBUG is defined, so this check stops the program in
    // such builds before the empty block is called.
    if (!m_attachmentBlock)
        qFatal("You must set a photo block to embed photos and videos in QMTextRenderer");
    const bool linked = hasOption(QMTextRenderOptionLinkAttachments);
    const QString link = htmlAttributeEncoding(entry->viewLink().value_or(QString()));
    // Holds the attachments already placed during this call: a second reference to the same one
    // becomes empty, so its markup appears once per entry.
    QSet<QMAttachment*> shown;
    return entry->modifyTextByMappingEmbeddedAttachments(text, [&](QMAttachment* attachment) -> QString {
        if (!attachment || shown.contains(attachment))
            return QString();
        shown.insert(attachment);
        QString html = m_attachmentBlock(attachment);
        // Both values go in with one arg() call, which fills the markers in a single pass. In
        // chained calls, a percent escape such as "%2F" in the link could be taken for a marker.
        if (linked)
            html = QStringLiteral("<a href='%1'>%2</a>").arg(link, html);
        return kept.add(html);
    });
}

// ---- Header and footer ----

QMLocalizedDateFormatter& QMTextRenderer::dateFormatterForEntry(QMEntry* entry)
{
    const QTimeZone entryZone = entry ? entry->timeZone() : QTimeZone();
    // A default-constructed zone is invalid, so a missing entry and an entry without a usable zone
    // both fall back to the system zone.
    const QTimeZone zone = entryZone.isValid() ? entryZone : QTimeZone::systemTimeZone();
    if (!m_dateFormatter.timeZone() || *m_dateFormatter.timeZone() != zone)
        m_dateFormatter.setTimeZone(zone);
    // The reference is to the one shared formatter, whose zone lasts until a call for an entry in
    // another zone, so use it before asking for the next entry.
    return m_dateFormatter;
}

QString QMTextRenderer::wrapHeaderFooterForHTML(const QString& html, QMEntry* entry)
{
    // A bare text has no header to show.
    if (!entry)
        return html;
    QString out;
    out.reserve(2000 + html.size());
    const QString uuid = htmlAttributeEncoding(entry->uuid());
    // The single argument fills both markers, so the attribute and the element's id carry the same
    // identifier.
    out += QStringLiteral("<div class='entry' entryUUID='%1' id='entry-%1' dir='auto'>\n").arg(uuid);
    // One flag decides both the opening and the closing of the link, which keeps the two in step.
    const bool linked = !hasOption(QMTextRenderOptionNoHeaderLink);
    if (linked) {
        out += QStringLiteral("<a class='qm%1' href='%2'>")
                   .arg(journalColorHex(entry), htmlAttributeEncoding(entry->viewLink().value_or(QString())));
    }
    out += QStringLiteral("<div class='header'><h1 class='date'>")
        + stringByAddingHTMLEncoding(dateFormatterForEntry(entry).stringFromDate(entry->creationDate()))
        + QStringLiteral("</h1>");
    if (linked)
        out += QStringLiteral("</a>");
    QMLocation* location = entry->location();
    QMWeather* weather = entry->weather();
    if (location || weather) {
        out += QStringLiteral("<div class='location'>");
        if (location)
            out += stringByAddingHTMLEncoding(sharedLocationFormatter().stringForObjectValue(location));
        // The line break separates the two texts, so it is added when both are present.
        if (location && weather)
            out += QStringLiteral("<br>");
        if (weather)
            out += stringByAddingHTMLEncoding(sharedWeatherFormatter().stringFromWeather(weather));
        out += QStringLiteral("</div>");
        if (weather) {
            const QString icon = weather->base64IconPNG();
            // Base64 only: anything else would leave the attribute.
            static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/=]+$"));
            if (!icon.isEmpty() && base64.match(icon).hasMatch())
                out += QStringLiteral("<img class='weather-icon' src='data:image/png;base64,%1'>").arg(icon);
        }
    }
    // The first closing tag ends the header, so the body sits beside it inside the entry element,
    // which the last one ends.
    out += QStringLiteral("</div>\n") + html + QStringLiteral("</div>\n");
    return out;
}

// ---- Steps ----

QString QMTextRenderer::boldString(const std::optional<QString>& title, const QString& text) const
{
    // These strings go straight into the text without placeholders, unlike in renderToHTML(), so a
    // later encoding would show the strong tags literally.
    if (hasOption(QMTextRenderOptionMarkdown))
        return boldString(title, text, QStringLiteral("# "), QStringLiteral("\n"));
    return boldString(title, text, QStringLiteral("<strong>"), QStringLiteral("</strong>\n"));
}

QString QMTextRenderer::boldString(
    const std::optional<QString>& title, const QString& text, const QString& before, const QString& after) const
{
    if (!title || title->isEmpty())
        return text;
    // A title that already opens a list, quote, header or code, or starts with a tab, keeps its
    // own form. The marks with a space need that space: "* item" is left alone but "*word*" is
    // not, while a "#" alone is enough.
    for (const char* mark : { "* ", "> ", "- ", "+ ", "#", "`", "\t" }) {
        if (title->startsWith(QLatin1String(mark)))
            return text;
    }
    qsizetype at = 0;
    const qsizetype n = text.size();
    while (at < n) {
        // Skips line feeds as well as indentation, so blank lines are passed and the comparison
        // starts at a line's first visible character. In a text of a line feed, two spaces and
        // "Trip", the title is found at 3 and the indentation stays before the inserted mark.
        while (at < n && text[at].isSpace())
            ++at;
        if (at >= n)
            break;
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = n;
        // The rest of the line must equal the title exactly, so a longer line that merely begins
        // with it, or one with trailing spaces, is passed over. The search ends at the first
        // match.
        if (QStringView(text).mid(at, end - at) == *title) {
            QString out = text;
            out.replace(at, title->size(), before + *title + after);
            return out;
        }
        at = end;
    }
    return text;
}

QString QMTextRenderer::linkHashtags(const QString& text)
{
    return linkHashtags(text, nullptr);
}

QString QMTextRenderer::linkHashtags(const QString& text, Placeholders* kept)
{
    QList<QMRange> ranges;
    QStringList links;
    for (const QMHashtagMatch& match : hashtagMatches(text)) {
        // Keeps the ranges ascending and free of overlap for the replacement below. After a match
        // covering 0 to 5, one starting at 3 is dropped and one starting at 5 is kept.
        if (!ranges.isEmpty() && match.fullMatchLocation < ranges.last().end())
            continue;
        const QString tag = text.mid(match.textLocation, match.textLength);
        const QString link
            = QStringLiteral("<a href='quillmark2://filter?tag=%1'>#%2</a>")
                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(tag)), stringByAddingHTMLEncoding(tag));
        ranges.append({ match.fullMatchLocation, match.fullMatchLength });
        // Without a store the link goes directly into the text; with one, the text gets the
        // placeholder that restore() later resolves.
        links.append(kept ? kept->add(link) : link);
    }
    return stringByReplacingCharactersInRanges(text, ranges, links).valueOr(text);
}

QString QMTextRenderer::embedExternalMedia(const QString& text, bool* foundVideo)
{
    return embedExternalMedia(text, foundVideo, nullptr);
}

QString QMTextRenderer::embedExternalMedia(const QString& text, bool* foundVideo, Placeholders* kept)
{
    QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForExportToHTML();
    finder.setReturnExternalVideoAudioAsPreviewType(false);
    QList<QMRange> ranges;
    QStringList embeds;
    bool video = false;
    for (const QMEmbeddedURLFinderResult& result : finder.findEmbeddedURLs(text)) {
        const std::optional<QString>& html = result.embeddedURL->embeddableHtml();
        // A link without player markup stays as it was written, and one that overlaps the previous
        // replacement is dropped, as in linkHashtags().
        if (!html || (!ranges.isEmpty() && result.range.location < ranges.last().end()))
            continue;
        ranges.append({ result.range.location, result.range.length });
        embeds.append(kept ? kept->add(*html) : *html);
        // Reached just for links that were replaced, so a video address left as text does not
        // bring in the resize script.
        video = video || result.embeddedURL->urlType() == QMEmbeddedURLTypeExternalVideo;
    }
    // The result is written even when it is false, so the caller's old value does not survive; a
    // null pointer means the caller does not need it.
    if (foundVideo)
        *foundVideo = video;
    return stringByReplacingCharactersInRanges(text, ranges, embeds).valueOr(text);
}

QString QMTextRenderer::plaintextHTMLString(const QString& text)
{
    // Encoding comes first, since the break tags inserted afterwards would otherwise be encoded
    // and shown as text.
    QString encoded = stringByAddingHTMLEncoding(text);
    encoded.replace(u'\n', QStringLiteral("<br/>"));
    return QStringLiteral("<p>") + encoded + QStringLiteral("</p>");
}

QString QMTextRenderer::javascriptForTagClickHandlers()
{
    QFile file(QMCoreBundle::bundle().pathForResource(QStringLiteral("TagClickHandlers"), QStringLiteral("js")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString script = QString::fromUtf8(file.readAll());
    return script.isEmpty() ? QString() : QStringLiteral("<script>") + script + QStringLiteral("</script>");
}

std::optional<QString> QMTextRenderer::entryTitleExtractedFromEntryText(const QString& text)
{
    return QMEntry::extractTitleFromText(text);
}

QString QMTextRenderer::entryBodyExtractedFromEntryText(const QString& text)
{
    // Without a title the whole text counts as body.
    const std::optional<QString> title = entryTitleExtractedFromEntryText(text);
    if (!title)
        return text.trimmed();
    return text.mid(title->size()).trimmed();
}

QString QMTextRenderer::autoLinkURLsInText(const QString& text)
{
    // Addresses with a scheme or "www."; brackets, quotes and angle brackets
    // end them, and closing punctuation is not part of them.
    static const QRegularExpression detector(
        QStringLiteral(R"((?:\b[A-Za-z][A-Za-z0-9+.\-]*://|\bwww\.)[^\s<>"()\[\]]*[^\s<>"()\[\].,;:!?])"));
    QList<QRegularExpressionMatch> matches;
    for (QRegularExpressionMatchIterator it = detector.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        return text;
    QString out = text;
    // Looks at the original text, where the match positions stay valid while the output changes.
    const auto enclosedBy = [&](qsizetype start, qsizetype end, const QString& before, const QString& after) {
        return hasPrefixBeforeLocation(text, before, start) && hasSuffixAfterLocation(text, after, end);
    };
    // Goes from the last match to the first, so a replacement, which changes the length, leaves
    // the positions of the matches still to come untouched.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        qsizetype start = it->capturedStart();
        qsizetype end = it->capturedEnd();
        QString visible = it->captured();
        if (visible.endsWith(u'\'')) {
            visible.chop(1);
            --end;
            if (visible.endsWith(QStringLiteral("'/"))) {
                visible.chop(2);
                end -= 2;
            }
        }
        if (visible.isEmpty() || enclosedBy(start, end, QStringLiteral("]("), QStringLiteral(")"))
            || enclosedBy(start, end, QStringLiteral("\""), QStringLiteral("\""))
            || enclosedBy(start, end, QStringLiteral("'"), QStringLiteral("'"))
            || enclosedBy(start, end, QStringLiteral("<"), QStringLiteral(">"))
            || enclosedBy(start, end, QStringLiteral("["), QStringLiteral("](")))
            continue;
        QUrl url = QUrl::fromUserInput(visible);
        const QString target = url.isValid() ? url.toString(QUrl::FullyEncoded) : visible;
        out.replace(start, end - start, QStringLiteral("[%1](%2)").arg(visible, target));
    }
    return out;
}

// Sets each element of class "video_embed" to the page's width and to that width divided by 16/9,
// so a page 1280 wide gives a height of 720. It runs when the document has loaded and again on
// each resize; player markup without that class is not touched.
const QString& QMTextRenderer::videoResizeScript()
{
    static const QString script = kScriptOpen
        + QStringLiteral(
            "function resizeVideoFrames(){var width = document.documentElement.clientWidth;var vHeight = width / "
            "(16.0/9.0);if(document.getElementsByClassName){var elems = "
            "document.getElementsByClassName('video_embed');for(var i=0, l=elems.length; i<l; i++){var elem = "
            "elems[i];elem.style.width = width + 'px';elem.style.height = vHeight + "
            "'px';}}}window.addEventListener('DOMContentLoaded', resizeVideoFrames, "
            "false);window.addEventListener('resize', resizeVideoFrames, false);")
        + kScriptClose;
    return script;
}
