#pragma once
// One piece of content taken from a paste or a drop, described by the
// fields that apply (the shapes the content retriever makes):
//   archived rich text   type QMArchivedAttributedStringType, data the archive as read
//   RTFD text            type com.apple.flat-rtfd, attributedString
//   file                 url, type the file's type (none when it has none)
//   promised file        url in the retrieval's folder, no type
//   existing attachment  attachment, type its type, url its data file
//   media data           type the media type chosen, data
//   bare URL             url, no type
//   plain text           type public.text, string
// Archived rich text is outside input: it is never decoded here, only by
// the core's bounded reader (QMEditorRichTextExporter).

#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class QMAttachment;

class QMXPasteboardResult {
public:
    // A result with a type and bytes (both may be absent).
    static QMXPasteboardResult withTypeAndData(std::optional<QString> type, std::optional<QByteArray> data)
    {
        QMXPasteboardResult result;
        result.type = std::move(type);
        result.data = std::move(data);
        return result;
    }
    // A result with a location and maybe a type.
    static QMXPasteboardResult withURL(QUrl url, std::optional<QString> type)
    {
        QMXPasteboardResult result;
        result.url = std::move(url);
        result.type = std::move(type);
        return result;
    }

    std::optional<QString> type;
    std::optional<QByteArray> data;
    std::optional<QUrl> url;
    // Held by the store context it lives in.
    QMAttachment* attachment = nullptr;
    std::optional<platform::AttributedString> attributedString;
    std::optional<QString> string;
};
