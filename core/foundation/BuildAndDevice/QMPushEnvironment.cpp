// The push environment from the bundle's embedded provisioning profile, production when missing or
// malformed, fixed on first call.
#include "core/foundation/BuildAndDevice/QMPushEnvironment.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Archives/PropertyList.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <mutex>

namespace {

// Finds the push environment by cutting the XML property list out of the profile's surrounding
// bytes, from this marker to the closing one, and looking up an entitlement in it. Control runs
// from the bundle to a URL, to the parsed dictionary, to the environment, and each failure on the
// way ends in production. The outermost function caches the outcome for the process; the steps
// below it compute afresh.
const QByteArray kPlistStart = QByteArrayLiteral("<plist");
const QByteArray kPlistEnd = QByteArrayLiteral("</plist>");

// White space and line breaks as a Latin-1 text scanner skips them.
bool isSkippedCharacter(unsigned char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0;
}

QMError corruptProfile(const QString& message, const QString& path)
{
    return QMError(QMCocoaErrorDomain, QMFileReadCorruptFileError,
        { { QMLocalizedDescriptionKey, message.arg(path) }, { QMFilePathErrorKey, path } });
}

} // namespace

QUrl qm_provisioningProfileURL(const platform::Bundle& bundle)
{
    if (bundle.bundleIdentifier().isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(bundle.path()).filePath(QStringLiteral("Contents/embedded.provisionprofile")));
}

QMResult<QVariantMap> QMProvisioningProfileAtPath(const QUrl& url)
{
    Q_ASSERT_X(url.isLocalFile(), "QMProvisioningProfileAtPath", "a file URL is required");
    const QString path = url.toLocalFile();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file gets its own code because the caller stays silent for that one and logs
        // the others.
        const QMCocoaErrorCode code = file.error() == QFileDevice::OpenError && !QFile::exists(path)
            ? QMFileReadNoSuchFileError
            : QMFileReadUnknownError;
        return QMError(QMCocoaErrorDomain, code,
            { { QMLocalizedDescriptionKey, file.errorString() }, { QMFilePathErrorKey, path } });
    }
    // Latin-1 maps bytes to characters one to one, so the scan works on bytes.
    const QByteArray text = file.readAll();

    qsizetype position = 0;
    while (position < text.size() && isSkippedCharacter(static_cast<unsigned char>(text[position])))
        ++position;
    const qsizetype start = text.indexOf(kPlistStart, position);
    // A profile is expected to have other bytes before the list. Two leading spaces and then
    // "<plist" give start 2 and position 2, which is rejected. An empty or all-blank file is
    // caught here as well, before the test for a missing marker.
    if (start == position || position == text.size())
        return corruptProfile(QStringLiteral("Unable to find plist inside provisioning profile %1"), path);
    if (start < 0)
        return corruptProfile(QStringLiteral("Invalid plist inside provisioning profile %1"), path);

    const qsizetype end = text.indexOf(kPlistEnd, start);
    // The cut stops before the closing tag, which is then appended again. Without a closing tag
    // the rest of the file is taken, so in both cases the parser gets a text that ends in the tag.
    const QByteArray plist = text.mid(start, end < 0 ? -1 : end - start) + kPlistEnd;
    const QMResult<QVariant> parsed = platform::PropertyList::read(plist);
    if (!parsed)
        return parsed.error();
    // A well-formed list whose root is, say, an array is refused here, as toMap() would turn it
    // into an empty map and hide the error.
    if (parsed->metaType().id() != QMetaType::QVariantMap)
        return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError,
            QStringLiteral("The provisioning profile %1 does not hold a dictionary").arg(path));
    return parsed->toMap();
}

unsigned QMAPNsEnvironmentOfBundle(const platform::Bundle& bundle)
{
    const QUrl url = qm_provisioningProfileURL(bundle);
    if (url.isEmpty())
        return QMAPNsEnvironmentProduction;

    const QMResult<QVariantMap> profile = QMProvisioningProfileAtPath(url);
    if (!profile) {
        if (!profile.error().is(QMCocoaErrorDomain, QMFileReadNoSuchFileError))
            QMLogError("Error detecting APNs environment - %@", profile.error());
        return QMAPNsEnvironmentProduction;
    }

    // Missing entitlements give an empty map, so both lookups fail and the answer is production.
    const QVariantMap entitlements = profile->value(QStringLiteral("Entitlements")).toMap();
    QVariant value = entitlements.value(QStringLiteral("aps-environment"));
    // The second key counts only when the first is absent; a first key with an unexpected value is
    // not overridden.
    if (!value.isValid())
        value = entitlements.value(QStringLiteral("com.apple.developer.aps-environment"));
    // The match is exact: "Development" or a non-string value means production.
    const bool development
        = value.metaType().id() == QMetaType::QString && value.toString() == QLatin1String("development");
    return development ? QMAPNsEnvironmentDevelopment : QMAPNsEnvironmentProduction;
}

unsigned qm_APNsEnvironment(const platform::Bundle& bundle)
{
    static std::once_flag once;
    static unsigned environment = QMAPNsEnvironmentProduction;
    // Concurrent first callers wait here until the value is written, so the read below needs no
    // lock.
    std::call_once(once, [&] { environment = QMAPNsEnvironmentOfBundle(bundle); });
    return environment;
}

QString QMStringFromAPNsEnvironment(unsigned environment)
{
    switch (environment) {
    case QMAPNsEnvironmentDevelopment:
        return QStringLiteral("development");
    case QMAPNsEnvironmentProduction:
        return QStringLiteral("production");
    default:
        return QString();
    }
}
