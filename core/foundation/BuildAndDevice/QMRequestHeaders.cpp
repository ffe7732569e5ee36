// The User-Agent and Device-Info header values, computed on every call from the current facts with
// escaping.
#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"

#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/JSON/QMJSONSerialization.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/foundation/BuildAndDevice/QMPushEnvironment.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include <QLocale>
#include <QStringList>

#include <utility>
#include <vector>

namespace {

// A null and an empty string both become nullopt, so the header writes such a fact as absent
// (nothing after "=") and not as a quoted empty string.
std::optional<QString> presentOrAbsent(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QString headerValue(const QVariant& value)
{
    if (!value.isValid())
        return {};
    // The fragments option is needed because the value is a bare string and not an object or array
    // at the top level.
    const QMResult<QByteArray> json = ASCIIDataWithJSONObject(value, QMJSONWritingFragmentsAllowed);
    return json ? QString::fromLatin1(*json) : QString();
}

QVariant optionalValue(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

QMUserAgentFacts QMCurrentUserAgentFacts()
{
    QMUserAgentFacts facts;
    facts.productName = QMProductName();
    facts.productVersion = QMProductVersion();
    facts.localeIdentifier = QLocale::system().name();
    facts.operatingSystemName = QMOpSystemName();
    facts.operatingSystemVersion = QMOpSystemVersion();
    facts.deviceType = QMDeviceType();
    facts.deviceModel = QMDeviceModel();
    facts.buildNumber = QMProductBuildNumber();
    facts.coreBuildNumber = QMCoreBuildNumber();
    return facts;
}

// The multi-argument arg() fills all nine places in one pass. With chained arg() calls, a product
// name or device model that contained "%2" would itself be substituted by the next value.
QString QMUserAgentFromFacts(const QMUserAgentFacts& facts)
{
    QString name = facts.productName;
    // A space would split the product token before the slash: "Quillmark Mac" with version 8.1 has
    // to start the header as "QuillmarkMac/8.1".
    name.remove(QLatin1Char(' '));
    return QStringLiteral("%1/%2 (%3; %4/%5; %6; %7; Release/%8; Core/%9)")
        .arg(name, facts.productVersion, facts.localeIdentifier, facts.operatingSystemName,
            facts.operatingSystemVersion, facts.deviceType, facts.deviceModel, facts.buildNumber,
            facts.coreBuildNumber);
}

QString QMUserAgent()
{
    return QMUserAgentFromFacts(QMCurrentUserAgentFacts());
}

QMDeviceInfoFacts QMCurrentDeviceInfoFacts()
{
    platform::Bundle& mainBundle = platform::Bundle::main();
    const QLocale locale = QLocale::system();

    QMDeviceInfoFacts facts;
    facts.deviceIdentifier = QMDeviceIdentifier();
    facts.deviceModel = presentOrAbsent(QMDeviceModel());
    facts.hostName = presentOrAbsent(QMHostName());
    facts.pushEnvironment = QMStringFromAPNsEnvironment(qm_APNsEnvironment(mainBundle));
    // The list is ordered by preference, so its first entry is the user's main language. Language
    // and Country are plain strings and not optionals, so an unknown one is still written, as a
    // quoted empty string.
    const QStringList languages = locale.uiLanguages();
    facts.language = languages.isEmpty() ? QStringLiteral("") : languages.first();
    facts.country = locale.territory() == QLocale::AnyTerritory ? QStringLiteral("")
                                                                : QLocale::territoryToCode(locale.territory());
    facts.bundleIdentifier = presentOrAbsent(mainBundle.bundleIdentifier());
    // A missing key yields an invalid QVariant, the state in which the header builder drops the
    // whole pair.
    if (const std::optional<QVariantMap> info = QMProductAdditionalInfo())
        facts.appsFlyerID = info->value(QStringLiteral("appsFlyerID"));
    // Without shared preferences the ID keeps its default empty value, which also drops its pair.
    if (const QMPrefs* prefs = QMPrefs::sharedPrefs())
        facts.cloudKitUserID = prefs->cloudKitUserID();
    return facts;
}

QString QMDeviceInfoHeaderStringFromFacts(const QMDeviceInfoFacts& facts)
{
    // A vector of pairs keeps the written order, which a sorted map would change. These seven keys
    // appear in every header, even when their value is absent; the two IDs below are left out
    // entirely when unset.
    std::vector<std::pair<QString, QVariant>> pairs {
        { QStringLiteral("Id"), facts.deviceIdentifier },
        { QStringLiteral("Model"), optionalValue(facts.deviceModel) },
        { QStringLiteral("Name"), optionalValue(facts.hostName) },
        { QStringLiteral("Environment"), facts.pushEnvironment },
        { QStringLiteral("Language"), facts.language },
        { QStringLiteral("Country"), facts.country },
        { QStringLiteral("app_id"), optionalValue(facts.bundleIdentifier) },
    };
    if (facts.appsFlyerID.isValid() && !facts.appsFlyerID.isNull())
        pairs.emplace_back(QStringLiteral("appsflyer_id"), facts.appsFlyerID);
    if (!facts.cloudKitUserID.isEmpty())
        pairs.emplace_back(QStringLiteral("CloudKit_ID"), facts.cloudKitUserID);

    QStringList texts;
    texts.reserve(static_cast<qsizetype>(pairs.size()));
    for (const auto& [key, value] : pairs)
        texts.append(key + QLatin1Char('=') + headerValue(value));
    return texts.join(QStringLiteral("; "));
}

QString QMDeviceInfoHeaderString()
{
    return QMDeviceInfoHeaderStringFromFacts(QMCurrentDeviceInfoFacts());
}
