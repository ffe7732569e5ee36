// Markdown parser nodes: which kinds keep text or children, and the per-kind field accessors with
// defaults.
#include "core/entities/Editor/Markdown/QMMarkdownParserNode.h"

#include <QStringList>

#include <utility>

namespace {

// Gives the reference-returning accessors below something to refer to when the node's kind lacks
// the requested field. Returning a temporary QString there would leave the caller with a dangling
// reference. The function-local static is built on first use and lasts until program exit, so
// every absent string field refers to this one immutable object, and the same holds for the URL
// and node list versions that follow.
const QString& noMarkdownNodeString()
{
    static const QString none;
    return none;
}

const QUrl& noMarkdownNodeURL()
{
    static const QUrl none;
    return none;
}

const QList<MarkdownNode>& noMarkdownNodes()
{
    static const QList<MarkdownNode> none;
    return none;
}

} // namespace

// Says whether m_string holds body text for this kind. The slot is shared, so an image title, a
// footnote tag ID or the notes of an unknown node may sit in it, and text() must not expose those.
// A kind missing from this list reads as having empty text.
bool MarkdownNode::keepsText() const
{
    switch (kind) {
    case Kind::codeBlock:
    case Kind::inlineCode:
    case Kind::htmlBlock:
    case Kind::htmlTag:
    case Kind::text:
        return true;
    default:
        return false;
    }
}

// Works the opposite way from keepsText(): a kind not listed here does expose its children. The
// four listed kinds also store nodes in m_nodes, but these are read through items(), headerCells()
// or cells(). A tree walk that uses only children() therefore stops at lists, tables and rows.
bool MarkdownNode::keepsChildren() const
{
    switch (kind) {
    case Kind::bulletList:
    case Kind::orderedList:
    case Kind::table:
    case Kind::tableRow:
        return false;
    default:
        return true;
    }
}

// Both branches are const lvalues, so no string is copied. The reference points into the node and
// stays usable only while the node lives and is not assigned to.
const QString& MarkdownNode::text() const
{
    return keepsText() ? m_string : noMarkdownNodeString();
}

const QString& MarkdownNode::title() const
{
    return kind == Kind::image ? m_string : noMarkdownNodeString();
}

const QUrl& MarkdownNode::destination() const
{
    return kind == Kind::link ? m_url : noMarkdownNodeURL();
}

const QUrl& MarkdownNode::source() const
{
    return kind == Kind::image ? m_url : noMarkdownNodeURL();
}

// The fallback of 1 covers other kinds only. A heading built through container() instead of
// makeHeading() would report the stored default, 0.
int MarkdownNode::level() const
{
    return kind == Kind::heading ? m_number : 1;
}

int MarkdownNode::startAt() const
{
    return kind == Kind::orderedList ? m_number : 1;
}

int MarkdownNode::number() const
{
    return kind == Kind::footnote || kind == Kind::footnoteLink ? m_number : 0;
}

// Relies on m_hasIndex instead of the kind, because setIndex() raises that flag for list items
// alone. The flag also separates a real index of 0 from no index, which both store 0 in m_number.
std::optional<int> MarkdownNode::index() const
{
    return m_hasIndex ? std::optional(m_number) : std::nullopt;
}

std::optional<bool> MarkdownNode::isChecked() const
{
    return m_hasChecked ? std::optional(m_checked) : std::nullopt;
}

const QString& MarkdownNode::tagID() const
{
    switch (kind) {
    case Kind::footnote:
    case Kind::footnoteLink:
    case Kind::footnoteReturnLink:
        return m_string;
    default:
        return noMarkdownNodeString();
    }
}

// An empty note and no note differ only by m_hasNotes, which makeUnknown() alone sets, so no kind
// check is needed. The result holds its own QString, unlike the reference accessors.
std::optional<QString> MarkdownNode::notes() const
{
    return m_hasNotes ? std::optional(m_string) : std::nullopt;
}

MarkdownNode::Alignment MarkdownNode::alignment() const
{
    return m_alignment;
}

