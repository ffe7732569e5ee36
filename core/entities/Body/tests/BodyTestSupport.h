#pragma once
// Helpers used by several Body tests. Kept here once: the tests of a folder are
// compiled together, where two file-local copies of a name would collide.

#include "core/entities/Body/EditorTextNode.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/AttributedString.h"

#include <QChar>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace bodytest {

// Identifier of the photo the embedding tests refer to.
inline const QString photoID = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// The character that stands for an embedded object in editor text.
inline const QChar objectCharacter(0xFFFC);

// Start of the log line written for rich-text JSON that does not decode.
inline const QString kDecodingError = QStringLiteral("Error decoding rich text JSON: ");

// A "meta" member of a current writer, with the comma that joins it after
// "contents": the alterer leaves such text alone.
inline constexpr const char* kCurrentMetaSuffix
    = R"(,"meta":{"version":1,"small-lines-removed":true,"created":{"platform":"t","version":1}})";

inline QMEmbeddedURLRef photoURL(const QString& identifier = photoID)
{
    return QMEmbeddedURL::createWithMomentURL(urlWithMomentType(QMEmbeddedURLTypeImage, identifier));
}

// Editor text holding one placeholder for `urls`.
inline platform::AttributedString placeholder(const QList<QMEmbeddedURLRef>& urls)
{
    return QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(QMTextEmbeddedContent::create(urls));
}

inline platform::MutableAttributedString concat(const QList<platform::AttributedString>& parts)
{
    platform::MutableAttributedString text;
    for (const platform::AttributedString& part : parts)
        text.append(part);
    return text;
}

// The nodes as one compact JSON array, in key order of writing.
inline std::string dump(const QList<EditorTextNode>& nodes)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const EditorTextNode& node : nodes)
        array.push_back(node.toJSON());
    return array.dump();
}

} // namespace bodytest
