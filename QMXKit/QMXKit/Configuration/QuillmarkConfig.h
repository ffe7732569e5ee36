#pragma once
// Where every process of the system finds its files.
//
// The first use of the class selects the application group of the current
// system and points the core preferences at that group's defaults suite, so
// every preferences object made later in the process shares the group's
// settings. The shared instance hands out the group's folders (created when
// asked for), a few per-process folders, and the legacy version-1 group's
// property list.
//
// Group containers come from platform::Container (below $QUILLMARK_HOME in
// tests); the per-process folders are those of the main bundle's identifier
// there. When no container can be determined (an invalid group identifier or
// an unknown home), folder operations answer an empty URL.
//
// Not thread-safe beyond the class initialisation: the shared instance is
// made and used during start-up on the main thread.

#include "qmxkitbase_export.h"
#include "QMXKit/Configuration/PersistentPropertyList.h"

#include <QString>
#include <QUrl>

#include <memory>

// The developer team identifier that prefixes the group identifiers; a build
// setting (QM_DEVELOPER_TEAM_ID).
inline const QString QMXDeveloperTeamIdentifier = QStringLiteral(QM_DEVELOPER_TEAM_ID);
inline const QString QMXGroupIdentifierQuillmarkV2 = QMXDeveloperTeamIdentifier + QStringLiteral(".quillmarkapp2");
inline const QString QMXGroupIdentifierQuillmarkClassic = QMXDeveloperTeamIdentifier + QStringLiteral(".quillmarkapp");
inline const QString QMXGroupIdentifierNotes = QMXDeveloperTeamIdentifier + QStringLiteral(".notes");

// The legacy key telling that version 1 synchronised with the native service.
inline const QString QMXV1NativeSyncJournalIDKey = QStringLiteral("QMNativeSyncJournalID");
// The environment switch of the web inspector and the defaults key it sets.
inline const QString QMXAllowWebInspectorVariable = QStringLiteral("QMAllowWebInspector");
inline const QString QMXWebKitDeveloperExtrasKey = QStringLiteral("WebKitDeveloperExtras");

// The group currently selected; empty until the class was first used.
QMXKITBASE_EXPORT QString QMXGroupIdentifierInUse();

class QMXKITBASE_EXPORT QuillmarkConfig {
public:
    // ---- Class side (each runs the class initialisation first) ----
    static void useGroupForQuillmark();
    static void useGroupForNotes();
    // Makes the group in use the default suite of the core preferences.
    static void configCoreWithGroup();
    static QString groupIdentifier();
    // Made on first request, never released.
    static QuillmarkConfig& sharedConfig();

    // True for Y, y, T, t or 1-9 as the first non-blank character of the
    // environment variable; false when it is absent.
    static bool shouldAllowWebInspector();
    // Sets "WebKitDeveloperExtras" = "1" in the process's standard defaults
    // when the switch is on, else removes it; the shared instance does this
    // once when it is made.
    static void applyWebInspectorSwitch();

    // ---- Group folders, created when asked for ----
    QUrl groupContainerURL();
    QUrl groupDataDirectoryURL(); // "Data/Documents": the store and the data-build-number file
    QUrl groupLogsDirectoryURL(); // "<state root>/<group>/Logs"
    QUrl groupPrefsDirectoryURL(); // "Data/Preferences"
    QUrl backupRootURL(); // "Data/Backup"
    QUrl groupJournalAutoImportDefaultDirectoryURL(); // "Data/Auto Import/Default Journal.quillmark"
    QUrl groupJournalAutoImportProcessingDirectoryURL(); // "Data/Auto Import/.processing.quillmark"
    QUrl v1GroupContainerURL();
    QUrl v1GroupPrefsDirectoryURL(); // classic group + "Data/Preferences"

    // ---- Folders of this process ----
    QUrl supportDirectoryURL(); // created
    QUrl syncWorkingDirectoryURL(); // support + "Sync"; only the support folder is created
    QUrl dataDirectoryURL(); // documents, created
    QUrl imageCacheDirectoryURL(); // caches + "Images", created, failures ignored
    QUrl appContainerURL(); // the process's home, not created

    // mkdir -p; an existing folder is success. A failure is logged to the
    // system log and answered false.
    bool ensureDirectoryAtPath(const QString& path);

    // The legacy group's "quillmark.plist" (written empty first when
    // missing); null when it cannot be opened, and the next call tries again.
    PersistentPropertyList* v1GroupProperties();
    // A non-empty string under QMXV1NativeSyncJournalIDKey.
    bool v1SyncMethodWasNativeQuillmark();

private:
    QuillmarkConfig();
    static void initializeClass();
    static void selectGroup(const QString& identifier);
    QUrl groupFolder(const QString& groupIdentifier, const QString& relativePath);

    std::unique_ptr<PersistentPropertyList> m_groupPropertyList;
};
