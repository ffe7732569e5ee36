/*
 * Turns markdown into attributed text in two stages: a JavaScript parser run in Duktape produces
 * HTML, then a pass over the tags turns that HTML into text runs. The parser script is read once
 * and shared, while each rendering gets its own JavaScript heap, so no script state carries over.
 * When the first stage yields nothing, the markdown itself is returned as plain text.
 */
#include "QMCore/RichText/QMMarkdownToAttributedStringRenderer.h"

#include "QMCore/Logging/QMLog.h"
#include "QMCore/Support/QMCoreBundle.h"

#include "platform/foundation/Bundle.h"

#include <QFile>
#include <QRegularExpression>

#include <duktape.h>

#include <memory>
#include <mutex>

namespace {

QByteArray parserScript()
{
    static QByteArray script;
    static std::once_flag once;
    // The file is read by the first caller while others wait. A failed read is not tried again:
    // the script stays empty and later renderings take the plain-text path.
    std::call_once(once, [] {
        QFile file(QMCoreBundle::bundle().pathForResource(QStringLiteral("remarkable.min"), QStringLiteral("js")));
        if (file.open(QIODevice::ReadOnly))
            script = file.readAll();
    });
    return script;
}

// The HTML of `markdown` from the parser script; none when the script is
// missing or fails.
std::optional<QString> renderHTML(const QString& markdown, bool singleReturnBreaks)
{
    const QByteArray script = parserScript();
    if (script.isEmpty())
        return std::nullopt;
    // The smart pointer destroys the heap on every return path below, the early failures included.
    std::unique_ptr<duk_context, void (*)(duk_context*)> context(duk_create_heap_default(), duk_destroy_heap);
    duk_context* duk = context.get();
    if (!duk)
        return std::nullopt;
    // Evaluating the script defines the global `remarkable` that the call below uses. The
    // protected form reports a script error as a non-zero result instead of ending in Duktape's
    // fatal error handler.
    if (duk_peval_lstring(duk, script.constData(), script.size()) != 0)
        return std::nullopt;
    duk_pop(duk);
    const QByteArray source = markdown.toUtf8();
    // The markdown goes in as a string value, not as part of the script source, so quotes,
    // backslashes and line breaks in it need no escaping.
    duk_push_lstring(duk, source.constData(), source.size());
    duk_put_global_string(duk, "__markdown");
    // With html:false the parser escapes HTML typed in the markdown, so a typed <b> comes out as
    // text and the tag pass does not take it for formatting.
    const QByteArray call = QByteArray("new remarkable.Remarkable({html:false, breaks:") + (singleReturnBreaks ? "true" : "false")
                            + "}).render(__markdown)";
    if (duk_peval_lstring(duk, call.constData(), call.size()) != 0 || !duk_is_string(duk, -1))
        return std::nullopt;
    return QString::fromUtf8(duk_get_string(duk, -1));
}

QString decodeEntities(QString text)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString result;
    qsizetype last = 0;
    auto matches = numeric.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        result += text.mid(last, match.capturedStart() - last);
        bool ok = false;
        // An "x" before the digits selects base 16: "&#x27;" and "&#39;" both give code 39, the
        // apostrophe.
        const uint code = match.captured(2).toUInt(&ok, match.captured(1).isEmpty() ? 10 : 16);
        if (ok)
            result += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        last = match.capturedEnd();
    }
    result += text.mid(last);
    result.replace(QLatin1String("&lt;"), QLatin1String("<"));
    result.replace(QLatin1String("&gt;"), QLatin1String(">"));
    result.replace(QLatin1String("&quot;"), QLatin1String("\""));
    result.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Ampersands come last so that escaped text is decoded once: "&amp;lt;" becomes "&lt;" and not
    // "<".
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return result;
}

// Text runs of the parser's HTML: block ends become line breaks, <br> a
// line break, <strong>/<em> mark runs, images are kept as their alt text
// only when asked.
QMAttributedString attributedTextOfHTML(const QString& html, bool includesImages)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z0-9]+)([^>]*)>"));
    static const QRegularExpression alt(QStringLiteral("alt=\"([^\"]*)\""));
    QMAttributedString result;
    // Depths rather than flags, so that closing an inner <strong> leaves the text bold until the
    // outer one closes too.
    int bold = 0;
    int italic = 0;
    const auto attributes = [&] {
        QVariantMap map;
        if (bold > 0)
            map.insert(QStringLiteral("bold"), true);
        if (italic > 0)
            map.insert(QStringLiteral("italic"), true);
        return map;
    };
    qsizetype last = 0;
    auto matches = tag.globalMatch(html);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // The text before the tag is appended before the tag changes the depths, so it keeps the
        // formatting that was in force up to there.
        result.append(decodeEntities(html.mid(last, match.capturedStart() - last)), attributes());
        last = match.capturedEnd();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        if (name == QLatin1String("strong") || name == QLatin1String("b"))
            bold += closing ? -1 : 1;
        else if (name == QLatin1String("em") || name == QLatin1String("i"))
            italic += closing ? -1 : 1;
        else if (name == QLatin1String("br"))
            result.append(QStringLiteral("\n"), attributes());
        else if (name == QLatin1String("img") && includesImages)
            result.append(decodeEntities(alt.match(match.captured(3)).captured(1)), attributes());
        else if (closing && (name == QLatin1String("p") || name == QLatin1String("li") || name.startsWith(QLatin1Char('h'))
                             || name == QLatin1String("pre") || name == QLatin1String("blockquote")))
            result.append(QStringLiteral("\n"), attributes());
    }
    result.append(decodeEntities(html.mid(last)), attributes());
    // The last block's line break ends the text, not a line.
    QMAttributedString trimmed;
    QString text = result.string();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('\n'))
        --end;
    for (const auto& run : result.runs()) {
        // Runs are clipped to the trimmed end: with `end` at 7, a run at 4 of length 5 keeps 3
        // characters, and a run lying wholly in the removed line breaks gets no positive length
        // and is skipped.
        const qsizetype length = qMin(run.length, end - run.location);
        if (length > 0)
            trimmed.append(text.mid(run.location, length), run.attributes);
    }
    return trimmed;
}

} // namespace

QMAttributedString QMMarkdownToAttributedStringRenderer::renderMarkdown(const QString& markdown) const
{
    const std::optional<QString> html = renderHTML(markdown, m_singleReturnBreaks);
    // Only a missing result counts as failure; empty HTML is a valid result and gives empty text
    // without a log entry.
    if (!html) {
        QMLogError("The markdown parser is not available; showing the markdown as it is.");
        return QMAttributedString(markdown);
    }
    return attributedTextOfHTML(*html, m_includesImages);
}
