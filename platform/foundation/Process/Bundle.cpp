// Bundles: finding a program's or library's resource directory, its Info.plist, resources and
// localized strings, cached per directory.
#include "platform/foundation/Process/Bundle.h"

#include "platform/foundation/Archives/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <dlfcn.h>

namespace platform {

namespace {

const QString kLprojSuffix = QStringLiteral(".lproj");
const QString kDefaultTable = QStringLiteral("Localizable");
const QString kDefaultDevelopmentLocalization = QStringLiteral("en");

// One mutex guards both members. Bundles are keyed by the clean absolute path that cached() builds
// and are never removed, so a returned pointer stays good. An empty languagesOverride means the
// system's languages apply.
struct BundleRegistry {
    std::mutex mutex;
    QHash<QString, Bundle*> bundles;
    QStringList languagesOverride;
};

BundleRegistry& bundleRegistry()
{
    // The object is never deleted, so code that runs while other statics are destroyed at exit can
    // still look bundles up.
    static BundleRegistry* shared = new BundleRegistry; // bundles live for the whole process
    return *shared;
}

QString executablePath()
{
    // Resolving the link gives the real file, so a program started through a symbolic link still
    // finds the resources beside its real location.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString resourceDirectory(const QString& binaryDirectory, const QString& name)
{
    // "/opt/q/bin" and "viewer" give "/opt/q/share/quillmark/viewer". The ".." is folded in the
    // text alone, which lets candidateDirectories() compare results as strings.
    return QDir::cleanPath(binaryDirectory + QStringLiteral("/../share/quillmark/") + name);
}

QString normalizedLanguage(QString tag)
{
    // "de_CH" and "de-ch" both become "de-ch". The result is for comparing only, never for
    // building a path.
    return tag.replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

} // namespace

Bundle::Bundle(const QString& path)
    : m_path(path)
{
    // cached() runs this constructor with the registry mutex held, so nothing here may call
    // cached() or preferredLocalizations(): both lock that same non-recursive mutex. A missing
    // Info.plist silently leaves m_info empty; an unreadable one is logged as well.
    const QString infoPath = QDir(path).filePath(QStringLiteral("Info.plist"));
    if (QFileInfo::exists(infoPath)) {
        QMResult<QVariantMap> info = PropertyList::readDictionaryFile(infoPath);
        if (info)
            m_info = *info;
        else
            qWarning("Bundle: cannot read %s: %s", qPrintable(infoPath), qPrintable(info.error().description()));
    }
    // A directory that does not exist lists nothing, so the bundle simply has no localizations.
    // Sorting by name keeps the order independent of the file system.
    const QStringList folders
        = QDir(path).entryList({ QStringLiteral("*") + kLprojSuffix }, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders)
        m_localizations.append(folder.chopped(kLprojSuffix.size()));
}

Bundle* Bundle::cached(const QString& directory)
{
    // Different spellings of one directory, such as "/a/b/../c" and "/a/c", share a bundle.
    // Symbolic links are not resolved, so a linked path gets a bundle of its own.
    const QString key = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    BundleRegistry& r = bundleRegistry();
    std::lock_guard lock(r.mutex);
    // The lookup inserts a null entry for a new key, and the reference lets it be filled in place.
    // Holding the lock through construction keeps two threads from building the same bundle twice.
    Bundle*& bundle = r.bundles[key];
    if (!bundle)
        bundle = new Bundle(key);
    return bundle;
}

Bundle& Bundle::main()
{
    // Chosen once, at the first call: later changes to the environment variable have no effect.
    static Bundle* bundle = [] {
        const QByteArray chosen = qgetenv("QUILLMARK_MAIN_BUNDLE");
        if (!chosen.isEmpty())
            return cached(QString::fromLocal8Bit(chosen));
        const QFileInfo executable(executablePath());
        return cached(resourceDirectory(executable.absolutePath(), executable.fileName()));
    }();
    return *bundle;
}

QStringList Bundle::candidateDirectories(const QString& name, const void* addressInLibrary)
{
    QStringList candidates;
    Dl_info info {};
    // dladdr() returns 0 when no loaded object contains the address; only the directory beside the
    // executable is then a candidate.
    if (addressInLibrary && dladdr(addressInLibrary, &info) != 0 && info.dli_fname && *info.dli_fname) {
        const QFileInfo library(QString::fromLocal8Bit(info.dli_fname));
        // dladdr reports the main program under the name it was started
        // with, which may be relative or bare.
        const QString libraryPath = library.isAbsolute() ? library.canonicalFilePath() : QString();
        // canonicalFilePath() is empty for a file that no longer exists, so such a library adds no
        // candidate.
        if (!libraryPath.isEmpty())
            candidates.append(resourceDirectory(QFileInfo(libraryPath).absolutePath(), name));
    }
    const QString beside = resourceDirectory(QFileInfo(executablePath()).absolutePath(), name);
    // With the usual layout "<prefix>/lib/.." and "<prefix>/bin/.." clean to the same directory,
    // which is then listed once.
    if (!candidates.contains(beside))
        candidates.append(beside);
    return candidates;
}

Bundle* Bundle::forName(const QString& name, const void* addressInLibrary)
{
    if (name.isEmpty())
        return nullptr;
    // Testing the directory before cached() keeps failed lookups out of the registry, so a
    // directory created later is found by a later call.
    for (const QString& directory : candidateDirectories(name, addressInLibrary))
        if (QFileInfo(directory).isDir())
            return cached(directory);
    return nullptr;
}

Bundle* Bundle::forName(const QString& name)
{
    // This function is exported, never inlined into its caller, so the
    // return address lies in the calling library.
    return forName(name, __builtin_extract_return_addr(__builtin_return_address(0)));
}

Bundle* Bundle::atPath(const QString& directory)
{
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        return nullptr;
    return cached(directory);
}

void Bundle::setPreferredLanguages(const QStringList& languages)
{
    BundleRegistry& r = bundleRegistry();
    std::lock_guard lock(r.mutex);
    // Bundles read this list at each lookup, so the change shows at once. Cached strings tables
    // stay valid because they are stored per localization.
    r.languagesOverride = languages;
}

QStringList Bundle::preferredLocalizationsFrom(
    const QStringList& available, const QStringList& languages, const QString& developmentLocalization)
{
    // Returns the spelling found in `available`, not the wanted one, because callers build the
    // "*.lproj" folder name from it.
    auto find = [&](const QString& wanted) -> QString {
        const QString normalized = normalizedLanguage(wanted);
        for (const QString& localization : available)
            if (normalizedLanguage(localization) == normalized)
                return localization;
        return {};
    };

    QStringList result;
    // With "de", "en" and "fr" available, languages "de-CH", "de", "fr" and development "en":
    // "de-CH" falls back to "de", the second "de" is a duplicate and skipped, "fr" follows, and
    // the result is "de", "fr", "en".
    for (const QString& language : languages) {
        QString match = find(language);
        if (match.isEmpty()) {
            const QString bare = normalizedLanguage(language).section(QLatin1Char('-'), 0, 0);
            match = find(bare);
        }
        if (!match.isEmpty() && !result.contains(match))
            result.append(match);
    }
    const QString development = find(developmentLocalization);
    if (!development.isEmpty()) {
        if (!result.contains(development))
            result.append(development);
    } else if (result.isEmpty()) {
        // This entry need not have a folder. With only "fr" available, language "de" and
        // development "en", the result is "en", and lookups there find nothing.
        result.append(developmentLocalization);
    }
    return result;
}

QString Bundle::bundleIdentifier() const
{
    return m_info.value(QStringLiteral("CFBundleIdentifier")).toString();
}

QString Bundle::developmentLocalization() const
{
    const QString region = m_info.value(QStringLiteral("CFBundleDevelopmentRegion")).toString();
    return region.isEmpty() ? kDefaultDevelopmentLocalization : region;
}

QStringList Bundle::preferredLocalizations() const
{
    QStringList languages;
    {
        // The list is copied so that the lock is released before the system's languages are
        // queried and matched.
        BundleRegistry& r = bundleRegistry();
        std::lock_guard lock(r.mutex);
        languages = r.languagesOverride;
    }
    if (languages.isEmpty())
        languages = QLocale::system().uiLanguages();
    return preferredLocalizationsFrom(m_localizations, languages, developmentLocalization());
}

QString Bundle::pathForResource(const QString& name, const QString& extension, const QString& subdirectory) const
{
    if (name.isEmpty())
        return {};
    QString ext = extension;
    // "png" and ".png" mean the same; only one leading dot is dropped.
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    const QString fileName = ext.isEmpty() ? name : name + QLatin1Char('.') + ext;
    const QString relative = subdirectory.isEmpty() ? fileName : subdirectory + QLatin1Char('/') + fileName;

    const QDir root(m_path);
    // The unlocalized file is tried first, so it hides localized files of the same relative name.
    const QString global = root.filePath(relative);
    if (QFileInfo::exists(global))
        return QDir::cleanPath(global);
    for (const QString& localization : preferredLocalizations()) {
        const QString localized = root.filePath(localization + kLprojSuffix + QLatin1Char('/') + relative);
        if (QFileInfo::exists(localized))
            return QDir::cleanPath(localized);
    }
    return {};
}

QUrl Bundle::urlForResource(const QString& name, const QString& extension, const QString& subdirectory) const
{
    const QString path = pathForResource(name, extension, subdirectory);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QVariantMap Bundle::stringsTable(const QString& localization, const QString& table) const
{
    const QString cacheKey = localization + QLatin1Char('/') + table;
    // The lock is held while the file is read, so threads asking for the same new table read it
    // once.
    std::lock_guard lock(m_tablesMutex);
    if (const auto it = m_tables.constFind(cacheKey); it != m_tables.cend())
        return it.value();
    QVariantMap strings;
    const QString file
        = QDir(m_path).filePath(localization + kLprojSuffix + QLatin1Char('/') + table + QStringLiteral(".plist"));
    if (QFileInfo::exists(file)) {
        QMResult<QVariantMap> read = PropertyList::readDictionaryFile(file);
        if (read)
            strings = *read;
        else
            qWarning(
                "Bundle: cannot read strings table %s: %s", qPrintable(file), qPrintable(read.error().description()));
    }
    // A missing or unreadable table is stored as an empty map too: the file is not tried again,
    // and its warning appears once per bundle.
    m_tables.insert(cacheKey, strings);
    return strings;
}

QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const
{
    const QString tableName = table.isEmpty() ? kDefaultTable : table;
    if (!key.isEmpty()) {
        for (const QString& localization : preferredLocalizations()) {
            const QVariant translation = stringsTable(localization, tableName).value(key);
            // A missing key yields an invalid variant and a non-string entry has another type;
            // both pass on to the next localization. An empty string counts as a translation and
            // is returned.
            if (translation.metaType() == QMetaType::fromType<QString>())
                return translation.toString();
        }
    }
    return value.isEmpty() ? key : value;
}

} // namespace platform
