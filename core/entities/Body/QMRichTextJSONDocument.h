#pragma once
// The rich-text JSON document: the one stored form of every entry and
// template body. A plain value: the node list and the metadata the writer
// recorded about itself.
//
// JSON shape: {"contents":[node…],"meta":{"version":1,
// "small-lines-removed":true,"created":{"platform":…,"version":…}}}.
// Keys are case-sensitive, unknown keys are ignored on reading and not
// written back; absent optional fields are omitted, never written as null.

#include "qmcoreentities_export.h"
#include "core/entities/Body/EditorTextNode.h"
#include "core/entities/Body/QMEditorRichTextSerializationError.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct QMCOREENTITIES_EXPORT QMRichTextJSONDocument {
    struct MetadataNode {
        // The program that wrote the document; present only when that
        // program also removes the blank line above headers.
        struct CreatedNode {
            // Bundle identifier of the writing program.
            std::optional<QString> platform;
            // Its build number.
            std::optional<qint64> version;

            bool operator==(const CreatedNode& other) const = default;
        };

        // Format version of the metadata; written as 1, never acted upon.
        std::optional<qint64> version;
        // The writer already removed the blank lines after headers and
        // around embedded objects.
        std::optional<bool> smallLinesRemoved;
        std::optional<CreatedNode> created;

        // What every newly made document carries: version 1, small lines
        // removed, created by this program (bundle identifier, build number).
        // Computed anew on each call.
        static MetadataNode current();

        bool operator==(const MetadataNode& other) const = default;
    };

    // The empty list with the current metadata.
    QMRichTextJSONDocument() = default;
    // `contents` with the current metadata.
    explicit QMRichTextJSONDocument(QList<EditorTextNode> contents);

    // Decodes `json`. Absent for the empty text (nothing logged) and for a
    // text that does not decode (logged as an error: "Error decoding rich
    // text JSON: " and the reason). A decoded document keeps its metadata as
    // read: absent when "meta" is missing or null.
    static std::optional<QMRichTextJSONDocument> document(const QString& json);
    // Same as the constructor: `nodes` with the current metadata.
    static QMRichTextJSONDocument document(const QList<EditorTextNode>& nodes);
    // No nodes, the current metadata.
    static QMRichTextJSONDocument emptyDocument();

    // Decoding with the reason for a failure (an error of
    // QMEditorRichTextSerializationErrorDomain, case cannotDecode, whose
    // description says what was wrong); nothing is logged.
    static QMResult<QMRichTextJSONDocument> decode(const QString& json);

    // Compact JSON, keys in field order, every "/" in strings written as
    // "\/". "" when encoding fails (logged as "Error encoding rich text
    // JSON: " and the reason).
    QString jsonString() const;
    nlohmann::ordered_json toJSON() const;

    // The last node is a text node with at least one character.
    bool endsWithTextContent() const;
    // The last text node with more than white space (embedded-content nodes
    // skipped) has a list line: bulleted, numbered or checkbox.
    bool endsWithListLineNodeType() const;

    QList<EditorTextNode> contents;
    std::optional<MetadataNode> meta = MetadataNode::current();

    bool operator==(const QMRichTextJSONDocument& other) const = default;
};
