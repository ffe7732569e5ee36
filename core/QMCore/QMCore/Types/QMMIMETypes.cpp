#include "QMCore/Types/QMMIMETypes.h"

#include "QMCore/Types/QMTypeIdentifiers.h"

#include <QHash>

std::optional<QString> mimeTypeFromExtension(const QString& fileExtension)
{
    // Peers and exports expect these exact values whatever the registry says.
    static const QHash<QString, QString> fixed = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")}, {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},  {QStringLiteral("m4a"), QStringLiteral("audio/x-m4a")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},  {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    const auto hit = fixed.constFind(fileExtension.toLower());
    if (hit != fixed.constEnd())
        return *hit;
    if (const auto type = UTTypeStringFromFileExtension(fileExtension))
        return preferredMIMETypeForUTTypeString(*type);
    return std::nullopt;
}
