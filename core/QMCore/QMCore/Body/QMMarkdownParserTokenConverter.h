#pragma once
// MarkdownTokenConverter: turns the markdown parser's token stream into
// MarkdownNode values, read either from its compact text form (what the
// parser hands back, see tokenStreamScript()) or from token records (each a
// QVariantMap of the token's fields, as its JSON form gives them).
// Malformed or unsupported tokens become `unknown` nodes after a warning in
// the core log; conversion never fails.

#include "QMCore/Body/QMMarkdownParserToken.h"
#include "QMCore/Editor/QMMarkdownParserNode.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

class MarkdownTokenConverter {
public:
    // The nodes of a whole parse result. A value that is not a list, or a
    // list with any element that is not a record, gives no nodes.
    static QList<MarkdownNode> nodesFromParseResult(const QVariant& parseResult);

    // The nodes of a list of token records.
    static QList<MarkdownNode> nodes(const QList<QVariantMap>& records);
    // The nodes of a list of tokens.
    static QList<MarkdownNode> nodes(const QList<MarkdownToken>& tokens);

    // Script run in the parser's context after the parser: defines
    // `quillmarkTokenStream.parse(text, env)`, which parses and hands the
    // tokens back in their compact text form. Each token keeps the fields
    // the converter reads, under the rules records follow (text only when a
    // string, numbers, Booleans only when true, records only when records),
    // so the nodes are the same as through JSON records; converting from
    // it costs a fraction of going through JSON text and QVariant records.
    static const QString& tokenStreamScript();
    // The tokens of a compact text form; none when the text is not one.
    static std::optional<QList<MarkdownToken>> tokensFromStream(QStringView stream);

    // The tag name of an HTML text: "<", ">" and "/" removed, trimmed, the
    // first white-space separated piece; empty when there is none.
    static QString tagName(const QString& html);

    // True when `text` is usable as a link destination or image source.
    static bool isValidURL(const QString& text);

    // Containers nested deeper than this become `unknown` nodes, so that a
    // hostile token stream cannot exhaust the stack.
    static constexpr int maximumDepth = 200;
};
