/*
 * Creates, compares and prints the nodes of a markdown tree. The factories start from container,
 * textual or plain and then set the extra fields of their kind, so the remaining fields keep the
 * defaults of the class. Printing is recursive: debugDescription hands child lists to joined,
 * which calls debugDescription on each node. Nothing here checks that a kind and its payload
 * belong together; callers have to pass matching ones.
 */
#include "QMCore/Editor/QMMarkdownParserNode.h"

#include <QStringList>

#include <utility>

// The list is taken by value and moved on, so a caller that passes a temporary or uses std::move
// avoids a copy.
MarkdownNode MarkdownNode::container(Kind kind, QList<MarkdownNode> children)
{
    MarkdownNode node;
    node.kind = kind;
    node.children = std::move(children);
    return node;
}

// The text shows up in debugDescription only for codeBlock, inlineCode, htmlBlock, htmlTag and
// text; for other kinds it is stored but not printed.
MarkdownNode MarkdownNode::textual(Kind kind, QString text)
{
    MarkdownNode node;
    node.kind = kind;
    node.text = std::move(text);
    return node;
}

// Also the starting point for the factories whose payload is not in `children`, such as images,
// lists and tables.
MarkdownNode MarkdownNode::plain(Kind kind)
{
    MarkdownNode node;
    node.kind = kind;
    return node;
}

MarkdownNode MarkdownNode::makeLink(QUrl destination, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::link, std::move(children));
    node.destination = std::move(destination);
    return node;
}

// The level is stored as given, with no range check.
MarkdownNode MarkdownNode::makeHeading(int level, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::heading, std::move(children));
    node.level = level;
    return node;
}

MarkdownNode MarkdownNode::makeImage(QString title, QUrl source)
{
    MarkdownNode node = plain(Kind::image);
    node.title = std::move(title);
    node.source = std::move(source);
    return node;
}

// Items go into `items` and `children` stays empty, so code that walks a tree through `children`
// alone does not reach them.
MarkdownNode MarkdownNode::makeBulletList(QList<MarkdownNode> items)
{
    MarkdownNode node = plain(Kind::bulletList);
    node.items = std::move(items);
    return node;
}

// `startAt` belongs to the list only; the items' own `index` values are neither set nor compared
// here.
MarkdownNode MarkdownNode::makeOrderedList(int startAt, QList<MarkdownNode> items)
{
    MarkdownNode node = plain(Kind::orderedList);
    node.startAt = startAt;
    node.items = std::move(items);
    return node;
}

// Both optionals are kept as passed. An empty `isChecked` means an item without a check state,
// which differs from false, an unchecked one.
MarkdownNode MarkdownNode::makeListItem(std::optional<int> index, std::optional<bool> isChecked,
                                        QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::listItem, std::move(children));
    node.index = index;
    node.isChecked = isChecked;
    return node;
}

MarkdownNode MarkdownNode::makeFootnoteLink(int number, QString tagID)
{
    MarkdownNode node = plain(Kind::footnoteLink);
    node.number = number;
    node.tagID = std::move(tagID);
    return node;
}

MarkdownNode MarkdownNode::makeFootnote(int number, QString tagID, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::footnote, std::move(children));
    node.number = number;
    node.tagID = std::move(tagID);
    return node;
}

MarkdownNode MarkdownNode::makeFootnoteReturnLink(QString tagID)
{
    MarkdownNode node = plain(Kind::footnoteReturnLink);
    node.tagID = std::move(tagID);
    return node;
}

// Header cells are kept apart from `rows`, so a count of the rows does not include the header.
MarkdownNode MarkdownNode::makeTable(QList<MarkdownNode> headerCells, QList<MarkdownNode> rows)
{
    MarkdownNode node = plain(Kind::table);
    node.headerCells = std::move(headerCells);
    node.rows = std::move(rows);
    return node;
}

MarkdownNode MarkdownNode::makeTableRow(QList<MarkdownNode> cells)
{
    MarkdownNode node = plain(Kind::tableRow);
    node.cells = std::move(cells);
    return node;
}

MarkdownNode MarkdownNode::makeTableCell(Alignment alignment, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::tableCell, std::move(children));
    node.alignment = alignment;
    return node;
}

// No notes and empty notes stay distinct: they print as unknown and unknown("").
MarkdownNode MarkdownNode::makeUnknown(std::optional<QString> notes)
{
    MarkdownNode node = plain(Kind::unknown);
    node.notes = std::move(notes);
    return node;
}

// The switch has no default, which lets compilers that check enum switches report a kind added
// without a name.
QString MarkdownNode::kindName(Kind kind)
{
    switch (kind) {
    case Kind::blockQuote: return QStringLiteral("blockQuote");
    case Kind::codeBlock: return QStringLiteral("codeBlock");
    case Kind::emphasis: return QStringLiteral("emphasis");
    case Kind::inlineCode: return QStringLiteral("inlineCode");
    case Kind::link: return QStringLiteral("link");
    case Kind::heading: return QStringLiteral("heading");
    case Kind::htmlBlock: return QStringLiteral("htmlBlock");
    case Kind::htmlTag: return QStringLiteral("htmlTag");
    case Kind::image: return QStringLiteral("image");
    case Kind::paragraph: return QStringLiteral("paragraph");
    case Kind::strong: return QStringLiteral("strong");
    case Kind::text: return QStringLiteral("text");
    case Kind::strikethrough: return QStringLiteral("strikethrough");
    case Kind::mark: return QStringLiteral("mark");
    case Kind::bulletList: return QStringLiteral("bulletList");
    case Kind::orderedList: return QStringLiteral("orderedList");
    case Kind::listItem: return QStringLiteral("listItem");
    case Kind::footnoteSection: return QStringLiteral("footnoteSection");
    case Kind::footnoteLink: return QStringLiteral("footnoteLink");
    case Kind::footnote: return QStringLiteral("footnote");
    case Kind::footnoteReturnLink: return QStringLiteral("footnoteReturnLink");
    case Kind::table: return QStringLiteral("table");
    case Kind::tableRow: return QStringLiteral("tableRow");
    case Kind::tableCell: return QStringLiteral("tableCell");
    case Kind::unknown: return QStringLiteral("unknown");
    case Kind::hardbreak: return QStringLiteral("hardbreak");
    case Kind::hr: return QStringLiteral("hr");
    }
    // Reached only by a value that matches none of the cases above.
    return QStringLiteral("?");
}

