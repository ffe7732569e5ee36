#pragma once
// MarkdownToken: one token of the markdown parser's token stream, holding
// the fields the token converter reads. Tokens are read either from the
// script engine's values directly (the parser's own path) or from token
// records (QVariantMap, as the JSON form of the stream gives them); both
// readers keep a field only when it has the type the converter expects.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

struct MarkdownToken {
    // The "type" field when it is text; hasType is false otherwise.
    QString type;
    bool hasType = false;

    // Text fields, empty when missing or not text.
    QString content;
    QString href;
    QString src;
    QString alt;
    QString align;

    // Number fields that fit an int (truncated toward zero); none when
    // missing, not a number or out of range.
    std::optional<int> id;
    std::optional<int> subId;
    std::optional<int> order;
    std::optional<int> hLevel;

    // Boolean fields, true only when the field is the Boolean true.
    bool block = false;
    bool hasCheckbox = false;
    bool checked = false; // "checkboxMeta.checked"

    // "children" (of "inline" tokens); a child that is not a record is a
    // token without a type.
    QList<MarkdownToken> children;

    // A token without a type keeps its record, for the warning about it.
    QVariantMap record;
};
