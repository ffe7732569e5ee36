// The desktop diagnostics report: every process's logs, folder statistics and three sections of
// settings.
#include "QMXKit/Preferences/QMXMacDiagnosticReport.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Preferences/QMDictionaryDescription.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/defaults/UbiquitousKeyValueStore.h"
#include "platform/defaults/UserDefaults.h"

// Collects what a diagnostics report contains, with the values of the preferences named here
// redacted. The names are property names; a helper turns them into stored keys for the two
// sections that come from raw dictionaries. The generator function attaches the logs and folders
// and adds the finished sections, so the settings are described as they stand when it is called.
QStringList QMXDiagnosticSecretPreferenceNames()
{
    return { QStringLiteral("PKCS12EncryptionPhrase"), QStringLiteral("mapTileURLTemplate"),
        QStringLiteral("linkPreviewServiceToken") };
}

namespace {

// The names as they are stored: the property names under their namespaced
// keys, and the bare names too, for values kept outside the preferences.
QStringList diagnosticSecretStoredKeys()
{
    QStringList keys;
    const QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // Each name yields two keys, so the three names give six.
    for (const QString& name : QMXDiagnosticSecretPreferenceNames()) {
        keys.append(prefs.rawDefaultsKeyForKey(name));
        keys.append(name);
    }
    return keys;
}

} // namespace

QMap<QString, QString> QMXMacDiagnosticReportSections()
{
    // The raw dictionaries are matched by stored key. The group section goes through QMXPrefs and
    // takes the property names instead.
    const QStringList secrets = diagnosticSecretStoredKeys();
    const QVariantMap standard
        = platform::UserDefaults::standard().persistentDomainForName(platform::UserDefaults::standardDomainName());
    return {
        { QStringLiteral("NSUserDefaults"), QMDescriptionRedactingKeys(standard, secrets) },
        { QStringLiteral("NSUserDefaults (group)"),
            QMXPrefs::sharedPrefs().descriptionRedactingKeys(QMXDiagnosticSecretPreferenceNames()) },
        { QStringLiteral("NSUbiquitousKeyValueStore"),
            QMDescriptionRedactingKeys(
                platform::UbiquitousKeyValueStore::defaultStore().dictionaryRepresentation(), secrets) },
    };
}

std::shared_ptr<QMDiagnosticReportGenerator> QMDiagnosticReportGeneratorForMac()
{
    auto generator = std::make_shared<QMDiagnosticReportGenerator>();
    generator->setDataModel(QMStoreStack::shared());
    QuillmarkConfig& config = QuillmarkConfig::sharedConfig();
    generator->attachURL(config.groupLogsDirectoryURL());
    generator->setFileStatisticDirectories({ config.groupContainerURL(), config.appContainerURL() });
    // QMap iterates in key order, so NSUbiquitousKeyValueStore is added first, whatever the order
    // it was written in.
    const QMap<QString, QString> sections = QMXMacDiagnosticReportSections();
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        generator->addCustomSectionWithTitle(it.key(), it.value());
    return generator;
}
