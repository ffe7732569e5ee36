// Sanitizing entry HTML to an allow-list of tags and attributes, dropping script-like elements and
// checking link and image URLs.
#include "core/services/Export/QMHTMLSanitizer.h"

#include "core/foundation/Types/QMHTMLText.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace {

// Rebuilds HTML from an allow-list in one pass. sanitize copies text and character references,
// while each tag in the output is written anew from its parsed parts. readTag splits a tag into
// names and raw values, allowedTags supplies its rule, and startTagText writes the attributes
// whose values cleanedValue accepts for their Attr kind. A tag without a rule vanishes but its
// text stays, unless droppedWithContent names it. A stack of open tags keeps the output balanced.
enum class Attr { text, link, image, number, direction, inputType, flag };

// A void tag is not put on the stack of open tags, so no closing tag is ever written for it.
struct TagRule {
    QHash<QString, Attr> attributes;
    bool isVoid = false;
};

const QHash<QString, TagRule>& allowedTags()
{
    static const QHash<QString, TagRule> tags = [] {
        QHash<QString, TagRule> rules;
        const QStringList plain = { "p", "div", "span", "h1", "h2", "h3", "h4", "h5", "h6", "strong", "b", "em", "i",
            "u", "s", "del", "ins", "mark", "small", "sub", "sup", "code", "pre", "blockquote", "q", "cite", "abbr",
            "kbd", "samp", "var", "ul", "li", "dl", "dt", "dd", "table", "thead", "tbody", "tfoot", "tr", "caption",
            "figure", "figcaption", "label" };
        for (const QString& name : plain)
            rules.insert(name, {});
        rules.insert(QStringLiteral("ol"), { { { QStringLiteral("start"), Attr::number } } });
        for (const char* cell : { "td", "th" }) {
            rules.insert(QString::fromLatin1(cell),
                { { { QStringLiteral("align"), Attr::text }, { QStringLiteral("colspan"), Attr::number },
                    { QStringLiteral("rowspan"), Attr::number } } });
        }
        rules.insert(QStringLiteral("a"),
            { { { QStringLiteral("href"), Attr::link }, { QStringLiteral("name"), Attr::text } } });
        rules.insert(QStringLiteral("img"),
            { { { QStringLiteral("src"), Attr::image }, { QStringLiteral("alt"), Attr::text },
                  { QStringLiteral("width"), Attr::number }, { QStringLiteral("height"), Attr::number } },
                true });
        // The attributes that tie a box to a task are left out of this rule, because
        // taskBoxAttributes writes them under conditions of its own.
        rules.insert(QStringLiteral("input"),
            { { { QStringLiteral("type"), Attr::inputType }, { QStringLiteral("checked"), Attr::flag },
                  { QStringLiteral("disabled"), Attr::flag } },
                true });
        rules.insert(QStringLiteral("br"), { {}, true });
        rules.insert(QStringLiteral("hr"), { {}, true });
        // Attributes every allowed tag may carry.
        for (TagRule& rule : rules) {
            // This loop has to come after all the inserts: a tag added below it would lack these
            // three attributes.
            rule.attributes.insert(QStringLiteral("class"), Attr::text);
            rule.attributes.insert(QStringLiteral("dir"), Attr::direction);
            rule.attributes.insert(QStringLiteral("title"), Attr::text);
        }
        return rules;
    }();
    return tags;
}

// Elements whose content is code or foreign markup: dropped whole.
const QSet<QString>& droppedWithContent()
{
    // The names must be in lower case, since they are compared with Tag::name.
    static const QSet<QString> names = { "script", "style", "iframe", "object", "embed", "applet", "svg", "math",
        "template", "noscript", "noembed", "noframes", "frameset", "frame", "textarea", "title", "head", "select",
        "xmp", "plaintext", "video", "audio", "canvas", "form", "button" };
    return names;
}

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameChar(QChar c)
{
    // Hyphen, colon and underscore belong to the name, so "<b-x>" is read as the unknown tag "b-x"
    // and not as "b".
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'_';
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The length of a character reference at `at` ("&amp;", "&#39;", "&#x27;"),
// 0 when there is none.
qsizetype entityLength(const QString& text, qsizetype at)
{
    // For "&#x27;" at 0 the digits start at index 3 and the scan stops at the semicolon at 5,
    // which gives 6. Without the semicolon the result is 0, and the "&" counts as plain text.
    qsizetype i = at + 1;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'#') {
        ++i;
        const bool hex = i < n && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < n && (text[i].isDigit() || (hex && QStringLiteral("abcdefABCDEF").contains(text[i]))))
            ++i;
        if (i == digits)
            return 0;
    } else {
        const qsizetype letters = i;
        while (i < n && (isNameStart(text[i]) || text[i].isDigit()))
            ++i;
        if (i == letters)
            return 0;
    }
    return i < n && text[i] == u';' ? i + 1 - at : 0;
}

