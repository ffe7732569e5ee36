#pragma once
// Uniform type identifiers under the core's names: the classification of
// attachments, pasteboard contents and exported files. The table itself is
// the platform's (platform/uniformtypes); these names forward to it.

#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QString>
#include <QStringList>

#include <optional>

inline const QString& UTTypeJPEG = platform::TypeIdentifier::JPEG;
inline const QString& UTTypeGIF = platform::TypeIdentifier::GIF;
inline const QString& UTTypePNG = platform::TypeIdentifier::PNG;
inline const QString& UTTypeImage = platform::TypeIdentifier::Image;
inline const QString& UTTypeText = platform::TypeIdentifier::Text;
inline const QString& UTTypeMovie = platform::TypeIdentifier::Movie;
inline const QString& UTTypeAudio = platform::TypeIdentifier::Audio;
inline const QString& UTTypePDF = platform::TypeIdentifier::PDF;
inline const QString& UTTypeFlatRTFD = platform::TypeIdentifier::FlatRTFD;
inline const QString& UTTypeRTF = platform::TypeIdentifier::RTF;
inline const QString& UTTypeUTF8PlainText = platform::TypeIdentifier::UTF8PlainText;
inline const QString& UTTypeData = platform::TypeIdentifier::Data;
// The pasteboard type of a file's URL.
inline const QString& UTTypeFileURL = platform::TypeIdentifier::FileURL;
// Links travel as UTF-8 plain text, so this is UTTypeUTF8PlainText.
inline const QString& UTTypeURL = platform::TypeIdentifier::UTF8PlainText;

// The identifier of the data type (conforming to UTTypeData) for a file-name
// extension without the dot, matched case-insensitively; nothing when unknown.
inline std::optional<QString> UTTypeStringFromFileExtension(const QString& fileExtension)
{
    return platform::typeForFileExtension(fileExtension);
}
// The preferred file-name extension of a type; nothing for an unknown type
// or one without extensions.
inline std::optional<QString> fileExtensionFromUTTypeString(const QString& typeIdentifier)
{
    return platform::preferredFileExtensionForType(typeIdentifier);
}
// Whether `typeIdentifier` is `otherType` or lies below it in the
// conformance hierarchy; false when either is unknown.
inline bool UTTypeConformsToType(const QString& typeIdentifier, const QString& otherType)
{
    return platform::typeConformsTo(typeIdentifier, otherType);
}

// MIME conversions of the same table; unknown MIME types are resolved
// through their aliases and parents in the shared MIME database.
inline std::optional<QString> UTTypeStringFromMIMEType(const QString& mimeType)
{
    return platform::typeForMimeType(mimeType);
}
inline std::optional<QString> preferredMIMETypeForUTTypeString(const QString& typeIdentifier)
{
    return platform::preferredMimeTypeForType(typeIdentifier);
}

// The pasteboard type of a file's URL.
inline const QString& QMPasteboardTypeFileURL = platform::TypeIdentifier::FileURL;
