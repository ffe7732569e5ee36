/*
 * Maps between file extensions and MIME types, with a constant table answering first in each
 * direction. The fallbacks differ: extensions go through the application's type-identifier table,
 * MIME names through Qt's MIME database. The two directions are not exact inverses: "jpg" gives
 * image/jpeg, which gives back "jpeg".
 */
#include "QMCore/Types/QMMIMETypes.h"

#include "QMCore/Types/QMTypeIdentifiers.h"

#include <QHash>
#include <QMimeDatabase>

std::optional<QString> mimeTypeFromExtension(const QString& fileExtension)
{
    // Peers and exports expect these exact values whatever the registry says.
    static const QHash<QString, QString> fixed = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")}, {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},  {QStringLiteral("m4a"), QStringLiteral("audio/x-m4a")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},  {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    // The fixed table must be asked first for "m4a": the type table's preferred MIME type for it
    // is audio/mp4, not audio/x-m4a.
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
        {QStringLiteral("image/jpeg"), QStringLiteral("jpeg")},     {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("audio/x-m4a"), QStringLiteral("m4a")},     {QStringLiteral("video/mp4"), QStringLiteral("mp4")},
        {QStringLiteral("video/quicktime"), QStringLiteral("mov")}, {QStringLiteral("application/pdf"), QStringLiteral("pdf")},
    };
    const QString key = mimeType.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    const auto hit = fixed.constFind(key);
    if (hit != fixed.constEnd())
        return *hit;
    const QMimeType type = QMimeDatabase().mimeTypeForName(key);
    // A type the database knows can still have no suffix, so validity alone is not enough to
    // answer.
    if (!type.isValid() || type.preferredSuffix().isEmpty())
        return std::nullopt;
    return type.preferredSuffix();
}
