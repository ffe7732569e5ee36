// Where every process finds its files: the selected application group, its defaults suite and
// folders.
#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefsAbstract.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Process/PrivateFolders.h"
#include "platform/foundation/Files/FolderMove.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

// Holds one selected group identifier for the whole process and turns it, or a kind of process
// folder, into folder URLs. The first use through initializeClass() selects the version 2 group;
// selectGroup() stores a choice and then points the core preferences at it. Group folders are
// worked out from the current selection on each call, so a URL obtained before a switch keeps
// naming the earlier group. Failed lookups become empty strings and then empty URLs. The mutex
// covers the identifier alone, not the property list cached in the shared instance.
std::mutex g_groupInUseMutex;
QString g_groupIdentifierInUse;
std::once_flag g_configClassInitialized;

// Drops the error and leaves an empty string as the one sign of failure that callers test.
QString configFolderPath(const QMResult<QString>& path)
{
    return path ? *path : QString();
}

// The per-process folders belong to the running program, named by its
// bundle identifier (the executable's name when it has no bundle).
QString configProcessIdentifier()
{
    QString identifier = platform::Bundle::main().bundleIdentifier();
    if (identifier.isEmpty())
        identifier = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Last resort, so the container lookup is not handed an empty name when neither the bundle nor
    // the executable path yields one.
    if (identifier.isEmpty())
        identifier = QStringLiteral("com.fernwright.quillmark");
    return identifier;
}

// The path of one of the running program's folders (not created); empty
// when the container cannot be determined.
QString processFolderPath(platform::ProcessDirectory kind)
{
    return configFolderPath(platform::Container::processDirectory(configProcessIdentifier(), kind, false));
}

} // namespace

// Does not run the class initialisation; groupIdentifier() is the variant that does so before
// reading.
QString QMXGroupIdentifierInUse()
{
    std::lock_guard lock(g_groupInUseMutex);
    return g_groupIdentifierInUse;
}

void QuillmarkConfig::initializeClass()
{
    std::call_once(g_configClassInitialized, [] { selectGroup(QMXGroupIdentifierQuillmarkV2); });
}

void QuillmarkConfig::selectGroup(const QString& identifier)
{
    {
        // The lock must end with this block: configCoreWithGroup() reads the identifier through
        // QMXGroupIdentifierInUse(), which takes the same non-recursive mutex and would deadlock.
        std::lock_guard lock(g_groupInUseMutex);
        g_groupIdentifierInUse = identifier;
    }
    configCoreWithGroup();
}

void QuillmarkConfig::useGroupForQuillmark()
{
    initializeClass();
    selectGroup(QMXGroupIdentifierQuillmarkV2);
}

void QuillmarkConfig::useGroupForNotes()
{
    // Uses up the one-time default first. Without this, the next groupIdentifier() or
    // sharedConfig() could run the initialisation and put the version 2 group back over the notes
    // group.
    initializeClass();
    selectGroup(QMXGroupIdentifierNotes);
}

// Also reached from inside the call_once of initializeClass(), by way of selectGroup(), so it must
// not call initializeClass() itself: entering the same once_flag again would deadlock.
void QuillmarkConfig::configCoreWithGroup()
{
    QMPrefsAbstract::setDefaultSuiteName(QMXGroupIdentifierInUse());
}

QString QuillmarkConfig::groupIdentifier()
{
    initializeClass();
    return QMXGroupIdentifierInUse();
}

QuillmarkConfig& QuillmarkConfig::sharedConfig()
{
    initializeClass();
    // Held by pointer and not deleted, so the reference stays valid while other static objects are
    // destroyed at exit.
    static QuillmarkConfig* const shared = new QuillmarkConfig();
    return *shared;
}

QuillmarkConfig::QuillmarkConfig()
{
    applyWebInspectorSwitch();
}

