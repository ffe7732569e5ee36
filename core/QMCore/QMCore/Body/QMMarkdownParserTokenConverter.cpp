#include "QMCore/Body/QMMarkdownParserTokenConverter.h"
#include "platform/foundation/VariantNumbers.h"

#include "QMCore/Logging/QMLog.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>

namespace {

using Kind = MarkdownNode::Kind;

QString stringField(const QVariantMap& token, const QString& key)
{
    const QVariant value = token.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

int intField(const QVariantMap& token, const QString& key, int fallback)
{
    const QVariant value = token.value(key);
    if (!platform::variantHoldsNumber(value))
        return fallback;
    const double number = value.toDouble();
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return fallback;
    return int(number);
}

bool boolField(const QVariantMap& token, const QString& key)
{
    const QVariant value = token.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString typeOf(const QVariantMap& token)
{
    return stringField(token, QStringLiteral("type"));
}

QString closeTypeFor(const QString& openType)
{
    QString close = openType;
    close.chop(int(sizeof("_open") - 1));
    return close + QStringLiteral("_close");
}

QString tagIDOf(const QVariantMap& token)
{
    return QString::number(intField(token, QStringLiteral("id"), 0)) + QLatin1Char(':')
           + QString::number(intField(token, QStringLiteral("subId"), 0));
}

const QSet<QString>& handledElsewhereTypes()
{
    static const QSet<QString> types {
        QStringLiteral("blockquote_close"), QStringLiteral("bullet_list_close"), QStringLiteral("ordered_list_close"),
        QStringLiteral("del_close"),        QStringLiteral("em_close"),          QStringLiteral("mark_close"),
        QStringLiteral("strong_close"),     QStringLiteral("link_close"),        QStringLiteral("list_item_close"),
        QStringLiteral("heading_close"),    QStringLiteral("paragraph_close"),   QStringLiteral("footnote_close"),
        QStringLiteral("footnote_block_close"), QStringLiteral("inline"),        QStringLiteral("table_close"),
        QStringLiteral("thead_open"),       QStringLiteral("thead_close"),       QStringLiteral("tbody_open"),
        QStringLiteral("tbody_close"),      QStringLiteral("tr_close"),          QStringLiteral("th_close"),
        QStringLiteral("td_close"),
    };
    return types;
}

const QSet<QString>& disabledFeatureTypes()
{
    static const QSet<QString> types {
        QStringLiteral("abbr_open"), QStringLiteral("abbr_close"), QStringLiteral("dl_open"),  QStringLiteral("dl_close"),
        QStringLiteral("dt_open"),   QStringLiteral("dt_close"),   QStringLiteral("dd_open"),  QStringLiteral("dd_close"),
        QStringLiteral("ins_open"),  QStringLiteral("ins_close"),  QStringLiteral("sub"),      QStringLiteral("sup"),
    };
    return types;
}

// Container pairs whose children run to the matching close token.
Kind simpleContainerKind(const QString& type, bool* found)
{
    static const QHash<QString, Kind> kinds {
        { QStringLiteral("blockquote_open"), Kind::blockQuote },
        { QStringLiteral("del_open"), Kind::strikethrough },
        { QStringLiteral("em_open"), Kind::emphasis },
        { QStringLiteral("mark_open"), Kind::mark },
        { QStringLiteral("strong_open"), Kind::strong },
        { QStringLiteral("footnote_block_open"), Kind::footnoteSection },
    };
    const auto it = kinds.constFind(type);
    *found = it != kinds.constEnd();
    return *found ? *it : Kind::unknown;
}

class Cursor {
public:
    explicit Cursor(const QList<QVariantMap>& tokens) : m_tokens(tokens) {}
    bool atEnd() const { return m_next >= m_tokens.size(); }
    // The next token without consuming it; null at the end.
    const QVariantMap* peek() const { return atEnd() ? nullptr : &m_tokens.at(m_next); }
    // Consumes the next token; null at the end.
    const QVariantMap* take() { return atEnd() ? nullptr : &m_tokens.at(m_next++); }

private:
    const QList<QVariantMap>& m_tokens;
    qsizetype m_next = 0;
};

QList<QVariantMap> recordsOf(const QVariant& list)
{
    QList<QVariantMap> records;
    const QVariantList values = list.toList();
    records.reserve(values.size());
    for (const QVariant& value : values)
        records.append(value.toMap());
    return records;
}

class Converter {
public:
    QList<MarkdownNode> convertAll(Cursor& cursor)
    {
        QList<MarkdownNode> nodes;
        while (!cursor.atEnd())
            nodes.append(convertNext(cursor));
        return nodes;
    }

private:
    struct DepthScope {
        explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
        ~DepthScope() { --m_depth; }
        int& m_depth;
    };

    MarkdownNode convertNext(Cursor& cursor)
    {
        const QVariantMap& token = *cursor.take();
        if (m_depth >= MarkdownTokenConverter::maximumDepth)
            return MarkdownNode::makeUnknown(QStringLiteral("Nesting too deep"));
        DepthScope scope(m_depth);
        return convert(token, cursor);
    }

    // Converts tokens until one of type `closeType` has been consumed (or
    // the end); the nodes on the way.
    QList<MarkdownNode> convertUntil(Cursor& cursor, const QString& closeType)
    {
        QList<MarkdownNode> nodes;
        while (const QVariantMap* next = cursor.peek()) {
            if (typeOf(*next) == closeType) {
                cursor.take();
                break;
            }
            nodes.append(convertNext(cursor));
        }
        return nodes;
    }

    // Inline HTML: converts tokens up to and including the next htmltag
    // whose tag name is `name`.
    QList<MarkdownNode> convertUntilTag(Cursor& cursor, const QString& name)
    {
        QList<MarkdownNode> nodes;
        while (const QVariantMap* next = cursor.peek()) {
            if (typeOf(*next) == QLatin1String("htmltag")
                && MarkdownTokenConverter::tagName(stringField(*next, QStringLiteral("content"))) == name) {
                cursor.take();
                break;
            }
            nodes.append(convertNext(cursor));
        }
        return nodes;
    }

    QList<MarkdownNode> inlineChildren(const QVariantMap& inlineToken)
    {
        const QList<QVariantMap> children = recordsOf(inlineToken.value(QStringLiteral("children")));
        Cursor cursor(children);
        return convertAll(cursor);
    }

    MarkdownNode convert(const QVariantMap& token, Cursor& cursor)
    {
        const QVariant typeValue = token.value(QStringLiteral("type"));
        if (typeValue.typeId() != QMetaType::QString) {
            QMLogWarn("Parsing markdown, found a node with no type. This is unexpected. %@", token);
            return MarkdownNode::makeUnknown(QStringLiteral("No type"));
        }
        const QString type = typeValue.toString();

        bool simple = false;
        const Kind simpleKind = simpleContainerKind(type, &simple);
        if (simple)
            return MarkdownNode::container(simpleKind, convertUntil(cursor, closeTypeFor(type)));

        if (type == QLatin1String("bullet_list_open"))
            return MarkdownNode::makeBulletList(convertUntil(cursor, closeTypeFor(type)));
        if (type == QLatin1String("ordered_list_open"))
            return orderedList(token, cursor);
        if (type == QLatin1String("list_item_open"))
            return listItem(token, cursor);
        if (type == QLatin1String("tr_open"))
            return MarkdownNode::makeTableRow(convertUntil(cursor, closeTypeFor(type)));
        if (type == QLatin1String("link_open")) {
            const QString href = stringField(token, QStringLiteral("href"));
            if (!MarkdownTokenConverter::isValidURL(href))
                return MarkdownNode::makeUnknown(QStringLiteral("Open link with invalid or missing url"));
            return MarkdownNode::makeLink(QUrl(href), convertUntil(cursor, closeTypeFor(type)));
        }
        if (type == QLatin1String("footnote_open"))
            return MarkdownNode::makeFootnote(intField(token, QStringLiteral("id"), 0), tagIDOf(token),
                                              convertUntil(cursor, closeTypeFor(type)));
        if (type == QLatin1String("image")) {
            const QString src = stringField(token, QStringLiteral("src"));
            if (!MarkdownTokenConverter::isValidURL(src))
                return MarkdownNode::makeUnknown(QStringLiteral("Markdown image with no source"));
            return MarkdownNode::makeImage(stringField(token, QStringLiteral("alt")), QUrl(src));
        }
        if (type == QLatin1String("code"))
            return MarkdownNode::textual(boolField(token, QStringLiteral("block")) ? Kind::codeBlock : Kind::inlineCode,
                                         stringField(token, QStringLiteral("content")));
        if (type == QLatin1String("fence"))
            return MarkdownNode::textual(Kind::codeBlock, stringField(token, QStringLiteral("content")));
        if (type == QLatin1String("text"))
            return MarkdownNode::textual(Kind::text, stringField(token, QStringLiteral("content")));
        if (type == QLatin1String("footnote_ref"))
            return MarkdownNode::makeFootnoteLink(intField(token, QStringLiteral("id"), 0), tagIDOf(token));
        if (type == QLatin1String("footnote_anchor"))
            return MarkdownNode::makeFootnoteReturnLink(tagIDOf(token));
        if (type == QLatin1String("hardbreak") || type == QLatin1String("softbreak"))
            return MarkdownNode::plain(Kind::hardbreak);
        if (type == QLatin1String("hr"))
            return MarkdownNode::plain(Kind::hr);
        if (type == QLatin1String("heading_open"))
            return heading(token, cursor);
        if (type == QLatin1String("paragraph_open"))
            return paragraph(cursor);
        if (type == QLatin1String("table_open"))
            return table(cursor);
        if (type == QLatin1String("th_open") || type == QLatin1String("td_open"))
            return tableCell(token, type, cursor);
        if (type == QLatin1String("htmlblock")) {
            const QString content = stringField(token, QStringLiteral("content"));
            if (MarkdownTokenConverter::tagName(content) == QLatin1String("hr"))
                return MarkdownNode::plain(Kind::hr);
            return MarkdownNode::textual(Kind::htmlBlock, content);
        }
        if (type == QLatin1String("htmltag"))
            return inlineHTML(stringField(token, QStringLiteral("content")), cursor);

        if (handledElsewhereTypes().contains(type))
            QMLogWarn("Found a node (%@) that should have been handled already. Perhaps the node structure is wrong?",
                      type);
        else if (disabledFeatureTypes().contains(type))
            QMLogWarn("Markdown node type found for a feature we don't have enabled! %@", type);
        else
            QMLogWarn("Unhandled markdown node type: %@", type);
        return MarkdownNode::makeUnknown(QStringLiteral("Invalid node type found: ") + type);
    }

    MarkdownNode orderedList(const QVariantMap& token, Cursor& cursor)
    {
        const int startAt = intField(token, QStringLiteral("order"), 1);
        QList<MarkdownNode> items = convertUntil(cursor, QStringLiteral("ordered_list_close"));
        for (qsizetype position = 0; position < items.size(); ++position) {
            if (items[position].kind == Kind::listItem)
                items[position].index = startAt + int(position);
        }
        return MarkdownNode::makeOrderedList(startAt, std::move(items));
    }

    MarkdownNode listItem(const QVariantMap& token, Cursor& cursor)
    {
        std::optional<bool> isChecked;
        if (boolField(token, QStringLiteral("hasCheckbox")))
            isChecked = boolField(token.value(QStringLiteral("checkboxMeta")).toMap(), QStringLiteral("checked"));
        return MarkdownNode::makeListItem(std::nullopt, isChecked, convertUntil(cursor, QStringLiteral("list_item_close")));
    }

    MarkdownNode heading(const QVariantMap& token, Cursor& cursor)
    {
        const QVariantMap* inlineToken = cursor.take();
        if (!inlineToken || typeOf(*inlineToken) != QLatin1String("inline"))
            return MarkdownNode::makeUnknown(QStringLiteral("No inline node after heading_open"));
        QList<MarkdownNode> children = inlineChildren(*inlineToken);
        cursor.take(); // heading_close
        return MarkdownNode::makeHeading(intField(token, QStringLiteral("hLevel"), 1), std::move(children));
    }

    MarkdownNode paragraph(Cursor& cursor)
    {
        const QVariantMap* inlineToken = cursor.take();
        if (!inlineToken || typeOf(*inlineToken) != QLatin1String("inline"))
            return MarkdownNode::makeUnknown(QStringLiteral("Paragraph open without following inline node"));
        QList<MarkdownNode> children = inlineChildren(*inlineToken);
        if (const QVariantMap* next = cursor.peek(); next && typeOf(*next) == QLatin1String("footnote_anchor"))
            children.append(convertNext(cursor));
        cursor.take(); // paragraph_close
        return MarkdownNode::container(Kind::paragraph, std::move(children));
    }

    MarkdownNode table(Cursor& cursor)
    {
        const MarkdownNode invalid = MarkdownNode::makeUnknown(QStringLiteral("Invalid table"));
        const QVariantMap* head = cursor.take();
        if (!head || typeOf(*head) != QLatin1String("thead_open") || cursor.atEnd())
            return invalid;
        MarkdownNode headerRow = convertNext(cursor);
        if (headerRow.kind != Kind::tableRow)
            return invalid;
        const QVariantMap* headClose = cursor.take();
        if (!headClose || typeOf(*headClose) != QLatin1String("thead_close"))
            return invalid;
        const QVariantMap* body = cursor.take();
        if (!body || typeOf(*body) != QLatin1String("tbody_open"))
            return invalid;
        QList<MarkdownNode> rows = convertUntil(cursor, QStringLiteral("tbody_close"));
        cursor.take(); // table_close
        return MarkdownNode::makeTable(std::move(headerRow.cells), std::move(rows));
    }

    MarkdownNode tableCell(const QVariantMap& token, const QString& type, Cursor& cursor)
    {
        const QVariantMap* inlineToken = cursor.take();
        if (!inlineToken || typeOf(*inlineToken) != QLatin1String("inline"))
            return MarkdownNode::makeUnknown(QStringLiteral("Table header open without inline node"));
        QList<MarkdownNode> children = inlineChildren(*inlineToken);
        const QVariantMap* close = cursor.take();
        if (!close || typeOf(*close) != closeTypeFor(type))
            return MarkdownNode::makeUnknown(QStringLiteral("No close tag for table header"));
        const QString align = stringField(token, QStringLiteral("align"));
        MarkdownNode::Alignment alignment = MarkdownNode::Alignment::natural;
        if (align == QLatin1String("left"))
            alignment = MarkdownNode::Alignment::left;
        else if (align == QLatin1String("right"))
            alignment = MarkdownNode::Alignment::right;
        else if (align == QLatin1String("center"))
            alignment = MarkdownNode::Alignment::center;
        return MarkdownNode::makeTableCell(alignment, std::move(children));
    }

    MarkdownNode inlineHTML(const QString& html, Cursor& cursor)
    {
        const QString name = MarkdownTokenConverter::tagName(html);
        if (name == QLatin1String("b"))
            return MarkdownNode::container(Kind::strong, convertUntilTag(cursor, name));
        if (name == QLatin1String("i") || name == QLatin1String("cite"))
            return MarkdownNode::container(Kind::emphasis, convertUntilTag(cursor, name));
        if (name == QLatin1String("hr"))
            return MarkdownNode::plain(Kind::hr);
        if (name == QLatin1String("br"))
            return MarkdownNode::plain(Kind::hardbreak);
        if (name == QLatin1String("img")) {
            static const QRegularExpression sourcePattern(QStringLiteral("src=\"(.*?)\""));
            static const QRegularExpression titlePattern(QStringLiteral("(alt|title)=\"(.*?)\""));
            const QRegularExpressionMatch source = sourcePattern.match(html);
            if (!source.hasMatch())
                return MarkdownNode::makeUnknown(QStringLiteral("Html image with no image source"));
            const QString src = source.captured(1);
            if (!MarkdownTokenConverter::isValidURL(src))
                return MarkdownNode::textual(Kind::htmlTag, html);
            return MarkdownNode::makeImage(titlePattern.match(html).captured(2), QUrl(src));
        }
        if (name == QLatin1String("a")) {
            static const QRegularExpression hrefPattern(QStringLiteral("href=\"(.*?)\""));
            const QRegularExpressionMatch href = hrefPattern.match(html);
            // Without a usable destination the tag stays as text and what it
            // encloses is converted as its siblings, so no text is lost.
            if (!href.hasMatch() || !MarkdownTokenConverter::isValidURL(href.captured(1)))
                return MarkdownNode::textual(Kind::htmlTag, html);
            return MarkdownNode::makeLink(QUrl(href.captured(1)), convertUntilTag(cursor, name));
        }
        return MarkdownNode::textual(Kind::inlineCode, html);
    }

    int m_depth = 0;
};

} // namespace

QList<MarkdownNode> MarkdownTokenConverter::nodesFromParseResult(const QVariant& parseResult)
{
    if (parseResult.typeId() != QMetaType::QVariantList)
        return {};
    QList<QVariantMap> tokens;
    const QVariantList values = parseResult.toList();
    tokens.reserve(values.size());
    for (const QVariant& value : values) {
        if (value.typeId() != QMetaType::QVariantMap)
            return {};
        tokens.append(value.toMap());
    }
    return nodes(tokens);
}

QList<MarkdownNode> MarkdownTokenConverter::nodes(const QList<QVariantMap>& tokens)
{
    Cursor cursor(tokens);
    Converter converter;
    return converter.convertAll(cursor);
}

QString MarkdownTokenConverter::tagName(const QString& html)
{
    QString stripped = html;
    stripped.remove(QLatin1Char('<'));
    stripped.remove(QLatin1Char('>'));
    stripped.remove(QLatin1Char('/'));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList pieces = stripped.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

bool MarkdownTokenConverter::isValidURL(const QString& text)
{
    if (text.isEmpty())
        return false;
    return QUrl(text, QUrl::StrictMode).isValid();
}
