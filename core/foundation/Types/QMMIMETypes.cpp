// MIME types, extensions and type identifiers in both directions, with fixed tables before the
// registry.
#include "core/foundation/Types/QMMIMETypes.h"

#include "core/foundation/Types/QMTypeIdentifiers.h"

#include <QHash>

// Converts among file-name extensions, MIME types and type identifiers, answering from a fixed
// table first and turning to the inline lookups of QMTypeIdentifiers.h when the table has no
// entry. The two tables are not mirror images: "jpg" and "jpeg" both give "image/jpeg", which
// comes back as "jpeg". UTTypeStringFromMimeType and UTTypeStringFromMIMEType differ only in the
// case of "MIME"; the first adds the data-type check to the second.
std::optional<QString> mimeTypeFromExtension(const QString& fileExtension)
{
    static const QHash<QString, QString> fixed = {
        { QStringLiteral("jpg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("jpeg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("png"), QStringLiteral("image/png") },
        { QStringLiteral("m4a"), QStringLiteral("audio/x-m4a") },
        { QStringLiteral("mp4"), QStringLiteral("video/mp4") },
        { QStringLiteral("pdf"), QStringLiteral("application/pdf") },
    };
    const auto hit = fixed.constFind(fileExtension.toLower());
    if (hit != fixed.constEnd())
        return *hit;
    if (const auto type = UTTypeStringFromFileExtension(fileExtension))
        return preferredMIMETypeForUTTypeString(*type);
    return std::nullopt;
}

std::optional<QString> extensionForMimeType(const QString& mimeType)
{
    static const QHash<QString, QString> fixed = {
        { QStringLiteral("image/jpeg"), QStringLiteral("jpeg") },
        { QStringLiteral("image/png"), QStringLiteral("png") },
        { QStringLiteral("audio/x-m4a"), QStringLiteral("m4a") },
        { QStringLiteral("video/mp4"), QStringLiteral("mp4") },
        { QStringLiteral("application/pdf"), QStringLiteral("pdf") },
    };
    const auto hit = fixed.constFind(mimeType.toLower());
    if (hit != fixed.constEnd())
        return *hit;
    // A registered type without a preferred extension does not end the search; it falls through to
    // the image rule below.
    if (const std::optional<QString> type = UTTypeStringFromMimeType(mimeType)) {
        if (const std::optional<QString> extension = fileExtensionFromUTTypeString(*type))
            return extension;
    }
    // "image/x-custom" gives "x-custom". A bare "image/" that gets this far gives an empty string,
    // which is still a value and not none.
    const QString imagePrefix = QStringLiteral("image/");
    if (mimeType.startsWith(imagePrefix, Qt::CaseSensitive))
        return mimeType.mid(imagePrefix.size());
    return std::nullopt;
}

std::optional<QString> UTTypeStringFromMimeType(const QString& mimeType)
{
    const std::optional<QString> type = UTTypeStringFromMIMEType(mimeType);
    // The test for a missing type has to come first, since the second operand dereferences it.
    if (!type || !UTTypeConformsToType(*type, UTTypeData))
        return std::nullopt;
    return type;
}

std::optional<QString> mimeTypeFromUTTypeString(const QString& typeIdentifier)
{
    return preferredMIMETypeForUTTypeString(typeIdentifier);
}
