// Two partial readings of an entry body's rich-text JSON, read only as far as they need.
#include "core/entities/Entries/Entry/QMRichTextJSONScan.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace {

// Reads body JSON by one shared walk, forEachNode, which hands each node to a callback as either a
// text node or a count of embedded objects; the two readings below differ only in their callbacks.
// The pointers here borrow from the JSON tree parsed inside the walk, so a callback may use them
// only until it returns.
struct TextNode {
    const nlohmann::json* text = nullptr; // a string
    const nlohmann::json* attributes = nullptr; // an object, or null
};

// Walks the nodes of a body document; false when it does not decode.
bool forEachNode(
    const QByteArray& richTextJSON, const std::function<void(const TextNode*, size_t embeddedCount)>& visit)
{
    // With exceptions off, a syntax error comes back as a discarded value, which the next test
    // catches.
    const nlohmann::json root = nlohmann::json::parse(richTextJSON.constBegin(), richTextJSON.constEnd(), nullptr,
        /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object())
        return false;
    const auto contents = root.find("contents");
    // Absent or null contents is a valid empty body: no highlight, and an empty text instead of
    // nullopt.
    if (contents == root.end() || contents->is_null())
        return true;
    if (!contents->is_array())
        return false;
    for (const nlohmann::json& node : *contents) {
        if (!node.is_object())
            return false;
        const auto text = node.find("text");
        // A node with a string "text" is a text node even if it also has "embeddedObjects"; one
        // whose "text" is not a string must pass the embedded test below.
        if (text != node.end() && text->is_string()) {
            TextNode textNode { &*text, nullptr };
            const auto attributes = node.find("attributes");
            if (attributes != node.end() && !attributes->is_null()) {
                // A failure here can come after earlier nodes were visited, so callers must drop
                // what they gathered when the walk returns false.
                if (!attributes->is_object())
                    return false;
                textNode.attributes = &*attributes;
            }
            visit(&textNode, 0);
            continue;
        }
        const auto embedded = node.find("embeddedObjects");
        if (embedded == node.end() || !embedded->is_array())
            return false;
        visit(nullptr, embedded->size());
    }
    return true;
}

} // namespace

std::optional<bool> QMRichTextJSONHasHighlight(const QByteArray& richTextJSON)
{
    bool highlighted = false;
    const bool decoded = forEachNode(richTextJSON, [&](const TextNode* node, size_t) {
        if (!node || !node->attributes)
            return;
        const auto colour = node->attributes->find("highlightedColor");
        // Any value but null counts, so an explicit null reads as no highlight.
        if (colour != node->attributes->end() && !colour->is_null())
            highlighted = true;
    });
    return decoded ? std::optional<bool>(highlighted) : std::nullopt;
}

std::optional<QString> QMRichTextJSONPlainText(const QByteArray& richTextJSON)
{
    // For "Hi", a node with two embedded objects and "!", this gathers "Hi", two U+FFFC and "!",
    // five characters in all.
    QString characters;
    const bool decoded = forEachNode(richTextJSON, [&](const TextNode* node, size_t embeddedCount) {
        if (node)
            characters += QString::fromStdString(node->text->get<std::string>());
        else
            characters += QString(qsizetype(embeddedCount), QChar(0xFFFC));
    });
    return decoded ? std::optional<QString>(characters) : std::nullopt;
}