const QList<MarkdownNode>& MarkdownNode::children() const
{
    return keepsChildren() ? m_nodes : noMarkdownNodes();
}

const QList<MarkdownNode>& MarkdownNode::items() const
{
    return kind == Kind::bulletList || kind == Kind::orderedList ? m_nodes : noMarkdownNodes();
}

const QList<MarkdownNode>& MarkdownNode::headerCells() const
{
    return kind == Kind::table ? m_nodes : noMarkdownNodes();
}

// Needs no kind check, since only makeTable() fills m_rows; for other kinds the member itself is
// the empty list.
const QList<MarkdownNode>& MarkdownNode::rows() const
{
    return m_rows;
}

const QList<MarkdownNode>& MarkdownNode::cells() const
{
    return kind == Kind::tableRow ? m_nodes : noMarkdownNodes();
}

// Ignores every kind but list items, because m_number is shared: writing it on a heading would
// change its level, and on an ordered list its start.
void MarkdownNode::setIndex(std::optional<int> index)
{
    if (kind != Kind::listItem)
        return;
    // Clearing the index also puts 0 back into m_number, so a list item whose index was removed
    // compares equal to one made without any.
    m_hasIndex = index.has_value();
    m_number = index.value_or(0);
}

// Stores the nodes without checking that the kind exposes them. The kind decides which accessor
// reads them later: children(), items(), headerCells() or cells(). Kinds with further fields
// should go through their own make function, which fills the remaining slots afterwards.
MarkdownNode MarkdownNode::container(Kind kind, QList<MarkdownNode> children)
{
    MarkdownNode node;
    node.kind = kind;
    node.m_nodes = std::move(children);
    return node;
}

// The string lands in the shared slot, so the kind decides how it reads back: through text() for a
// text kind, through tagID() for the footnote links built on this below.
MarkdownNode MarkdownNode::textual(Kind kind, QString text)
{
    MarkdownNode node;
    node.kind = kind;
    node.m_string = std::move(text);
    return node;
}

MarkdownNode MarkdownNode::plain(Kind kind)
{
    MarkdownNode node;
    node.kind = kind;
    return node;
}

MarkdownNode MarkdownNode::makeLink(QUrl destination, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::link, std::move(children));
    node.m_url = std::move(destination);
    return node;
}

MarkdownNode MarkdownNode::makeHeading(int level, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::heading, std::move(children));
    node.m_number = level;
    return node;
}

MarkdownNode MarkdownNode::makeImage(QString title, QUrl source)
{
    MarkdownNode node = plain(Kind::image);
    node.m_string = std::move(title);
    node.m_url = std::move(source);
    return node;
}

MarkdownNode MarkdownNode::makeBulletList(QList<MarkdownNode> items)
{
    return container(Kind::bulletList, std::move(items));
}

MarkdownNode MarkdownNode::makeOrderedList(int startAt, QList<MarkdownNode> items)
{
    MarkdownNode node = container(Kind::orderedList, std::move(items));
    node.m_number = startAt;
    return node;
}

MarkdownNode MarkdownNode::makeListItem(
    std::optional<int> index, std::optional<bool> isChecked, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::listItem, std::move(children));
    // Must follow container(), which sets the kind. On a node still of the default kind, unknown,
    // setIndex() would return without storing anything.
    node.setIndex(index);
    node.m_hasChecked = isChecked.has_value();
    // An absent checkbox stores false, the same value as an unticked one; m_hasChecked tells the
    // two apart for isChecked() and for equality.
    node.m_checked = isChecked.value_or(false);
    return node;
}

MarkdownNode MarkdownNode::makeFootnoteLink(int number, QString tagID)
{
    MarkdownNode node = textual(Kind::footnoteLink, std::move(tagID));
    node.m_number = number;
    return node;
}

MarkdownNode MarkdownNode::makeFootnote(int number, QString tagID, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::footnote, std::move(children));
    node.m_number = number;
    node.m_string = std::move(tagID);
    return node;
}

MarkdownNode MarkdownNode::makeFootnoteReturnLink(QString tagID)
{
    return textual(Kind::footnoteReturnLink, std::move(tagID));
}

