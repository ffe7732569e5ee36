#pragma once
// MIME types, file-name extensions and uniform type identifiers in both
// directions, with small fixed tables taking precedence over the type
// registry (peers and exports expect those exact values).

#include "qmcorefoundation_export.h"
#include <QString>

#include <optional>

// The MIME type of an extension (without the dot): the fixed table by
// lower-cased extension first, then the preferred MIME type of the
// extension's registered type; none when neither knows it.
QMCOREFOUNDATION_EXPORT std::optional<QString> mimeTypeFromExtension(const QString& fileExtension);

// The file-name extension (without the dot) of a MIME type: the fixed table
// by lower-cased MIME type first, then the preferred extension of the data
// type registered for the MIME type as given, then, for a MIME type that
// begins with "image/" (in that case), the rest of the text; else none.
QMCOREFOUNDATION_EXPORT std::optional<QString> extensionForMimeType(const QString& mimeType);

// The identifier of the data type registered for a MIME type; none for
// none.
QMCOREFOUNDATION_EXPORT std::optional<QString> UTTypeStringFromMimeType(const QString& mimeType);
// The preferred MIME type of a type identifier; none for an unknown type or
// one without a MIME type.
QMCOREFOUNDATION_EXPORT std::optional<QString> mimeTypeFromUTTypeString(const QString& typeIdentifier);
