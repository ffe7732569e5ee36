// Files of the system's own kinds opened with the application, told apart by exact extension and
// handled.
#include "Quillmark/Shell/QMXOpenedFileKinds.h"

#include "Quillmark/EntryDisplay/QMXOpenedFiles.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/Errors/QMMPresentError.h"
#include "Quillmark/Shell/QMXImportWiring.h"
#include "Quillmark/Shell/QuillmarkAppDelegate.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerObjC.h"
#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/text/RTFReader.h"
#include "platform/ui/Alert.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QFileInfo>

namespace {

QString alertText(const char* english, const char* comment)
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QString::fromUtf8(comment));
}

} // namespace

QMXOpenedFileKinds::QMXOpenedFileKinds(Environment environment)
    : m_environment(std::move(environment))
{
}

QMXOpenedFileKinds::Environment QMXOpenedFileKinds::applicationEnvironment()
{
    Environment environment;
    environment.handleQuillmarkURL = [](const QString& urlText) {
        QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance();
        return delegate && delegate->handleQuillmarkURL(urlText);
    };
    environment.runAlert = [](platform::Alert& alert) { return static_cast<int>(alert.runModal()); };
    environment.presentMigrationSheet = &QMXImportWiring::presentMigrationSheetForPackage;
    environment.firstJournalWindow
        = []() -> QMXManagedJournalWindow* { return QMXWindowManager::shared().journalWindowControllers().value(0); };
    environment.keyFingerprintOfFile = [](const QString& path) -> std::optional<QString> {
        const std::optional<QMPKCS12Contents> contents = P12Handler::parsePKCS12File(path);
        if (!contents || !contents->key)
            return std::nullopt;
        const std::optional<QString> fingerprint = P12Handler::keyFingerprintForKey(contents->key.get());
        return fingerprint ? std::optional<QString>(fingerprint->toLower()) : std::nullopt;
    };
    environment.accountKeyFingerprint = []() -> std::optional<QString> {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        if (!model)
            return std::nullopt;
        QMUser* user = QMUser::currentUserInContext(model->mainContext());
        if (!user || user->userKeyFingerprint().isEmpty())
            return std::nullopt;
        return user->userKeyFingerprint().toLower();
    };
    environment.importKeyFile = [](const QString& path) { return CryptoKeyManagerObjC::importPKCS12File(path); };
    return environment;
}

QMXOpenedFileKinds::Kind QMXOpenedFileKinds::kindOfPath(const QString& path)
{
    const QString extension = QFileInfo(path).suffix();
    if (extension == QStringLiteral("qmentry"))
        return Kind::entryFile;
    if (extension == QStringLiteral("quillmark"))
        return Kind::journalPackage;
    if (extension == QStringLiteral("quillmarkkey"))
        return Kind::keyFile;
    if (extension == QStringLiteral("txt") || extension == QStringLiteral("text") || extension == QStringLiteral("md")
        || extension == QStringLiteral("markdown"))
        return Kind::text;
    if (extension == QStringLiteral("rtf"))
        return Kind::rtf;
    return Kind::none;
}

QMXOpenedFileKinds::OpenedArguments QMXOpenedFileKinds::sortArguments(const QStringList& arguments)
{
    OpenedArguments sorted;
    QStringList others;
    for (const QString& argument : arguments) {
        const QUrl asURL(argument);
        const QString path = asURL.isLocalFile() ? asURL.toLocalFile() : argument;
        const QFileInfo info(path);
        if (kindOfPath(path) != Kind::none && info.exists() && !argument.startsWith(QLatin1Char('-')))
            sorted.byKind.append(info.absoluteFilePath());
        else
            others.append(argument);
    }
    sorted.attachments = QMXOpenedFiles::fileURLs(others);
    sorted.unreadable = QMXOpenedFiles::unreadableFileArguments(others);
    return sorted;
}

std::pair<QString, QString> QMXOpenedFileKinds::unreadableFilesMessage(const QStringList& arguments)
{
    QStringList names;
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        const QString name = QFileInfo(path).fileName();
        names.append(QStringLiteral("\u201c") + (name.isEmpty() ? argument : name) + QStringLiteral("\u201d"));
    }
    const QString message = names.size() == 1
        ? QMXKitLocalizedString(QStringLiteral("The file %1 can\u2019t be opened."),
            QStringLiteral("Alert of a file handed to the application"))
              .arg(names.first())
        : QMXKitLocalizedString(QStringLiteral("These files can\u2019t be opened: %1."),
            QStringLiteral("Alert of files handed to the application"))
              .arg(names.join(QStringLiteral(", ")));
    return { message,
        QMXKitLocalizedString(QStringLiteral("It does not exist or cannot be read. Nothing was added to your journal."),
            QStringLiteral("Alert of a file handed to the application")) };
}