// Decodes so that the checks see the value as a browser would: "java&#115;cript:" becomes
// "javascript:". It makes one pass only, so "&amp;lt;" gives "&lt;" and not "<".
QString decodedEntities(const QString& value)
{
    // The names are looked up in lower case. A name not listed here stays in the value as it was
    // written.
    static const QHash<QString, QString> named = { { "amp", "&" }, { "lt", "<" }, { "gt", ">" }, { "quot", "\"" },
        { "apos", "'" }, { "nbsp", QString(QChar(0xA0)) }, { "colon", ":" }, { "tab", "\t" }, { "newline", "\n" } };
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        const qsizetype length = value[i] == u'&' ? entityLength(value, i) : 0;
        if (length == 0) {
            out += value[i++];
            continue;
        }
        const QString body = value.mid(i + 1, length - 2);
        if (body.startsWith(u'#')) {
            bool ok = false;
            const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
            const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
            // A reference to zero, to a number above the Unicode range or to one too large to
            // parse adds nothing to the value.
            if (ok && code > 0 && code <= 0x10FFFF)
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else if (const auto found = named.constFind(body.toLower()); found != named.cend()) {
            out += *found;
        } else {
            out += value.mid(i, length);
        }
        i += length;
    }
    return out;
}

// The URL as a browser reads it: without white space and control characters
// anywhere, in lower case.
QString normalisedURL(const QString& url)
{
    QString out;
    for (const QChar c : url) {
        // The category test also removes invisible format characters such as the zero-width space,
        // which could split a scheme name. The result serves for comparison only; the value
        // written out keeps its case.
        if (c.unicode() > 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Format)
            out += c.toLower();
    }
    return out;
}

