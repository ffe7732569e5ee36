#pragma once
// MIME types of file-name extensions, with a small fixed table taking
// precedence over the type registry.

#include <QString>

#include <optional>

// The MIME type of an extension (without the dot): the fixed table by
// lower-cased extension first, then the preferred MIME type of the
// extension's registered type; none when neither knows it.
std::optional<QString> mimeTypeFromExtension(const QString& fileExtension);

// The file-name extension (without the dot) of a MIME type: the fixed table
// first, then the registry's preferred suffix; none when neither knows it.
std::optional<QString> extensionForMimeType(const QString& mimeType);
