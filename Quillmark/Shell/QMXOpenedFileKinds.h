#pragma once
// Files of the system's own kinds opened with the application, each by its
// extension (compared exactly, case included):
// - "qmentry" (a legacy entry file named after its entry): opens that entry
//   through the URL scheme's edit action;
// - "quillmark" (a legacy journal package, a folder): the migration sheet;
// - "quillmarkkey" (a key pair in a PKCS#12 container): imported only after
//   the user confirms, and only when its public key is the signed-in
//   account's user key, as a key file from elsewhere could otherwise
//   replace the keys entries are encrypted with;
// - "txt", "text", "md", "markdown" and "rtf": a new entry whose text is the
//   file's name without extension, a line end and the file's text.
// Anything else is not of these kinds.
//
// What reaches outside (URLs, the migration sheet, alerts, the key store,
// the journal window) goes through the environment, so the rules can be
// checked without them.
//
// Main thread only.

#include "core/foundation/Types/QMURLScheme.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QMXManagedJournalWindow;
class QuillmarkAppDelegate;

namespace platform {
class Alert;
}

class QMXOpenedFileKinds {
public:
    enum class Kind { none, entryFile, journalPackage, keyFile, text, rtf };

    struct Environment {
        std::function<bool(const QString& urlText)> handleQuillmarkURL;
        // Shows the migration sheet for the package; false when it cannot.
        std::function<bool(const QString& packagePath)> presentMigrationSheet;
        // Runs an alert and answers the chosen button (1000, 1001, ...).
        std::function<int(platform::Alert&)> runAlert;
        std::function<QMXManagedJournalWindow*()> firstJournalWindow;
        // The lower-cased fingerprint of the key in a container file; none
        // when it does not open.
        std::function<std::optional<QString>(const QString& path)> keyFingerprintOfFile;
        // The signed-in account's user key fingerprint, lower-cased.
        std::function<std::optional<QString>()> accountKeyFingerprint;
        std::function<QMStatus(const QString& path)> importKeyFile;
    };

    // The running application's environment.
    static Environment applicationEnvironment();

    static Kind kindOfPath(const QString& path);

    // What the application is handed to open besides URLs of its scheme:
    // files of the kinds above (a package is a folder), each opened by its
    // kind, and the other readable files, which together become one new
    // entry with them as attachments. Paths or file URLs, in order.
    struct OpenedArguments {
        QStringList byKind;
        QList<QUrl> attachments;
        // Paths and file URLs that name nothing readable, as given.
        QStringList unreadable;
    };
    static OpenedArguments sortArguments(const QStringList& arguments);
    // Opens them once the application is ready; the files opened by kind
    // once its first journal window exists. Files that cannot be read are
    // named in an alert, and nothing is made for them.
    static void openFileArguments(QuillmarkAppDelegate& delegate, const QStringList& arguments);
    // quillmark://edit?entryId=<the file name without extension>, the name
    // percent-encoded whole so that no character of it changes the URL.
    static QUrl editURLForEntryFile(const QString& path);
    // The alert's texts for files that cannot be opened.
    static std::pair<QString, QString> unreadableFilesMessage(const QStringList& arguments);

    explicit QMXOpenedFileKinds(Environment environment);

    // Opens the file by its kind: none for a kind it does not know, else
    // whether it was handled (a key that is not imported answers false).
    std::optional<bool> tryToHandleOpenFileRequestForNonImageFilename(const QString& path);

private:
    bool openEntryFile(const QString& path);
    bool openJournalPackage(const QString& path);
    bool importKeyFile(const QString& path);
    bool createEntryFromTextFile(const QString& path, Kind kind);
    void showMessage(const QString& message, const QString& informative);

    Environment m_environment;
};
