/*
 * Builds markdown from a body document one output line at a time. The "contents" nodes are walked
 * in order, with text gathering in a pending line and its style in lineStyle. Each "\n" in a run
 * and each embedded object closes the pending line through endLine, which puts the prefix for that
 * style in front. The finished lines are joined with "\n", so none follows the last one.
 */
#include "QMCore/Body/QMRichTextJSONToMarkdownConverter.h"

#include "QMCore/Body/QMBodyDocument.h"
#include "QMCore/Body/QMMomentURL.h"

using nlohmann::json;

namespace {

// The markdown that starts a line of the given line style.
QString linePrefix(const json& line)
{
    if (!line.is_object())
        return {};
    // Levels count from 1: level 3 gives two tabs, level 1 or a missing level gives none.
    const int indent = line.value("indentLevel", 1);
    const QString tabs(qMax(0, indent - 1), QLatin1Char('\t'));
    const std::string style = line.value("listStyle", std::string());
    // The order of the tests decides when a line carries several styles: a list style wins over a
    // quote, and a quote over a heading.
    if (style == "bulleted")
        return tabs + QStringLiteral("- ");
    if (style == "numbered")
        return tabs + QString::number(line.value("listIndex", 1)) + QStringLiteral(". ");
    if (style == "checkbox")
        return tabs + (line.value("checked", false) ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] "));
    if (line.value("quote", false))
        return QStringLiteral("> ");
    const int header = line.value("header", 0);
    return header > 0 ? QString(header, QLatin1Char('#')) + QLatin1Char(' ') : QString();
}

// Wraps the marks from the inside out, the link last, so a bold link on "a" becomes "[**a**](url)"
// and bold with italic "***a***".
QString inlineMarkdown(const QString& text, const json& attributes)
{
    // Splitting a run at line breaks gives empty pieces; without this test a bold run "a\n" would
    // leave "****" on the next line.
    if (text.isEmpty() || !attributes.is_object())
        return text;
    QString result = text;
    if (attributes.value("inlineCode", false))
        result = QLatin1Char('`') + result + QLatin1Char('`');
    if (attributes.value("bold", false))
        result = QStringLiteral("**") + result + QStringLiteral("**");
    if (attributes.value("italic", false))
        result = QLatin1Char('*') + result + QLatin1Char('*');
    if (attributes.value("strikethrough", false))
        result = QStringLiteral("~~") + result + QStringLiteral("~~");
    // A run marked as an autolink keeps its bare text, without link syntax.
    if (attributes.contains("linkURL") && attributes["linkURL"].is_string() && !attributes.value("autolink", false))
        result = QLatin1Char('[') + result + QStringLiteral("](") + qm_body::toQString(attributes["linkURL"]) + QLatin1Char(')');
    return result;
}

QString objectMarkdown(const json& object)
{
    // Moments are tried first; the type is looked at only for objects that give no moment URL.
    if (std::optional<QUrl> url = qm_body::momentURLOfObject(object))
        return embeddableEntryString(*url);
    const std::string type = object.is_object() ? object.value("type", std::string()) : std::string();
    if (type == "entryLink")
        return QStringLiteral("quillmark://view?entryId=") + qm_body::toQString(object.value("entryID", json()));
    if (type == "markdown")
        return qm_body::toQString(object.value("contents", json()));
    if (type == "horizontalRuleLine")
        return QStringLiteral("---");
    return qm_body::toQString(object.value("url", json()));
}

} // namespace

QString QMRichTextJSONToMarkdownConverter::markdownTextFromRichTextJSON(const QString& richTextJSON)
{
    if (richTextJSON.isEmpty())
        return QString(QLatin1String(""));
    const std::optional<json> document = qm_body::parseDocument(richTextJSON);
    if (!document)
        return QString(QLatin1String(""));
    QStringList lines;
    QString line;
    json lineStyle;
    const auto endLine = [&] {
        lines.append(linePrefix(lineStyle) + line);
        line.clear();
        // A null style means that none is chosen yet, so the next run may supply it.
        lineStyle = json();
    };
    for (const json& node : (*document)["contents"]) {
        if (!node.contains("text") && node.contains("embeddedObjects") && node["embeddedObjects"].is_array()) {
            // Embedded content stands on lines of its own.
            if (!line.isEmpty() || !lineStyle.is_null())
                endLine();
            for (const json& object : node["embeddedObjects"]) {
                line = objectMarkdown(object);
                endLine();
            }
            continue;
        }
        const json attributes = node.value("attributes", json());
        // The first run with a line style decides for the whole line; later runs on that line do
        // not change it.
        if (attributes.is_object() && attributes.contains("line") && lineStyle.is_null())
            lineStyle = attributes["line"];
        const QStringList pieces = qm_body::toQString(node.value("text", json())).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Each piece after the first stands behind a line break, so a heading run "a\nb" of
            // level 1 gives "# a" and "# b".
            if (i > 0) {
                endLine();
                if (attributes.is_object() && attributes.contains("line"))
                    lineStyle = attributes["line"];
            }
            line += inlineMarkdown(pieces.at(i), attributes);
        }
    }
    // The last line has no line break of its own to close it.
    if (!line.isEmpty() || !lineStyle.is_null())
        endLine();
    return lines.join(QLatin1Char('\n'));
}
