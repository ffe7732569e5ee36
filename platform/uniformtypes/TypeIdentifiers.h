#pragma once
// Uniform type identifiers: how attachments, pasteboard contents and exported
// files are classified. One table of our own holds each type's file-name
// extensions, MIME types and parents; everything here reads it and keeps no
// other state, so any thread may call.

#include "platform_uniformtypes_export.h"
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::TypeIdentifier {

inline const QString Item = QStringLiteral("public.item");
inline const QString Data = QStringLiteral("public.data");
inline const QString Content = QStringLiteral("public.content");
inline const QString Image = QStringLiteral("public.image");
inline const QString JPEG = QStringLiteral("public.jpeg");
inline const QString PNG = QStringLiteral("public.png");
inline const QString GIF = QStringLiteral("com.compuserve.gif");
inline const QString TIFF = QStringLiteral("public.tiff");
inline const QString HEIC = QStringLiteral("public.heic");
inline const QString Movie = QStringLiteral("public.movie");
inline const QString Audio = QStringLiteral("public.audio");
inline const QString PDF = QStringLiteral("com.adobe.pdf");
inline const QString Text = QStringLiteral("public.text");
inline const QString PlainText = QStringLiteral("public.plain-text");
inline const QString UTF8PlainText = QStringLiteral("public.utf8-plain-text");
inline const QString RTF = QStringLiteral("public.rtf");
inline const QString FlatRTFD = QStringLiteral("com.apple.flat-rtfd");
inline const QString HTML = QStringLiteral("public.html");
// A location: a web address, or a file's URL (FileURL conforms to it).
inline const QString URL = QStringLiteral("public.url");
inline const QString FileURL = QStringLiteral("public.file-url");

} // namespace platform::TypeIdentifier

namespace platform {

// The type (conforming to public.data) of a file-name extension without the
// dot, matched case-insensitively; nothing when the table has none.
PLATFORM_UNIFORMTYPES_EXPORT std::optional<QString> typeForFileExtension(const QString& fileExtension);
// The type's preferred file-name extension; nothing for an unknown type or
// one without extensions.
PLATFORM_UNIFORMTYPES_EXPORT std::optional<QString> preferredFileExtensionForType(const QString& type);
// Whether `type` is `other` or lies below it in the hierarchy; false when
// the table knows neither of them.
PLATFORM_UNIFORMTYPES_EXPORT bool typeConformsTo(const QString& type, const QString& other);

// The type of a MIME type: the table first, then the MIME type's aliases and
// ancestors in the shared MIME database (public.data as the last resort);
// nothing for a name the database does not know either.
PLATFORM_UNIFORMTYPES_EXPORT std::optional<QString> typeForMimeType(const QString& mimeType);
// The type's preferred MIME type from the table; nothing when it has none.
PLATFORM_UNIFORMTYPES_EXPORT std::optional<QString> preferredMimeTypeForType(const QString& type);

// The type of a file on disk: by its extension, else by its contents
// through the MIME database; nothing when it cannot be read or classified.
PLATFORM_UNIFORMTYPES_EXPORT std::optional<QString> typeOfFile(const QString& path);

// Clipboards and drags carry MIME formats. A type the table maps travels
// as its preferred MIME type (plain text as "text/plain"); any other type,
// the system's own private ones among them, as "application/x-<type>".
PLATFORM_UNIFORMTYPES_EXPORT QString mimeFormatForPasteboardType(const QString& type);
// The reverse: "application/x-<type>" gives <type>, a format the table
// knows gives its type, the text formats give UTF-8 plain text. Nothing for
// a format that names no type (the X11 selection's own target names, Qt's
// internal formats, file lists, which the pasteboard reads as items).
PLATFORM_UNIFORMTYPES_EXPORT std::optional<QString> pasteboardTypeForMimeFormat(const QString& format);

} // namespace platform