// The header cells sit directly in m_nodes with no tableRow around them, while the body rows go to
// m_rows. Code that treats all rows alike has to handle the header separately.
MarkdownNode MarkdownNode::makeTable(QList<MarkdownNode> headerCells, QList<MarkdownNode> rows)
{
    MarkdownNode node = container(Kind::table, std::move(headerCells));
    node.m_rows = std::move(rows);
    return node;
}

MarkdownNode MarkdownNode::makeTableRow(QList<MarkdownNode> cells)
{
    return container(Kind::tableRow, std::move(cells));
}

MarkdownNode MarkdownNode::makeTableCell(Alignment alignment, QList<MarkdownNode> children)
{
    MarkdownNode node = container(Kind::tableCell, std::move(children));
    node.m_alignment = alignment;
    return node;
}

MarkdownNode MarkdownNode::makeUnknown(std::optional<QString> notes)
{
    MarkdownNode node = plain(Kind::unknown);
    // The flag is recorded apart from the string, so notes holding an empty string stay distinct
    // from no notes.
    node.m_hasNotes = notes.has_value();
    if (notes)
        node.m_string = std::move(*notes);
    return node;
}

// Has no default case, so compilers that check enum switches can point out a kind added without a
// name. The final "?" is reached only by a value outside the enumerators.
QString MarkdownNode::kindName(Kind kind)
{
    switch (kind) {
    case Kind::blockQuote:
        return QStringLiteral("blockQuote");
    case Kind::codeBlock:
        return QStringLiteral("codeBlock");
    case Kind::emphasis:
        return QStringLiteral("emphasis");
    case Kind::inlineCode:
        return QStringLiteral("inlineCode");
    case Kind::link:
        return QStringLiteral("link");
    case Kind::heading:
        return QStringLiteral("heading");
    case Kind::htmlBlock:
        return QStringLiteral("htmlBlock");
    case Kind::htmlTag:
        return QStringLiteral("htmlTag");
    case Kind::image:
        return QStringLiteral("image");
    case Kind::paragraph:
        return QStringLiteral("paragraph");
    case Kind::strong:
        return QStringLiteral("strong");
    case Kind::text:
        return QStringLiteral("text");
    case Kind::strikethrough:
        return QStringLiteral("strikethrough");
    case Kind::mark:
        return QStringLiteral("mark");
    case Kind::bulletList:
        return QStringLiteral("bulletList");
    case Kind::orderedList:
        return QStringLiteral("orderedList");
    case Kind::listItem:
        return QStringLiteral("listItem");
    case Kind::footnoteSection:
        return QStringLiteral("footnoteSection");
    case Kind::footnoteLink:
        return QStringLiteral("footnoteLink");
    case Kind::footnote:
        return QStringLiteral("footnote");
    case Kind::footnoteReturnLink:
        return QStringLiteral("footnoteReturnLink");
    case Kind::table:
        return QStringLiteral("table");
    case Kind::tableRow:
        return QStringLiteral("tableRow");
    case Kind::tableCell:
        return QStringLiteral("tableCell");
    case Kind::unknown:
        return QStringLiteral("unknown");
    case Kind::hardbreak:
        return QStringLiteral("hardbreak");
    case Kind::hr:
        return QStringLiteral("hr");
    }
    return QStringLiteral("?");
}

namespace {

// Escapes text so that one string stays on one line and its end is unambiguous.
QString quoted(const QString& text)
{
    QString result = text;
    // Backslashes have to be doubled first. A lone " becomes \" this way; escaping quotes first
    // would have the added backslash doubled too, giving \\".
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    result.replace(QLatin1Char('"'), QLatin1String("\\\""));
    result.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// Recurses through debugDescription(), so the call depth follows the depth of the tree. An empty
// list still yields "()", which makes a childless paragraph print as paragraph().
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
    case MarkdownNode::Alignment::left:
        return QStringLiteral(":left");
    case MarkdownNode::Alignment::right:
        return QStringLiteral(":right");
    case MarkdownNode::Alignment::center:
        return QStringLiteral(":center");
    case MarkdownNode::Alignment::natural:
        // Natural alignment falls out to the empty string, so such a cell prints as tableCell(...)
        // with no suffix.
        break;
    }
    return {};
}

} // namespace

