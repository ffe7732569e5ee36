#pragma once
// MarkdownToken: one token of the markdown parser's token stream, holding
// what the token converter reads of it: its type and the fields of that
// type (a text token's content, a link's href, a heading's level …).
// Tokens are read either from the stream's compact text form (the parser's
// own path, see MarkdownTokenStream) or from token records (QVariantMap, as
// the JSON form of the stream gives them); both readers keep a field only
// when it has the type the converter expects, and read only the fields the
// token's type uses.
//
// A MarkdownTokenList holds a whole stream flat, children after their
// parent; its texts are views into the text the tokens were read from,
// which the list keeps.

#include "qmcoreentities_export.h"
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <vector>

enum class MarkdownTokenType : quint8 {
    untyped, // a record without a text "type"
    other, // a type without a case of its own in the converter; its name is kept
    text,
    inlineContent, // "inline": a block's inline tokens as its children
    paragraphOpen,
    paragraphClose,
    softbreak,
    hardbreak,
    strongOpen,
    strongClose,
    emOpen,
    emClose,
    delOpen,
    delClose,
    markOpen,
    markClose,
    blockquoteOpen,
    blockquoteClose,
    bulletListOpen,
    bulletListClose,
    orderedListOpen,
    orderedListClose,
    listItemOpen,
    listItemClose,
    headingOpen,
    headingClose,
    linkOpen,
    linkClose,
    image,
    code,
    fence,
    hr,
    htmlblock,
    htmltag,
    tableOpen,
    tableClose,
    theadOpen,
    theadClose,
    tbodyOpen,
    tbodyClose,
    trOpen,
    trClose,
    thOpen,
    thClose,
    tdOpen,
    tdClose,
    footnoteRef,
    footnoteAnchor,
    footnoteOpen,
    footnoteClose,
    footnoteBlockOpen,
    footnoteBlockClose,
};

// The fields a type's tokens carry for the converter.
enum class MarkdownTokenFields : quint8 {
    none,
    content, // "content"
    code, // "block", "content"
    href, // "href"
    image, // "src", "alt"
    align, // "align"
    footnote, // "id", "subId"
    order, // "order"
    level, // "hLevel"
    checkbox, // "hasCheckbox", "checkboxMeta.checked"
    children, // "children"
};

struct MarkdownTokenTypeInfo {
    MarkdownTokenType type;
    QLatin1String name;
    MarkdownTokenFields fields;
};

namespace MarkdownTokenTypes {
// Every type from `text` on, in the order of MarkdownTokenType.
QMCOREENTITIES_EXPORT const std::vector<MarkdownTokenTypeInfo>& all();
// The type of a parser type name; `other` for a name without a case.
QMCOREENTITIES_EXPORT MarkdownTokenType named(QStringView name);
QMCOREENTITIES_EXPORT const MarkdownTokenTypeInfo& info(MarkdownTokenType type); // not for untyped or other
} // namespace MarkdownTokenTypes

struct MarkdownToken {
    MarkdownTokenType type = MarkdownTokenType::untyped;

    // Booleans, true only when the field is the Boolean true.
    bool block = false; // code
    bool hasCheckbox = false; // list_item_open
    bool checked = false; // list_item_open: "checkboxMeta.checked"

    // Numbers that fit an int (truncated toward zero); none when missing,
    // not a number or out of range.
    std::optional<int> number; // "id" (footnotes), "order" or "hLevel"
    std::optional<int> subId; // footnotes

    // Texts, empty when missing or not text.
    QStringView text; // "content", "href", "src" or "align"; the name of an `other` type
    QStringView alt; // image

    // The index in the list just past this token's children (the token's
    // own index + 1 without children).
    qsizetype end = 0;
    // An untyped token's record in the list's records, for the warning
    // about it.
    qsizetype record = -1;
};

class QMCOREENTITIES_EXPORT MarkdownTokenList {
public:
    // The tokens of a list of token records.
    static MarkdownTokenList fromRecords(const QList<QVariantMap>& records);

    // Depth first: a token's children follow it, up to its `end`; the
    // top-level tokens run to the end of the list.
    std::vector<MarkdownToken> tokens;
    // Records of untyped tokens.
    QList<QVariantMap> records;
    // What the tokens' texts are views into.
    QList<QString> sources;

    // Places `token` at the end of the list and answers its index; once
    // its children follow it, finish(index) sets its `end`.
    qsizetype append(MarkdownToken token);
    void finish(qsizetype index) { tokens[std::size_t(index)].end = qsizetype(tokens.size()); }
};
