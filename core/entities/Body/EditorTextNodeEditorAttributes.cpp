// Node fields from the editor's attribute values.

#include "core/entities/Body/EditorTextNode.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/foundation/Logging/QMLog.h"

#include <QColor>
#include <QUrl>

namespace editor_text_node {

namespace {

// Only a boolean true counts; 1, "true" or false leave the field absent.
std::optional<bool> trueFlag(const QVariantMap& attributes, const QString& key)
{
    // The type is tested before the value because QVariant would convert 1 and "true" to true. A
    // missing key yields an invalid QVariant, which fails the same test.
    const QVariant value = attributes.value(key);
    if (value.metaType().id() == QMetaType::Bool && value.toBool())
        return true;
    return std::nullopt;
}

} // namespace

std::optional<LineNode> LineNode::fromLineStyle(const QMTextLineStyle& lineStyle)
{
    // A null identifier becomes an empty, non-null string, so the node never carries a null one.
    const QString identifier = lineStyle.identifier().isNull() ? QString(QLatin1String("")) : lineStyle.identifier();
    // Only the automatic level is mapped, to 1; other header levels pass through unchanged.
    const qint64 headerLevel = lineStyle.headerLevel() == QMTextHeaderStyleAutomatic ? 1 : lineStyle.headerLevel();
    const qint64 indentLevel = lineStyle.indentLevel();
    std::optional<LineNodeType> type;
    switch (static_cast<qint64>(lineStyle.listStyle())) {
    case QMTextLineListStyleNone:
        type = LineNodeType::header(headerLevel);
        break;
    case QMTextLineListStyleBullet:
        type = LineNodeType::list(LineNodeType::ListStyle::bulleted(), indentLevel);
        break;
    case QMTextLineListStyleNumbered:
        type = LineNodeType::list(LineNodeType::ListStyle::numbered(lineStyle.listNumber()), indentLevel);
        break;
    case QMTextLineListStyleChecked:
        type = LineNodeType::list(LineNodeType::ListStyle::checkbox(lineStyle.isChecked()), indentLevel);
        break;
    default:
        break;
    }
    if (!type) {
        QMLogWarn("Unhandled list style %lld", static_cast<long long>(lineStyle.listStyle()));
        return std::nullopt;
    }
    // Order matters: quote replaces the list or header type, and code block replaces both. A
    // quoted bullet at indent 2 becomes a quote at indent 2 and loses its bullet; if it is also a
    // code block, the indent goes too. An unhandled list style has already returned above, even
    // for a quoted line.
    if (lineStyle.isQuoted())
        type = LineNodeType::quote(indentLevel);
    if (lineStyle.isCodeBlock())
        type = LineNodeType::codeBlock();
    return LineNode(*type, identifier);
}

// A dictionary with entries gives a node even when none of them is recognised; its fields are then
// simply absent.
std::optional<AttributesNode> AttributesNode::fromEditorAttributes(const QVariantMap& editorAttributes)
{
    if (editorAttributes.isEmpty())
        return std::nullopt;
    AttributesNode node;
    // When the line style cannot be converted, only the line field is lost; the other fields are
    // still read.
    if (const auto lineStyle
        = platform::attributeObject<QMTextLineStyle>(editorAttributes.value(QMTextAttributes::lineStyle())))
        node.line = LineNode::fromLineStyle(*lineStyle);
    node.bold = trueFlag(editorAttributes, QMTextAttributes::bold());
    node.italic = trueFlag(editorAttributes, QMTextAttributes::italic());
    node.inlineCode = trueFlag(editorAttributes, QMTextAttributes::inlineCode());
    node.autolink = trueFlag(editorAttributes, QMTextAttributes::autoLinkURL());
    node.strikethrough = trueFlag(editorAttributes, QMTextAttributes::strikethrough());
    node.cursorPlacement = trueFlag(editorAttributes, QMTextAttributes::cursorPlacement());
    const QVariant highlighted = editorAttributes.value(QMTextAttributes::highlighted());
    // A colour held as any other type, such as a string, is ignored. The number is written as
    // lower-case hexadecimal without a prefix or padding.
    if (highlighted.metaType().id() == QMetaType::QColor)
        node.highlightedColor = QString::number(rgbaHex(highlighted.value<QColor>()), 16);
    const QVariant link = editorAttributes.value(QMTextAttributes::linkURL());
    // Only a QUrl counts, not a link held as a string. Full encoding keeps the stored form ASCII,
    // with a space written as %20.
    if (link.metaType().id() == QMetaType::QUrl)
        node.linkURL = link.toUrl().toString(QUrl::FullyEncoded);
    return node;
}

} // namespace editor_text_node

EditorTextNode EditorTextNode::text(const QString& text, const QVariantMap& editorAttributes)
{
    return EditorTextNode::text(text, AttributesNode::fromEditorAttributes(editorAttributes));
}
