// The diagnostics report: its settings sections, with secrets redacted.
#include "QMXKit/Preferences/QMXMacDiagnosticReport.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/defaults/UbiquitousKeyValueStore.h"
#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

// The report goes to support by mail: secrets are named, never shown.
TEST(QMXMacDiagnosticReport, sections_describe_the_settings_with_secrets_redacted)
{
    // The report reads the process-wide settings, so the test changes the shared object itself and
    // has to save what it overwrites.
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const QString savedPhrase = prefs.PKCS12EncryptionPhrase();
    const QString savedTiles = prefs.mapTileURLTemplate();
    const QString savedPane = prefs.lastSelectedLeftPaneView();
    platform::UserDefaults& standard = platform::UserDefaults::standard();
    const QString domainName = platform::UserDefaults::standardDomainName();
    // The whole domain is saved because setPersistentDomain() below replaces all of it, not single
    // keys.
    const QVariantMap savedDomain = standard.persistentDomainForName(domainName);

    prefs.setPKCS12EncryptionPhrase(QStringLiteral("hunter2-phrase"));
    // Only the query carries the secret, but the preference as a whole counts as one.
    prefs.setMapTileURLTemplate(QStringLiteral("https://tiles.example/{z}/{x}/{y}.png?key=tile-secret"));
    // An ordinary value, to show that redaction leaves other settings readable.
    prefs.setLastSelectedLeftPaneView(QStringLiteral("calendar"));

    // Without a domain of its own the program's section is empty.
    standard.setPersistentDomain({}, domainName);
    QMap<QString, QString> sections = QMXMacDiagnosticReportSections();
    // QMap sorts its keys, so this order is alphabetical and not the order of insertion: "NSUb"
    // comes before "NSUs".
    EXPECT_EQ(sections.keys(),
        (QStringList { QStringLiteral("NSUbiquitousKeyValueStore"), QStringLiteral("NSUserDefaults"),
            QStringLiteral("NSUserDefaults (group)") }));
    // value() also gives an empty string for an absent key; the key check above is what proves the
    // section exists.
    EXPECT_EQ(sections.value(QStringLiteral("NSUserDefaults")), QString());

    // Here the pass phrase sits under its bare name, while the group suite holds it under the
    // namespaced key. Both spellings have to be redacted.
    standard.setPersistentDomain(
        { { QStringLiteral("PKCS12EncryptionPhrase"), QStringLiteral("standard-phrase") },
            { QStringLiteral("linkPreviewServiceToken"), QStringLiteral("preview-token-secret") },
            { QStringLiteral("visibleSetting"), 5 } },
        domainName);
    // The sections are finished strings, so they must be built again to show the new domain.
    sections = QMXMacDiagnosticReportSections();
    const QString group = sections.value(QStringLiteral("NSUserDefaults (group)"));
    EXPECT_TRUE(group.contains(
        prefs.rawDefaultsKeyForKey(QStringLiteral("lastSelectedLeftPaneView")) + QStringLiteral(" : calendar")))
        << group.toStdString();
    EXPECT_TRUE(group.contains(prefs.rawDefaultsKeyForKey(QStringLiteral("PKCS12EncryptionPhrase"))
        + QStringLiteral(" : (Present but redacted)")))
        << group.toStdString();
    const QString own = sections.value(QStringLiteral("NSUserDefaults"));
    EXPECT_TRUE(own.contains(QStringLiteral("visibleSetting : 5"))) << own.toStdString();
    EXPECT_TRUE(own.contains(QStringLiteral("PKCS12EncryptionPhrase : (Present but redacted)"))) << own.toStdString();
    EXPECT_TRUE(own.contains(QStringLiteral("linkPreviewServiceToken : (Present but redacted)"))) << own.toStdString();
    // Each secret is searched for in every section, so one that turns up under the wrong title is
    // caught too.
    for (const QString& body : sections) {
        for (const char* secret : { "hunter2-phrase", "tile-secret", "standard-phrase", "preview-token-secret" })
            EXPECT_FALSE(body.contains(QLatin1String(secret))) << secret << " in " << body.toStdString();
    }

    // The checks above are EXPECTs, which do not leave the test, so a failed one still reaches
    // this restoring code.
    standard.setPersistentDomain(savedDomain, domainName);
    prefs.setPKCS12EncryptionPhrase(savedPhrase);
    prefs.setMapTileURLTemplate(savedTiles);
    prefs.setLastSelectedLeftPaneView(savedPane);
}
