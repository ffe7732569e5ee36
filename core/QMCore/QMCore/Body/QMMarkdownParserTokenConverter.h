#pragma once
// MarkdownTokenConverter: turns the markdown parser's token stream (a list
// of token records, each a QVariantMap of the token's fields) into
// MarkdownNode values. Malformed or unsupported tokens become `unknown`
// nodes after a warning in the core log; conversion never fails.

#include "QMCore/Editor/QMMarkdownParserNode.h"

#include <QList>
#include <QString>
#include <QVariant>

class MarkdownTokenConverter {
public:
    // The nodes of a whole parse result. A value that is not a list, or a
    // list with any element that is not a record, gives no nodes.
    static QList<MarkdownNode> nodesFromParseResult(const QVariant& parseResult);

    // The nodes of a list of token records.
    static QList<MarkdownNode> nodes(const QList<QVariantMap>& tokens);

    // The tag name of an HTML text: "<", ">" and "/" removed, trimmed, the
    // first white-space separated piece; empty when there is none.
    static QString tagName(const QString& html);

    // True when `text` is usable as a link destination or image source.
    static bool isValidURL(const QString& text);

    // Containers nested deeper than this become `unknown` nodes, so that a
    // hostile token stream cannot exhaust the stack.
    static constexpr int maximumDepth = 200;
};
