#pragma once
// Bundles: the resource directory of a program or library.
//
// Every program and library <name> has its resources in
// <prefix>/share/quillmark/<name>/, beside <prefix>/bin and <prefix>/lib;
// the build tree and an installation share this layout. A bundle directory
// holds "Info.plist" (CFBundleIdentifier, CFBundleName, CFBundleExecutable,
// CFBundleShortVersionString, CFBundleVersion, optionally
// CFBundleDevelopmentRegion), resource files in any subdirectories, and
// localized resources in "<language>.lproj/" folders. A strings table is
// "<language>.lproj/<table>.plist", a dictionary of string to string.
//
// Bundles are created once per directory and live until the process ends;
// all members are thread-safe.

#include "platform_foundation_export.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <mutex>

namespace platform {

// The bundle of the library (or program) this expression is compiled into:
// the address of a variable of the calling library locates it.
#define QM_OWN_BUNDLE(name)                                                                                            \
    ::platform::Bundle::forName((name), ([]() -> const void* {                                                         \
        static const char anchor = 0;                                                                                  \
        return &anchor;                                                                                                \
    }()))

class PLATFORM_FOUNDATION_EXPORT Bundle {
public:
    // The running program's bundle: the directory named by the environment
    // variable QUILLMARK_MAIN_BUNDLE when set, else
    // <executable dir>/../share/quillmark/<executable file name>. Exists
    // even when that directory does not (then it has no resources).
    static Bundle& main();

    // The bundle `name` of the library that contains `addressInLibrary`
    // (<library dir>/../share/quillmark/<name>), else the one beside the
    // executable (<executable dir>/../share/quillmark/<name>); null when
    // neither directory exists.
    static Bundle* forName(const QString& name, const void* addressInLibrary);
    // As above, for the library that calls this function.
    static Bundle* forName(const QString& name);

    // The bundle at `directory`; null when it is not a directory.
    static Bundle* atPath(const QString& directory);

    // Where forName() looks, in order (for tests and diagnostics).
    static QStringList candidateDirectories(const QString& name, const void* addressInLibrary);

    // Replaces the user's preferred languages (normally
    // QLocale::system().uiLanguages()) for every bundle; empty restores them.
    static void setPreferredLanguages(const QStringList& languages);

    // Orders the bundle's `available` localizations by the user's
    // `languages`: an exact match first (ignoring '-' versus '_' and case),
    // then the bare language ("de" for "de-CH"). The development
    // localization closes the list when available and is the whole list
    // when nothing matches.
    static QStringList preferredLocalizationsFrom(
        const QStringList& available, const QStringList& languages, const QString& developmentLocalization);

    QString path() const { return m_path; }
    QString bundleIdentifier() const;
    QVariantMap infoDictionary() const { return m_info; }
    QVariant objectForInfoDictionaryKey(const QString& key) const { return m_info.value(key); }

    // The first existing file among <bundle>/<subdirectory>/<name>.<extension>
    // and then <bundle>/<language>.lproj/<subdirectory>/<name>.<extension> for
    // each preferred localization; empty when none exists. With an empty
    // `extension`, `name` is the whole file name.
    QString pathForResource(const QString& name, const QString& extension, const QString& subdirectory = {}) const;
    QUrl urlForResource(const QString& name, const QString& extension, const QString& subdirectory = {}) const;

    // The translation of `key` from the first preferred localization whose
    // table has it; `table` defaults to "Localizable". When no table has the
    // key: `value` when not empty, else `key`.
    QString localizedString(const QString& key, const QString& value = {}, const QString& table = {}) const;

    // The languages of the bundle's "*.lproj" folders, sorted.
    QStringList localizations() const { return m_localizations; }
    QStringList preferredLocalizations() const;
    // CFBundleDevelopmentRegion, "en" when absent.
    QString developmentLocalization() const;

private:
    explicit Bundle(const QString& path);
    static Bundle* cached(const QString& directory);

    QVariantMap stringsTable(const QString& localization, const QString& table) const;

    QString m_path;
    QVariantMap m_info;
    QStringList m_localizations;

    mutable std::mutex m_tablesMutex;
    mutable QHash<QString, QVariantMap> m_tables;
};

} // namespace platform
