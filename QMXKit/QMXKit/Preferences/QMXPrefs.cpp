// The kit's preferences: defaults registered in the group suite under "QM", and the applications'
// settings.
#include "QMXKit/Preferences/QMXPrefs.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/foundation/SharedObjects.h"

#include <QFileInfo>

#include <mutex>

// Failure to open the suite comes back in the result, so test it before dereferencing. The
// defaults go in after creation because they are registered through the new object.
QMResult<std::shared_ptr<QMXPrefs>> QMXPrefs::createAndRegisterDefaults(bool registerDefaults)
{
    QMResult<std::shared_ptr<QMXPrefs>> prefs
        = createWithSuiteName<QMXPrefs>(QuillmarkConfig::groupIdentifier(), QStringLiteral("QM"));
    if (prefs && registerDefaults)
        (*prefs)->configureDefaults();
    return prefs;
}

// The cast gives null both when nothing is installed and when the installed object is a plain
// QMPrefs, so both cases end in the fallback.
QMXPrefs& QMXPrefs::sharedPrefs()
{
    // Installed objects stay alive for the rest of the process.
    if (auto* installed = dynamic_cast<QMXPrefs*>(QMPrefs::sharedPrefs()))
        return *installed;
    platform::sharedObjectMissing("QMXPrefs::sharedPrefs()");
    static std::once_flag once;
    static std::shared_ptr<QMXPrefs> fallback;
    // Concurrent first callers wait here for the same object, and the static pointer keeps the
    // returned reference valid. The object is not installed, so QMPrefs::sharedPrefs() is
    // unchanged.
    std::call_once(once, [] {
        QMResult<std::shared_ptr<QMXPrefs>> made = createAndRegisterDefaults(true);
        // qFatal ends the process, so the dereference below never meets a null fallback.
        if (!made)
            qFatal("QMXPrefs: the group's defaults suite is unusable: %s", qPrintable(made.error().description()));
        fallback = *made;
    });
    return *fallback;
}

void QMXPrefs::configureDefaults()
{
    platform::Bundle* kit = QM_OWN_BUNDLE(QStringLiteral("QMXKit"));
    const QUrl resource = kit ? kit->urlForResource(QMXPrefsDefaultsResourceName, QStringLiteral("plist")) : QUrl();
    // value(0) on an empty list gives an empty string, which leaves the daily prompt off.
    configureDefaultsFromURL(resource, platform::Bundle::main().preferredLocalizations().value(0));
}

void QMXPrefs::configureDefaultsFromURL(const QUrl& resource, const QString& firstPreferredLocalization)
{
    if (resource.isEmpty() || !QFileInfo::exists(resource.toLocalFile())) {
        QMLogDebug("Unable to find defaults plist resource file at URL (%@).", resource);
        return;
    }
    const QMResult<QVariantMap> loaded = platform::PropertyList::readDictionaryFile(resource.toLocalFile());
    if (!loaded) {
        QMLogError("Defaults plist at path (%@) does not exist or is not a plist.", resource.toLocalFile());
        return;
    }
    QVariantMap defaults = *loaded;
    // The three inserts follow the load, so they replace entries of the same name in the file. The
    // comparison is exact: "en" gives true, "en-GB" gives false.
    defaults.insert(QStringLiteral("shouldShowDailyPrompt"), firstPreferredLocalization == QStringLiteral("en"));
    defaults.insert(QStringLiteral("menuEntryGlobalShortcut"),
        QVariantMap { { QMXShortcutCharactersKey, QStringLiteral("D") },
            { QMXShortcutKeyCodeKey, QMXDefaultShortcutKeyCode },
            { QMXShortcutModifierFlagsKey, QMXDefaultShortcutModifierFlags } });
    defaults.insert(QStringLiteral("textStyle"), QMXDefaultTextStyle);
    // Registration is the last step, so a failed load leaves out the three values set above as
    // well.
    registerDefaultsWithDictionary(defaults);
}

namespace {
QUrl prefsJournalURL(const QString& text)
{
    return text.isEmpty() ? QUrl() : QUrl(text);
}
} // namespace

QUrl QMXPrefs::shareExtLastSelectedJournal() const
{
    return prefsJournalURL(prefString(QStringLiteral("shareExtLastSelectedJournal")));
}

void QMXPrefs::setShareExtLastSelectedJournal(const QUrl& url)
{
    // An empty URL is stored as a null string, which leaves no non-default value for the property.
    setPrefString(url.isEmpty() ? QString() : url.toString(), QStringLiteral("shareExtLastSelectedJournal"));
}

QUrl QMXPrefs::safariExtLastSelectedJournal() const
{
    return prefsJournalURL(prefString(QStringLiteral("safariExtLastSelectedJournal")));
}

void QMXPrefs::setSafariExtLastSelectedJournal(const QUrl& url)
{
    setPrefString(url.isEmpty() ? QString() : url.toString(), QStringLiteral("safariExtLastSelectedJournal"));
}
