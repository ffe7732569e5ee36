#pragma once
// One embedded object (photo, audio, video, PDF, outside media, rendered
// code block, entry link, horizontal rule, link preview) inside an
// embedded-content node of a rich-text JSON document. Reached as
// EditorTextNode::EmbeddedObjectNode.

#include "qmcoreentities_export.h"
#include "core/model/SyncRecords/Coding/JSONValue.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace editor_text_node {

struct QMCOREENTITIES_EXPORT EmbeddedObjectNode {
    // The JSON "type" strings are the raw values.
    enum class EmbeddedObjectType {
        photo,
        audio,
        video,
        pdfAttachment,
        externalAudio,
        externalVideo,
        markdown,
        entryLink,
        horizontalRuleLine,
        preview,
    };
    // Absent for any string that is not one of the ten raw values.
    static std::optional<EmbeddedObjectType> embeddedObjectType(const QString& rawValue);
    static QString rawValue(EmbeddedObjectType type);

    explicit EmbeddedObjectNode(EmbeddedObjectType type)
        : type(type)
    {
    }
    // A "markdown" object holding `markdownString` as its contents.
    static EmbeddedObjectNode markdown(const QString& markdownString);

    EmbeddedObjectType type;
    std::optional<QString> contents;
    std::optional<QString> identifier;
    // The embedded link's own attribute dictionary.
    std::optional<JSONObject> attributes;
    std::optional<QString> url;
    std::optional<QString> entryID;

    // "type", then each present field; absent ones are omitted.
    nlohmann::ordered_json toJSON() const;
    // Strict: absent when "type" is missing or unknown, or a present field
    // (other than null) has the wrong JSON type.
    static std::optional<EmbeddedObjectNode> fromJSON(const nlohmann::json& json);

    bool operator==(const EmbeddedObjectNode& other) const = default;
};

} // namespace editor_text_node
