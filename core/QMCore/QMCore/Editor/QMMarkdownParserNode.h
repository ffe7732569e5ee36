#pragma once
// MarkdownNode: one node of the typed tree the markdown parser bridge builds
// from the parser's token stream. A value type: a kind plus the payload
// fields that kind uses; fields a kind does not use keep their defaults.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class MarkdownNode {
public:
    enum class Kind {
        blockQuote,       // children
        codeBlock,        // text
        emphasis,         // children
        inlineCode,       // text
        link,             // destination, children
        heading,          // level, children
        htmlBlock,        // text
        htmlTag,          // text
        image,            // title, source
        paragraph,        // children
        strong,           // children
        text,             // text
        strikethrough,    // children
        mark,             // children
        bulletList,       // items
        orderedList,      // startAt, items
        listItem,         // index, isChecked, children
        footnoteSection,  // children
        footnoteLink,     // number, tagID
        footnote,         // number, tagID, children
        footnoteReturnLink, // tagID
        table,            // headerCells, rows
        tableRow,         // cells
        tableCell,        // alignment, children
        unknown,          // notes
        hardbreak,
        hr,
    };

    // Alignment of a table cell; `natural` follows the writing direction.
    enum class Alignment { natural, left, right, center };

    Kind kind = Kind::unknown;
    QString text;
    QString title;
    QUrl destination;
    QUrl source;
    int level = 1;
    int startAt = 1;
    int number = 0;
    std::optional<int> index;
    std::optional<bool> isChecked;
    QString tagID;
    std::optional<QString> notes;
    Alignment alignment = Alignment::natural;
    QList<MarkdownNode> children;
    QList<MarkdownNode> items;
    QList<MarkdownNode> headerCells;
    QList<MarkdownNode> rows;
    QList<MarkdownNode> cells;

    // Constructors of the cases (named after them).
    static MarkdownNode container(Kind kind, QList<MarkdownNode> children);
    static MarkdownNode textual(Kind kind, QString text);
    static MarkdownNode plain(Kind kind); // hardbreak, hr
    static MarkdownNode makeLink(QUrl destination, QList<MarkdownNode> children);
    static MarkdownNode makeHeading(int level, QList<MarkdownNode> children);
    static MarkdownNode makeImage(QString title, QUrl source);
    static MarkdownNode makeBulletList(QList<MarkdownNode> items);
    static MarkdownNode makeOrderedList(int startAt, QList<MarkdownNode> items);
    static MarkdownNode makeListItem(std::optional<int> index, std::optional<bool> isChecked,
                                     QList<MarkdownNode> children);
    static MarkdownNode makeFootnoteLink(int number, QString tagID);
    static MarkdownNode makeFootnote(int number, QString tagID, QList<MarkdownNode> children);
    static MarkdownNode makeFootnoteReturnLink(QString tagID);
    static MarkdownNode makeTable(QList<MarkdownNode> headerCells, QList<MarkdownNode> rows);
    static MarkdownNode makeTableRow(QList<MarkdownNode> cells);
    static MarkdownNode makeTableCell(Alignment alignment, QList<MarkdownNode> children);
    static MarkdownNode makeUnknown(std::optional<QString> notes);

    static QString kindName(Kind kind);

    // A compact, deterministic rendering of the node and its subtree for
    // logs and tests, e.g. paragraph(text("a") strong(text("b"))).
    QString debugDescription() const;
    static QString debugDescription(const QList<MarkdownNode>& nodes);

    friend bool operator==(const MarkdownNode& a, const MarkdownNode& b);
    friend bool operator!=(const MarkdownNode& a, const MarkdownNode& b) { return !(a == b); }
};
