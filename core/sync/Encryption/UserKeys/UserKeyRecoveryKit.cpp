// The recovery kit page: filling the template with the master key, its QR code and the inline logo.
#include "core/sync/Encryption/UserKeys/UserKeyRecoveryKit.h"

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace {

// Builds the recovery page in memory: the template and logo are read from a bundle, the key's QR
// image is encoded as PNG, and both pictures go into the text as base64 data URLs. The
// one-argument recoveryKitHTML() hands over to the two-argument one, which reads the resources and
// leaves the substitution to fill(). Without a template or a QR code there is no page, whereas a
// missing logo only leaves its place empty.
std::optional<QByteArray> resourceBytes(const platform::Bundle& bundle, const QString& name, const QString& extension)
{
    const QString path = bundle.pathForResource(name, extension);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> pngOf(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> UserKeyRecoveryKit::recoveryKitHTML(const UserMasterKey& key)
{
    return recoveryKitHTML(key, QMCoreBundle::bundle());
}

std::optional<QString> UserKeyRecoveryKit::recoveryKitHTML(const UserMasterKey& key, const platform::Bundle& bundle)
{
    const std::optional<QByteArray> pageTemplate
        = resourceBytes(bundle, QStringLiteral("UserKeyRecoveryKitTemplate"), QStringLiteral("txt"));
    if (!pageTemplate)
        return std::nullopt;
    return fill(QString::fromUtf8(*pageTemplate),
        resourceBytes(bundle, QStringLiteral("UserKeyRecoveryKitLogo"), QStringLiteral("svg")), key);
}

std::optional<QString> UserKeyRecoveryKit::fill(
    const QString& pageTemplate, const std::optional<QByteArray>& logoSVG, const UserMasterKey& key)
{
    // Made before any text is replaced, so a failed QR code gives no page at all instead of one
    // with a gap.
    const std::optional<QByteArray> qrPNG = pngOf(key.urlQRCode());
    if (!qrPNG)
        return std::nullopt;
    const QString logo
        = logoSVG ? QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(logoSVG->toBase64()) : QString();
    QString page = pageTemplate;
    // Each replace scans the result of the one before it. Base64 text has no braces, so the logo
    // cannot bring in a placeholder for the later steps.
    page.replace(QStringLiteral("{{$quillmark-logo-svg}}"), logo);
    page.replace(QStringLiteral("{{$key}}"), key.userString());
    page.replace(QStringLiteral("{{$qr-data}}"),
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(qrPNG->toBase64()));
    return page;
}