bool hasPrefix(const QString& url, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (url.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// No value means that the attribute is left out, whereas an empty string is a valid result. The
// value comes back decoded, so the caller must encode it again before writing it.
std::optional<QString> cleanedValue(Attr kind, const QString& raw)
{
    const QString value = decodedEntities(raw);
    switch (kind) {
    case Attr::text:
        return value;
    case Attr::link:
        return QMHTMLSanitizer::isAllowedLinkURL(value) ? std::optional(value.trimmed()) : std::nullopt;
    case Attr::image:
        return QMHTMLSanitizer::isAllowedImageURL(value) ? std::optional(value.trimmed()) : std::nullopt;
    case Attr::number: {
        const QString trimmed = value.trimmed();
        bool ok = false;
        const int number = trimmed.toInt(&ok);
        // Writing the parsed number back gives one plain form: "007" becomes "7". "-1", "100001"
        // and "50%" are all refused.
        return ok && number >= 0 && number <= 100000 ? std::optional(QString::number(number)) : std::nullopt;
    }
    case Attr::direction: {
        const QString lower = value.trimmed().toLower();
        return lower == u"ltr" || lower == u"rtl" || lower == u"auto" ? std::optional(lower) : std::nullopt;
    }
    case Attr::inputType:
        return value.trimmed().toLower() == u"checkbox" ? std::optional(QStringLiteral("checkbox")) : std::nullopt;
    case Attr::flag:
        // For a flag only its presence counts, so whatever value it had is ignored.
        return QString();
    }
    return std::nullopt;
}

struct Tag {
    QString name; // lower case
    QList<std::pair<QString, QString>> attributes; // names lower case, values raw
    bool closing = false;
    qsizetype end = 0; // index after '>'
};

// Reads the tag starting at `at` ("<" then a letter, or "</" then a letter);
// none when it never ends.
std::optional<Tag> readTag(const QString& html, qsizetype at)
{
    // The caller must have seen a letter, or a slash and a letter, after the "<", because the next
    // character is read without a check of the length.
    const qsizetype n = html.size();
    Tag tag;
    qsizetype i = at + 1;
    if (html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < n && isNameChar(html[i]))
        ++i;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    while (i < n) {
        // Slashes between attributes are skipped like spaces, so "<div/>" reads as a start tag.
        // Whether a tag is void is decided by its rule alone.
        while (i < n && (isSpace(html[i]) || html[i] == u'/'))
            ++i;
        if (i >= n)
            return std::nullopt;
        if (html[i] == u'>') {
            tag.end = i + 1;
            return tag;
        }
        const qsizetype attrStart = i;
        while (i < n && !isSpace(html[i]) && html[i] != u'=' && html[i] != u'>' && html[i] != u'/')
            ++i;
        // A lone "=" or other odd character still moves on.
        if (i == attrStart)
            ++i;
        const QString name = html.mid(attrStart, i - attrStart).toLower();
        // `look` runs ahead so that `i` stays put when no "=" follows: in "checked type=checkbox"
        // the first name gets an empty value and "type" is read next.
        qsizetype look = i;
        while (look < n && isSpace(html[look]))
            ++look;
        QString value;
        if (look < n && html[look] == u'=') {
            i = look + 1;
            while (i < n && isSpace(html[i]))
                ++i;
            if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
                const QChar quote = html[i];
                // A ">" within quotes belongs to the value, so the tag in <a title="a>b"> ends at
                // the second ">". Without the closing quote the tag counts as unfinished.
                const qsizetype close = html.indexOf(quote, i + 1);
                if (close < 0)
                    return std::nullopt;
                value = html.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                // A slash does not end an unquoted value, since URLs contain them.
                while (i < n && !isSpace(html[i]) && html[i] != u'>')
                    ++i;
                value = html.mid(valueStart, i - valueStart);
            }
        }
        if (!name.isEmpty() && name != u"=")
            tag.attributes.append({ name, value });
    }
    return std::nullopt;
}

// Where the content of a dropped element ends: after its closing tag, or
// the end of the text.
qsizetype endOfDroppedElement(const QString& html, qsizetype from, const QString& name)
{
    const QString closing = QStringLiteral("</") + name;
    qsizetype at = from;
    while ((at = html.indexOf(closing, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype after = at + closing.size();
        // The name must end here: for "script", the text "</scripts>" is no match and the search
        // goes on behind it. Nesting is not counted, so the first real closing tag ends the
        // element.
        if (after >= html.size() || !isNameChar(html[after])) {
            const qsizetype gt = html.indexOf(u'>', after);
            return gt < 0 ? html.size() : gt + 1;
        }
        at = after;
    }
    return html.size();
}

// Only check boxes (task lists): no other input belongs in a page.
bool isCheckbox(const Tag& tag)
{
    // The first type attribute decides, even when a later one says "checkbox". An input without a
    // type is a text field and gives false.
    for (const auto& [name, raw] : tag.attributes) {
        if (name == u"type")
            return cleanedValue(Attr::inputType, raw).has_value();
    }
    return false;
}

// The attributes that tie a task box to a task: kept only on a box of the
// entry being cleaned, with numbers that are numbers.
QString taskBoxAttributes(const Tag& tag, const QString& boxesEntryUUID)
{
    if (boxesEntryUUID.isEmpty())
        return QString();
    QHash<QString, QString> values;
    for (const auto& [name, raw] : tag.attributes) {
        // The first of several attributes with the same name wins.
        if (!values.contains(name))
            values.insert(name, decodedEntities(raw));
    }
    // readTag lowers attribute names, hence "entryuuid" here although "entryUUID" is written
    // below. The class must be exactly this one word; a list that contains it does not match.
    if (values.value(QStringLiteral("class")) != u"task-list-item"
        || values.value(QStringLiteral("name")) != u"task-item"
        || values.value(QStringLiteral("entryuuid")) != boxesEntryUUID)
        return QString();
    // A missing attribute gives an empty string, which is not a number, so a box gets either all
    // of the task attributes or none.
    const std::optional<QString> index = cleanedValue(Attr::number, values.value(QStringLiteral("taskindex")));
    const std::optional<QString> count = cleanedValue(Attr::number, values.value(QStringLiteral("taskcount")));
    if (!index || !count)
        return QString();
    return QStringLiteral(" name=\"task-item\" taskIndex=\"") + *index + QStringLiteral("\" taskCount=\"") + *count
        + QStringLiteral("\" entryUUID=\"") + htmlAttributeEncoding(boxesEntryUUID) + u'"';
}

QString startTagText(const Tag& tag, const TagRule& rule, const QString& boxesEntryUUID)
{
    QString out = u'<' + tag.name;
    QSet<QString> written;
    bool hasLink = false;
    for (const auto& [name, raw] : tag.attributes) {
        const auto kind = rule.attributes.constFind(name);
        // A name is marked as written only once a value was accepted, so a refused value does not
        // block a later attribute of the same name.
        if (kind == rule.attributes.cend() || written.contains(name))
            continue;
        const std::optional<QString> value = cleanedValue(*kind, raw);
        if (!value)
            continue;
        written.insert(name);
        if (*kind == Attr::flag) {
            out += u' ' + name;
            continue;
        }
        hasLink = hasLink || *kind == Attr::link;
        // The decoded value is encoded again, so a quotation mark that came in as "&quot;" cannot
        // end the attribute early.
        out += u' ' + name + QStringLiteral("=\"") + htmlAttributeEncoding(*value) + u'"';
    }
    // No rule lists "rel", so one from the input is dropped and this is the only one on the tag.
    if (hasLink)
        out += QStringLiteral(" rel=\"noopener noreferrer\"");
    if (tag.name == u"input")
        out += taskBoxAttributes(tag, boxesEntryUUID);
    out += u'>';
    return out;
}

} // namespace

bool QMHTMLSanitizer::isAllowedLinkURL(const QString& url)
{
    const QString normal = normalisedURL(url);
    // A URL must start with one of these, so a relative one such as "notes.html" is refused while
    // "#top" passes.
    return hasPrefix(normal, { "http://", "https://", "mailto:", "quillmark://", "quillmark2://", "#" });
}

bool QMHTMLSanitizer::isAllowedImageURL(const QString& url)
{
    const QString normal = normalisedURL(url);
    // The semicolon ends the media type, so "data:image/svg+xml;" matches none of the prefixes.
    return hasPrefix(normal,
        { "http://", "https://", "data:image/png;", "data:image/jpeg;", "data:image/gif;", "data:image/webp;" });
}

QString QMHTMLSanitizer::sanitize(const QString& html, const QString& boxesEntryUUID)
{
    const QHash<QString, TagRule>& rules = allowedTags();
    QString out;
    out.reserve(html.size());
    QStringList open;
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html[i];
        if (c == u'&') {
            // A complete reference is copied as it stands, which avoids encoding it twice. Any
            // other "&" becomes "&amp;", so "a & b" stays readable.
            const qsizetype length = entityLength(html, i);
            out += length > 0 ? html.mid(i, length) : QStringLiteral("&amp;");
            i += length > 0 ? length : 1;
            continue;
        }
        // Tags and comments take their own ">" with them, so one met here is plain text.
        if (c == u'>') {
            out += QStringLiteral("&gt;");
            ++i;
            continue;
        }
        if (c != u'<') {
            out += c;
            ++i;
            continue;
        }
        if (html.mid(i, 4) == QStringLiteral("<!--")) {
            const qsizetype close = html.indexOf(QStringLiteral("-->"), i + 4);
            // A comment that never ends takes the rest of the text with it.
            i = close < 0 ? n : close + 3;
            continue;
        }
        // At the end of the text this is a null character, so a final "<" fails the tests below
        // and is written as "&lt;".
        const QChar next = i + 1 < n ? html[i + 1] : QChar();
        if (next == u'!' || next == u'?') {
            const qsizetype close = html.indexOf(u'>', i + 2);
            i = close < 0 ? n : close + 1;
            continue;
        }
        const bool tagStart = isNameStart(next) || (next == u'/' && i + 2 < n && isNameStart(html[i + 2]));
        if (!tagStart) {
            out += QStringLiteral("&lt;");
            ++i;
            continue;
        }
        const std::optional<Tag> tag = readTag(html, i);
        if (!tag) {
            // An unfinished tag: nothing after it can be trusted as text.
            break;
        }
        i = tag->end;
        // Only start tags are tested here. A stray closing tag of such an element has no rule and
        // is dropped below.
        if (!tag->closing && droppedWithContent().contains(tag->name)) {
            i = endOfDroppedElement(html, i, tag->name);
            continue;
        }
        const auto rule = rules.constFind(tag->name);
        if (rule == rules.cend())
            continue;
        if (tag->closing) {
            // Closing a tag first closes those opened inside it: "<b><i>x</b>" gives
            // "<b><i>x</i></b>". A later "</i>" finds nothing open and is dropped, as is a closing
            // tag for a void element.
            const qsizetype at = open.lastIndexOf(tag->name);
            if (at < 0)
                continue;
            while (open.size() > at)
                out += QStringLiteral("</") + open.takeLast() + u'>';
            continue;
        }
        // Has to come before startTagText, which would write an input without its refused type,
        // and a browser would show that as a text field.
        if (tag->name == u"input" && !isCheckbox(*tag))
            continue;
        out += startTagText(*tag, *rule, boxesEntryUUID);
        if (!rule->isVoid)
            open.append(tag->name);
    }
    // Closes what is still open, innermost first, also after an unfinished tag ended the loop:
    // "<p><b>x" gives "<p><b>x</b></p>".
    while (!open.isEmpty())
        out += QStringLiteral("</") + open.takeLast() + u'>';
    return out;
}