// Renders by kind, reading the payload through the accessors. A ticked item with index 2 and one
// text child gives listItem#2[x](text("a")), and a left-aligned cell gives
// tableCell:left(text("a")).
QString MarkdownNode::debugDescription() const
{
    const QString name = kindName(kind);
    switch (kind) {
    case Kind::codeBlock:
    case Kind::inlineCode:
    case Kind::htmlBlock:
    case Kind::htmlTag:
    case Kind::text:
        return name + QLatin1Char('(') + quoted(text()) + QLatin1Char(')');
    case Kind::link:
        return name + QLatin1Char('[') + destination().toString() + QLatin1Char(']') + joined(children());
    case Kind::heading:
        return name + QString::number(level()) + joined(children());
    case Kind::image:
        return name + QLatin1Char('[') + title() + QLatin1Char('|') + source().toString() + QLatin1Char(']');
    case Kind::bulletList:
        return name + joined(items());
    case Kind::orderedList:
        return name + QLatin1Char('@') + QString::number(startAt()) + joined(items());
    case Kind::listItem: {
        QString result = name;
        // Tests whether an index is present, not its value, so index 0 still prints as #0.
        if (const std::optional<int> itemIndex = index())
            result += QLatin1Char('#') + QString::number(*itemIndex);
        // Three outcomes: [x] when ticked, [ ] when unticked, and nothing when the item has no
        // checkbox.
        if (const std::optional<bool> checked = isChecked())
            result += *checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        return result + joined(children());
    }
    case Kind::footnoteLink:
        return name + QLatin1Char(' ') + QString::number(number()) + QLatin1Char(' ') + quoted(tagID());
    case Kind::footnote:
        return name + QLatin1Char(' ') + QString::number(number()) + QLatin1Char(' ') + quoted(tagID())
            + joined(children());
    case Kind::footnoteReturnLink:
        return name + QLatin1Char(' ') + quoted(tagID());
    case Kind::table:
        return name + QStringLiteral("(header") + joined(headerCells()) + QStringLiteral(" rows") + joined(rows())
            + QLatin1Char(')');
    case Kind::tableRow:
        return name + joined(cells());
    case Kind::tableCell:
        return name + alignmentName(alignment()) + joined(children());
    case Kind::unknown:
        // Reads m_hasNotes so that empty notes print as unknown("") and missing notes as plain
        // unknown.
        return m_hasNotes ? name + QLatin1Char('(') + quoted(m_string) + QLatin1Char(')') : name;
    case Kind::hardbreak:
    case Kind::hr:
        return name;
    // Reached by the kinds whose only payload is children, such as paragraph or strong. A new kind
    // with other fields needs its own case, or those fields will not show up.
    default:
        return name + joined(children());
    }
}

// Joins top-level nodes with spaces but without the outer parentheses that joined() adds, so an
// empty list gives an empty string.
QString MarkdownNode::debugDescription(const QList<MarkdownNode>& nodes)
{
    QStringList parts;
    for (const MarkdownNode& node : nodes)
        parts.append(node.debugDescription());
    return parts.join(QLatin1Char(' '));
}

// Compares whole subtrees, since the list comparisons call this operator again for each child. It
// compares raw slots without looking at the kind, so a new member has to be added here and must
// keep its default wherever it is unused.
bool operator==(const MarkdownNode& a, const MarkdownNode& b)
{
    // Each kind sets only its own slots; the others keep their defaults.
    return a.kind == b.kind && a.m_number == b.m_number && a.m_alignment == b.m_alignment
        && a.m_hasIndex == b.m_hasIndex && a.m_hasChecked == b.m_hasChecked && a.m_checked == b.m_checked
        && a.m_hasNotes == b.m_hasNotes && a.m_string == b.m_string && a.m_url == b.m_url && a.m_nodes == b.m_nodes
        && a.m_rows == b.m_rows;
}