void QMXOpenedFileKinds::openFileArguments(QuillmarkAppDelegate& delegate, const QStringList& arguments)
{
    const OpenedArguments sorted = sortArguments(arguments);
    if (!sorted.unreadable.isEmpty()) {
        QMXLogError("Cannot open %d handed-over files: %@", int(sorted.unreadable.size()),
            sorted.unreadable.join(QStringLiteral(", ")));
        const auto [message, information] = unreadableFilesMessage(sorted.unreadable);
        QMMShowAlertWithoutWaiting(message, information);
    }
    if (!sorted.attachments.isEmpty()) {
        QMXWindowManager* manager = &delegate.windowManager();
        delegate.executeBlockWhenReady([manager, files = sorted.attachments] {
            if (const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel())
                QMXOpenedFiles::openFilesInNewEntry(*manager, model->mainContext(), files);
        });
    }
    if (sorted.byKind.isEmpty())
        return;
    QPointer<QuillmarkAppDelegate> self = &delegate;
    delegate.executeBlockWhenReady([self, paths = sorted.byKind] {
        // Ready blocks run just before the first journal window is made.
        QTimer::singleShot(0, self.data(), [self, paths] {
            if (!self)
                return;
            QMXOpenedFileKinds opener(applicationEnvironment());
            for (const QString& path : paths)
                opener.tryToHandleOpenFileRequestForNonImageFilename(path);
        });
    });
}

QUrl QMXOpenedFileKinds::editURLForEntryFile(const QString& path)
{
    QUrl url;
    url.setScheme(quillmarkURLScheme);
    url.setHost(QStringLiteral("edit"));
    // Every character that could end the value or start another item is
    // encoded, so the name stays one identifier.
    QMSetQueryItems(url, { { QStringLiteral("entryId"), QFileInfo(path).completeBaseName() } });
    return url;
}

std::optional<bool> QMXOpenedFileKinds::tryToHandleOpenFileRequestForNonImageFilename(const QString& path)
{
    const Kind kind = kindOfPath(path);
    switch (kind) {
    case Kind::none:
        return std::nullopt;
    case Kind::entryFile:
        return openEntryFile(path);
    case Kind::journalPackage:
        return openJournalPackage(path);
    case Kind::keyFile:
        return importKeyFile(path);
    case Kind::text:
    case Kind::rtf:
        return createEntryFromTextFile(path, kind);
    }
    return std::nullopt;
}

bool QMXOpenedFileKinds::openEntryFile(const QString& path)
{
    const QUrl url = editURLForEntryFile(path);
    if (m_environment.handleQuillmarkURL)
        m_environment.handleQuillmarkURL(url.toString(QUrl::FullyEncoded));
    return true;
}

bool QMXOpenedFileKinds::openJournalPackage(const QString& path)
{
    if (!m_environment.presentMigrationSheet || !m_environment.presentMigrationSheet(path)) {
        QMXLogWarn("The journal package at %@ cannot be migrated here.", path);
        return false;
    }
    return true;
}

void QMXOpenedFileKinds::showMessage(const QString& message, const QString& informative)
{
    platform::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    if (m_environment.runAlert)
        m_environment.runAlert(alert);
}

bool QMXOpenedFileKinds::importKeyFile(const QString& path)
{
    platform::Alert confirmation;
    confirmation.setMessageText(
        alertText("Import the encryption key in “%1”?", "Alert title before a key file is imported")
            .arg(QFileInfo(path).fileName()));
    confirmation.setInformativeText(alertText("Quillmark imports a key only when it belongs to your Quillmark account.",
        "Alert message before a key file is imported"));
    confirmation.addButton(alertText("Import", "Alert button"));
    confirmation.addButton(platform::Alert::cancelButtonTitle());
    if (!m_environment.runAlert || m_environment.runAlert(confirmation) != 1000)
        return false;

    const std::optional<QString> account
        = m_environment.accountKeyFingerprint ? m_environment.accountKeyFingerprint() : std::nullopt;
    const std::optional<QString> key
        = m_environment.keyFingerprintOfFile ? m_environment.keyFingerprintOfFile(path) : std::nullopt;
    if (!key) {
        QMXLogWarn("There was a problem importing the key: %@.", QStringLiteral("the file holds no readable key"));
        showMessage(alertText("The key could not be read.", "Alert title"),
            alertText("The file is not a Quillmark key file, or it is damaged.", "Alert message"));
        return false;
    }
    if (!account || *account != *key) {
        QMXLogWarn("There was a problem importing the key: %@.", QStringLiteral("it is not the account's user key"));
        showMessage(alertText("This key does not belong to your account.", "Alert title"),
            account
                ? alertText("Only the encryption key of the Quillmark account you are signed in to can be imported.",
                    "Alert message")
                : alertText("Sign in to the Quillmark account the key belongs to, then open the key file again.",
                    "Alert message"));
        return false;
    }
    const QMStatus imported = m_environment.importKeyFile ? m_environment.importKeyFile(path) : QMStatus();
    if (!imported) {
        QMXLogWarn("There was a problem importing the key: %@.", imported.error().description());
        showMessage(imported.error().localizedDescription(), QString());
        return false;
    }
    QMXLogInfo("Imported key");
    return true;
}

bool QMXOpenedFileKinds::createEntryFromTextFile(const QString& path, Kind kind)
{
    QMXManagedJournalWindow* window = m_environment.firstJournalWindow ? m_environment.firstJournalWindow() : nullptr;
    if (!window)
        return true;
    QMXLogInfo("Creating entry from importing a file");
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QString body;
    if (kind == Kind::rtf)
        body = platform::RTFReader::plainText(data).value_or(QString());
    else
        body = QString::fromUtf8(data);
    platform::ManagedObjectContext& context = window->context();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setMarkdownText(QFileInfo(path).completeBaseName() + QLatin1Char('\n') + body);
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    if (const QMStatus saved = context.save(); !saved)
        QMXLogError("There was an error saving the entry. Error: %@", saved.error().description());
    QMXTrackNewEntry(entry, QMEntryInitialContent::importedText, true);
    window->handleEditForEntry(entry);
    return true;
}
