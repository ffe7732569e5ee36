#pragma once
// The block style of the line a text run belongs to, as stored in a rich-text
// JSON document ("line" inside a text node's "attributes"). Reached as
// EditorTextNode::AttributesNode::LineNode.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>

class QMTextLineStyle;

namespace editor_text_node {

struct QMCOREENTITIES_EXPORT LineNode {
    class LineNodeType {
    public:
        class ListStyle {
        public:
            enum class Kind { checkbox, numbered, bulleted };

            static ListStyle checkbox(bool checked) { return ListStyle(Kind::checkbox, checked, 0); }
            static ListStyle numbered(qint64 number) { return ListStyle(Kind::numbered, false, number); }
            static ListStyle bulleted() { return ListStyle(Kind::bulleted, false, 0); }

            Kind kind() const { return m_kind; }
            // The payloads; meaningful only for their own kind.
            bool isChecked() const { return m_checked; }
            qint64 number() const { return m_number; }

            bool operator==(const ListStyle& other) const = default;

        private:
            ListStyle(Kind kind, bool checked, qint64 number)
                : m_kind(kind)
                , m_checked(checked)
                , m_number(number)
            {
            }
            Kind m_kind;
            bool m_checked;
            qint64 m_number;
        };

        enum class Kind { list, header, quote, codeBlock };

        // A list item; indent level 1 for an item that is not nested.
        static LineNodeType list(ListStyle style, qint64 indentLevel)
        {
            return LineNodeType(Kind::list, style, indentLevel);
        }
        // Level 0 is a plain line, 1 and up a heading of that level.
        static LineNodeType header(qint64 level) { return LineNodeType(Kind::header, std::nullopt, level); }
        static LineNodeType quote(qint64 indentLevel) { return LineNodeType(Kind::quote, std::nullopt, indentLevel); }
        static LineNodeType codeBlock() { return LineNodeType(Kind::codeBlock, std::nullopt, 0); }

        Kind kind() const { return m_kind; }
        bool isList() const { return m_kind == Kind::list; }
        // The list style of a list line, absent for other kinds.
        const std::optional<ListStyle>& listStyle() const { return m_listStyle; }
        // The indent level of a list or quote line, the level of a header
        // line, 0 for a code-block line.
        qint64 level() const { return m_level; }

        bool operator==(const LineNodeType& other) const = default;

    private:
        LineNodeType(Kind kind, std::optional<ListStyle> style, qint64 level)
            : m_kind(kind)
            , m_listStyle(style)
            , m_level(level)
        {
        }
        Kind m_kind;
        std::optional<ListStyle> m_listStyle;
        qint64 m_level;
    };

    LineNode(LineNodeType type, std::optional<QString> identifier = std::nullopt)
        : type(type)
        , identifier(std::move(identifier))
    {
    }

    LineNodeType type;
    // The editor's stable identifier of the line.
    std::optional<QString> identifier;

    // The line object: "identifier" first (null when absent), then the keys
    // of the type.
    nlohmann::ordered_json toJSON() const;
    // Lenient reading of a line object; fails with
    // QMEditorRichTextSerializationError::cannotDecode (and an error log
    // line) for an unknown "listStyle" or a line of no recognisable type.
    static QMResult<LineNode> fromJSON(const nlohmann::json& json);

    // The line of an editor line style: always with a string identifier
    // ("" when the style has none); the automatic header level counts as 1;
    // a quote wins over list and header, a code block over everything.
    // Absent (with the warning "Unhandled list style <n>") for an unknown
    // list style.
    static std::optional<LineNode> fromLineStyle(const QMTextLineStyle& lineStyle);

    bool operator==(const LineNode& other) const = default;
};

} // namespace editor_text_node