void QuillmarkConfig::applyWebInspectorSwitch()
{
    // The web inspector follows the environment of each launch.
    platform::UserDefaults& standard = platform::UserDefaults::standard();
    // The key is removed, not just left alone, when the switch is off; a "1" set earlier would
    // otherwise stay in force.
    if (shouldAllowWebInspector())
        standard.setObjectForKey(QStringLiteral("1"), QMXWebKitDeveloperExtrasKey);
    else
        standard.removeObjectForKey(QMXWebKitDeveloperExtrasKey);
}

bool QuillmarkConfig::shouldAllowWebInspector()
{
    const QByteArray value = qgetenv(QMXAllowWebInspectorVariable.toLatin1().constData());
    // Blanks are skipped and the first other character decides alone: "  Y" passes two spaces and
    // answers true, while "01" stops at the 0 and answers false. An empty or absent value has no
    // characters and falls through to false.
    for (const char c : value) {
        if (c == ' ' || c == '\t')
            continue;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

bool QuillmarkConfig::ensureDirectoryAtPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // An existing folder succeeds without an attempt to make it. A plain file at the path is not a
    // folder, so it goes on to makePrivateFolder().
    if (QFileInfo(path).isDir() || platform::makePrivateFolder(path).ok())
        return true;
    QMLogWarn("Failed to create directory at %@ - could not create the folder", path);
    return false;
}

QUrl QuillmarkConfig::groupFolder(const QString& groupIdentifier, const QString& relativePath)
{
    const QString container = configFolderPath(platform::Container::groupContainerPath(groupIdentifier, false));
    if (container.isEmpty())
        return {};
    // The second part must be relative, because QDir::filePath() answers an absolute path
    // unchanged and would leave the container. With container "/c", "Data/Backup" gives
    // "/c/Data/Backup".
    const QString path = relativePath.isEmpty() ? container : QDir(container).filePath(relativePath);
    // The result is not used: a folder that cannot be made is logged, and its URL is still
    // answered.
    ensureDirectoryAtPath(path);
    return QUrl::fromLocalFile(path);
}

QUrl QuillmarkConfig::groupContainerURL()
{
    return groupFolder(groupIdentifier(), {});
}

QUrl QuillmarkConfig::groupDataDirectoryURL()
{
    return groupFolder(groupIdentifier(), QStringLiteral("Data/Documents"));
}

QUrl QuillmarkConfig::groupLogsDirectoryURL()
{
    // Logs live under the state root, one folder per group; the group
    // container's "Data/Logs" of earlier versions moves there once.
    const QString group = groupIdentifier();
    const QString state = configFolderPath(platform::Container::stateRoot(false));
    const QString container = configFolderPath(platform::Container::groupContainerPath(group, false));
    // The group becomes a folder name below the state root, so a slash or ".." in it could lead
    // the path elsewhere.
    if (state.isEmpty() || group.isEmpty() || group.contains(QLatin1Char('/')) || group.contains(QStringLiteral("..")))
        return {};
    const QString path = QDir(state).filePath(group + QStringLiteral("/Logs"));
    if (!container.isEmpty()) {
        const QString earlier = QDir(container).filePath(QStringLiteral("Data/Logs"));
        // If the move fails, the earlier folder remains the log folder for this call. The outcome
        // is not remembered, so the next call tries the move again.
        if (QMStatus moved = platform::moveFolderContents(earlier, path); !moved)
            return ensureDirectoryAtPath(earlier) ? QUrl::fromLocalFile(earlier) : QUrl();
    }
    ensureDirectoryAtPath(path);
    return QUrl::fromLocalFile(path);
}

QUrl QuillmarkConfig::groupPrefsDirectoryURL()
{
    return groupFolder(groupIdentifier(), QStringLiteral("Data/Preferences"));
}

QUrl QuillmarkConfig::backupRootURL()
{
    return groupFolder(groupIdentifier(), QStringLiteral("Data/Backup"));
}

QUrl QuillmarkConfig::groupJournalAutoImportDefaultDirectoryURL()
{
    return groupFolder(groupIdentifier(), QStringLiteral("Data/Auto Import/Default Journal.quillmark"));
}

QUrl QuillmarkConfig::groupJournalAutoImportProcessingDirectoryURL()
{
    return groupFolder(groupIdentifier(), QStringLiteral("Data/Auto Import/.processing.quillmark"));
}

QUrl QuillmarkConfig::v1GroupContainerURL()
{
    return groupFolder(QMXGroupIdentifierQuillmarkClassic, {});
}

QUrl QuillmarkConfig::v1GroupPrefsDirectoryURL()
{
    return groupFolder(QMXGroupIdentifierQuillmarkClassic, QStringLiteral("Data/Preferences"));
}

// One of the running program's folders, created when missing; empty when
// the container cannot be determined.
static QUrl ensuredProcessFolderURL(QuillmarkConfig& config, platform::ProcessDirectory kind)
{
    const QString path = processFolderPath(kind);
    if (path.isEmpty())
        return {};
    config.ensureDirectoryAtPath(path);
    return QUrl::fromLocalFile(path);
}

QUrl QuillmarkConfig::supportDirectoryURL()
{
    return ensuredProcessFolderURL(*this, platform::ProcessDirectory::ApplicationSupport);
}

QUrl QuillmarkConfig::syncWorkingDirectoryURL()
{
    const QUrl support = supportDirectoryURL();
    if (support.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(support.toLocalFile()).filePath(QStringLiteral("Sync")));
}

QUrl QuillmarkConfig::dataDirectoryURL()
{
    return ensuredProcessFolderURL(*this, platform::ProcessDirectory::Documents);
}

QUrl QuillmarkConfig::imageCacheDirectoryURL()
{
    const QString caches = processFolderPath(platform::ProcessDirectory::Caches);
    if (caches.isEmpty())
        return {};
    // Made without ensureDirectoryAtPath(), which would log a warning on failure.
    const QString path = QDir(caches).filePath(QStringLiteral("Images"));
    (void)platform::makePrivateFolder(path); // a cache folder that cannot be made is noticed by its user
    return QUrl::fromLocalFile(path);
}

QUrl QuillmarkConfig::appContainerURL()
{
    const QString path = processFolderPath(platform::ProcessDirectory::Home);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

PersistentPropertyList* QuillmarkConfig::v1GroupProperties()
{
    // Only a successful open is cached, and the caller gets a borrowed pointer that this instance
    // owns.
    if (m_groupPropertyList)
        return m_groupPropertyList.get();
    const QUrl folder = v1GroupPrefsDirectoryURL();
    if (folder.isEmpty())
        return nullptr;
    const QString path = QDir(folder.toLocalFile()).filePath(QStringLiteral("quillmark.plist"));
    if (!QFileInfo::exists(path)) {
        // The file object ends with this block, which flushes and closes it before the list is
        // read below. An existing file is not rewritten.
        QFile file(path);
        const QMResult<QByteArray> empty
            = platform::PropertyList::write(QVariantMap(), platform::PropertyListFormat::XML);
        if (empty && file.open(QIODevice::WriteOnly))
            file.write(*empty);
    }
    QMResult<std::unique_ptr<PersistentPropertyList>> list
        = PersistentPropertyList::createWithPropertyListURL(QUrl::fromLocalFile(path));
    if (!list)
        return nullptr;
    m_groupPropertyList = std::move(*list);
    return m_groupPropertyList.get();
}

bool QuillmarkConfig::v1SyncMethodWasNativeQuillmark()
{
    PersistentPropertyList* properties = v1GroupProperties();
    if (!properties)
        return false;
    const QVariant value = properties->valueForKey(QMXV1NativeSyncJournalIDKey);
    // The exact type is checked first because toString() also converts other values: a stored
    // number 42 would become "42" and pass as a journal identifier.
    return value.metaType() == QMetaType::fromType<QString>() && !value.toString().isEmpty();
}
