#pragma once
// Uniform type identifiers: the classification of attachments, pasteboard
// contents and exported files, with their file-name extensions, MIME types
// and the "conforms to" relation, from a table of our own.

#include <QString>
#include <QStringList>

#include <optional>

inline const QString UTTypeJPEG = QStringLiteral("public.jpeg");
inline const QString UTTypeGIF = QStringLiteral("com.compuserve.gif");
inline const QString UTTypePNG = QStringLiteral("public.png");
inline const QString UTTypeImage = QStringLiteral("public.image");
inline const QString UTTypeText = QStringLiteral("public.text");
inline const QString UTTypeMovie = QStringLiteral("public.movie");
inline const QString UTTypeAudio = QStringLiteral("public.audio");
inline const QString UTTypePDF = QStringLiteral("com.adobe.pdf");
inline const QString UTTypeFlatRTFD = QStringLiteral("com.apple.flat-rtfd");
inline const QString UTTypeRTF = QStringLiteral("public.rtf");
inline const QString UTTypeUTF8PlainText = QStringLiteral("public.utf8-plain-text");
inline const QString UTTypeData = QStringLiteral("public.data");
// The pasteboard type of a file's URL.
inline const QString UTTypeFileURL = QStringLiteral("public.file-url");
// Links travel as UTF-8 plain text, so this is UTTypeUTF8PlainText.
inline const QString UTTypeURL = UTTypeUTF8PlainText;

// The identifier of the data type (conforming to UTTypeData) for a file-name
// extension without the dot, matched case-insensitively; nothing when unknown.
std::optional<QString> UTTypeStringFromFileExtension(const QString& fileExtension);
// The preferred file-name extension of a type; nothing for an unknown type
// or one without extensions.
std::optional<QString> fileExtensionFromUTTypeString(const QString& typeIdentifier);
// Whether `typeIdentifier` is `otherType` or lies below it in the
// conformance hierarchy; false when either is unknown.
bool UTTypeConformsToType(const QString& typeIdentifier, const QString& otherType);

// MIME conversions of the same table; unknown MIME types are resolved
// through their aliases and parents in the shared MIME database.
std::optional<QString> UTTypeStringFromMIMEType(const QString& mimeType);
std::optional<QString> preferredMIMETypeForUTTypeString(const QString& typeIdentifier);

// The pasteboard type of a file's URL.
inline const QString QMPasteboardTypeFileURL = QStringLiteral("public.file-url");
