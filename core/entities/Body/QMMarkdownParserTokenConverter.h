#pragma once
// MarkdownTokenConverter: turns the markdown parser's token stream into
// MarkdownNode values, read either from its compact text form (what the
// parser hands back, see MarkdownTokenStream) or from token records (each a
// QVariantMap of the token's fields, as its JSON form gives them).
// Malformed or unsupported tokens become `unknown` nodes after a warning in
// the core log; conversion never fails.

#include "qmcoreentities_export.h"
#include "core/entities/Body/QMMarkdownParserToken.h"
#include "core/entities/Editor/Markdown/QMMarkdownParserNode.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QMCOREENTITIES_TESTING_EXPORT MarkdownTokenConverter {
public:
    // The nodes of a whole parse result. A value that is not a list, or a
    // list with any element that is not a record, gives no nodes.
    static QList<MarkdownNode> nodesFromParseResult(const QVariant& parseResult);

    // The nodes of a list of token records.
    static QList<MarkdownNode> nodes(const QList<QVariantMap>& records);
    // The nodes of a list of tokens.
    static QList<MarkdownNode> nodes(const MarkdownTokenList& tokens);
    // The nodes of the stream's compact text form; none when the text is
    // not one.
    static std::optional<QList<MarkdownNode>> nodesFromStream(const QString& stream);

    // The tag name of an HTML text: "<", ">" and "/" removed, trimmed, the
    // first white-space separated piece; empty when there is none.
    static QString tagName(QStringView html);

    // True when `text` is usable as a link destination or image source.
    static bool isValidURL(const QString& text);

    // Containers nested deeper than this become `unknown` nodes, so that a
    // hostile token stream cannot exhaust the stack.
    static constexpr int maximumDepth = 200;
};