namespace {

QString quoted(const QString& text)
{
    QString result = text;
    // Backslashes must be doubled first. Done after the quotes, this step would double the
    // backslash just added: a"b has to become a\"b, not a\\"b.
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    result.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // Keeps line feeds in the text from breaking the rendering into several lines.
    result.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// The parentheses are written for an empty list as well, so a paragraph without children prints as
// paragraph().
QString joined(const QList<MarkdownNode>& nodes)
{
    QStringList parts;
    for (const MarkdownNode& node : nodes)
        parts.append(node.debugDescription());
    return QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString alignmentName(MarkdownNode::Alignment alignment)
{
    switch (alignment) {
    case MarkdownNode::Alignment::left: return QStringLiteral(":left");
    case MarkdownNode::Alignment::right: return QStringLiteral(":right");
    case MarkdownNode::Alignment::center: return QStringLiteral(":center");
    // Leads to the empty string below, so a cell with natural alignment prints without a suffix.
    case MarkdownNode::Alignment::natural: break;
    }
    return {};
}

} // namespace

// Prints the kind's name followed by the payload that kind uses. A level 2 heading gives
// heading2(text("a")), and an ordered list starting at 3 gives orderedList@3(...) with its items
// inside.
QString MarkdownNode::debugDescription() const
{
    const QString name = kindName(kind);
    switch (kind) {
    case Kind::codeBlock:
    case Kind::inlineCode:
    case Kind::htmlBlock:
    case Kind::htmlTag:
    case Kind::text:
        return name + QLatin1Char('(') + quoted(text) + QLatin1Char(')');
    case Kind::link:
        return name + QLatin1Char('[') + destination.toString() + QLatin1Char(']') + joined(children);
    case Kind::heading:
        return name + QString::number(level) + joined(children);
    case Kind::image:
        return name + QLatin1Char('[') + title + QLatin1Char('|') + source.toString() + QLatin1Char(']');
    case Kind::bulletList:
        return name + joined(items);
    case Kind::orderedList:
        return name + QLatin1Char('@') + QString::number(startAt) + joined(items);
    case Kind::listItem: {
        QString result = name;
        // Tests whether an index is present, not its value, so index 0 still prints as #0.
        if (index)
            result += QLatin1Char('#') + QString::number(*index);
        // Again a presence test; the value is read in the next line. Item 2, checked, prints as
        // listItem#2[x](...), and an item with no check state has no brackets.
        if (isChecked)
            result += *isChecked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        return result + joined(children);
    }
    case Kind::footnoteLink:
        return name + QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + quoted(tagID);
    case Kind::footnote:
        return name + QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + quoted(tagID) + joined(children);
    case Kind::footnoteReturnLink:
        return name + QLatin1Char(' ') + quoted(tagID);
    case Kind::table:
        // Both parts are labelled, so a table with neither header cells nor rows still reads
        // table(header() rows()).
        return name + QStringLiteral("(header") + joined(headerCells) + QStringLiteral(" rows") + joined(rows)
               + QLatin1Char(')');
    case Kind::tableRow:
        return name + joined(cells);
    case Kind::tableCell:
        return name + alignmentName(alignment) + joined(children);
    case Kind::unknown:
        return notes ? name + QLatin1Char('(') + quoted(*notes) + QLatin1Char(')') : name;
    case Kind::hardbreak:
    case Kind::hr:
        return name;
    // Covers the kinds that carry only children: blockQuote, emphasis, paragraph, strong,
    // strikethrough, mark and footnoteSection. A new kind with other payload needs its own case,
    // or that payload is missing from the output.
    default:
        return name + joined(children);
    }
}

// Unlike joined, this adds no parentheses around the list; an empty list gives an empty string.
QString MarkdownNode::debugDescription(const QList<MarkdownNode>& nodes)
{
    QStringList parts;
    for (const MarkdownNode& node : nodes)
        parts.append(node.debugDescription());
    return parts.join(QLatin1Char(' '));
}

// Compares each field whatever the kind, so two hr nodes that differ in `level` are unequal
// although hr does not use it. The list comparisons come back to this operator for the nested
// nodes, which makes the result cover the whole subtree. A field added to the class has to be
// added here too.
bool operator==(const MarkdownNode& a, const MarkdownNode& b)
{
    return a.kind == b.kind && a.text == b.text && a.title == b.title && a.destination == b.destination
           && a.source == b.source && a.level == b.level && a.startAt == b.startAt && a.number == b.number
           && a.index == b.index && a.isChecked == b.isChecked && a.tagID == b.tagID && a.notes == b.notes
           && a.alignment == b.alignment && a.children == b.children && a.items == b.items
           && a.headerCells == b.headerCells && a.rows == b.rows && a.cells == b.cells;
}
