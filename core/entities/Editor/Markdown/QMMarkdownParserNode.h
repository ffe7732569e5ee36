#pragma once
// MarkdownNode: one node of the typed tree the markdown parser bridge builds
// from the parser's token stream. A value type: a kind plus the payload its
// kind uses, read through the accessors named after the fields; a field a
// kind does not use reads as its default. The kinds share a few slots, so a
// node stays small: a 100 KB entry makes thousands of them.

#include "qmcoreentities_export.h"
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QMCOREENTITIES_EXPORT MarkdownNode {
public:
    enum class Kind {
        blockQuote, // children
        codeBlock, // text
        emphasis, // children
        inlineCode, // text
        link, // destination, children
        heading, // level, children
        htmlBlock, // text
        htmlTag, // text
        image, // title, source
        paragraph, // children
        strong, // children
        text, // text
        strikethrough, // children
        mark, // children
        bulletList, // items
        orderedList, // startAt, items
        listItem, // index, isChecked, children
        footnoteSection, // children
        footnoteLink, // number, tagID
        footnote, // number, tagID, children
        footnoteReturnLink, // tagID
        table, // headerCells, rows
        tableRow, // cells
        tableCell, // alignment, children
        unknown, // notes
        hardbreak,
        hr,
    };

    // Alignment of a table cell; `natural` follows the writing direction.
    enum class Alignment : quint8 { natural, left, right, center };

    Kind kind = Kind::unknown;

    // The payload, by kind (see the list above).
    const QString& text() const;
    const QString& title() const;
    const QUrl& destination() const;
    const QUrl& source() const;
    int level() const; // 1 unless a heading
    int startAt() const; // 1 unless an ordered list
    int number() const; // 0 unless a footnote or footnote link
    std::optional<int> index() const;
    std::optional<bool> isChecked() const;
    const QString& tagID() const;
    std::optional<QString> notes() const;
    Alignment alignment() const;
    const QList<MarkdownNode>& children() const;
    const QList<MarkdownNode>& items() const;
    const QList<MarkdownNode>& headerCells() const;
    const QList<MarkdownNode>& rows() const;
    const QList<MarkdownNode>& cells() const;

    // A list item's number in its ordered list; other kinds have none.
    void setIndex(std::optional<int> index);

    // Constructors of the cases (named after them).
    static MarkdownNode container(Kind kind, QList<MarkdownNode> children);
    static MarkdownNode textual(Kind kind, QString text);
    static MarkdownNode plain(Kind kind); // hardbreak, hr
    static MarkdownNode makeLink(QUrl destination, QList<MarkdownNode> children);
    static MarkdownNode makeHeading(int level, QList<MarkdownNode> children);
    static MarkdownNode makeImage(QString title, QUrl source);
    static MarkdownNode makeBulletList(QList<MarkdownNode> items);
    static MarkdownNode makeOrderedList(int startAt, QList<MarkdownNode> items);
    static MarkdownNode makeListItem(
        std::optional<int> index, std::optional<bool> isChecked, QList<MarkdownNode> children);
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

    friend QMCOREENTITIES_EXPORT bool operator==(const MarkdownNode& a, const MarkdownNode& b);
    friend bool operator!=(const MarkdownNode& a, const MarkdownNode& b) { return !(a == b); }

private:
    // Which kinds keep what in the shared slots.
    bool keepsText() const;
    bool keepsChildren() const;

    // text, title (image), tagID (footnotes) or notes (unknown).
    QString m_string;
    // destination (link) or source (image).
    QUrl m_url;
    // children, items (lists), cells (row) or header cells (table).
    QList<MarkdownNode> m_nodes;
    // rows (table).
    QList<MarkdownNode> m_rows;
    // level (heading), startAt (ordered list), number (footnotes) or
    // index (list item).
    int m_number = 0;
    Alignment m_alignment = Alignment::natural;
    bool m_hasIndex = false;
    bool m_hasChecked = false;
    bool m_checked = false;
    bool m_hasNotes = false;
};
