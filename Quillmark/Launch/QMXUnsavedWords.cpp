// Words the store refused at the end: the question at Quit, the recovery file of an end that
// cannot ask, and its naming at the next start.
#include "Quillmark/Launch/QMXUnsavedWords.h"

#include "Quillmark/Launch/QMXPendingSaves.h"
#include "Quillmark/Launch/QMXRecoveryRoom.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Process/Container.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace QMXUnsavedWords {

namespace {

const QString kFilePrefix = QStringLiteral("Quillmark unsaved words ");
const QString kFileSuffix = QStringLiteral(".txt");
// The recovery files already named at a start, by path.
const QString kAnnouncedKey = QStringLiteral("QMXAnnouncedUnsavedWordsFiles");

bool g_lossAccepted = false;
// This process's recovery file, once written.
QString g_recoveryFile;
FileWriter g_fileWriter;

QString text(const char* key, const char* comment)
{
    return QMMainLocalizedString(QString::fromUtf8(key), QString::fromUtf8(comment));
}

} // namespace

void fillQuitQuestion(platform::Alert& alert)
{
    alert.setObjectName(QStringLiteral("quitWithUnsavedWordsAlert"));
    alert.setAlertStyle(platform::Alert::Style::Warning);
    alert.setMessageText(text("Quit without saving what you wrote?", "Title of the question at Quit"));
    alert.setInformativeText(text("Quillmark still can\u2019t save to its store. What you wrote since the last "
                                  "save is only in its window: quitting now loses it.\n\nIf you keep the window "
                                  "open, Quillmark tries again every 10 seconds and saves it as soon as the store "
                                  "takes it.",
        "Text of the question at Quit"));
    alert.addButton(text("Keep Window Open", "Button of the question at Quit"));
    alert.addButton(text("Quit Without Saving", "Button of the question at Quit"));
}

bool mayQuit(const std::function<int(platform::Alert&)>& runAlert)
{
    if (QMXSavePendingWork())
        return true;
    QMXLogError("Quit asked while the store refuses what was written; asking first");
    platform::Alert alert;
    fillQuitQuestion(alert);
    const int answer = runAlert ? runAlert(alert) : keepWindowResponse;
    if (answer != quitWithoutSavingResponse)
        return false;
    QMXLogError("Quitting without what the store refused, as chosen");
    g_lossAccepted = true;
    // A save on the way out would wait for the store once more.
    QMXEntryEditViewController::dropPendingSavesOfAllEditors();
    return true;
}

bool lossAccepted()
{
    return g_lossAccepted;
}

QString recoveryFileName(const QDateTime& ended)
{
    return kFilePrefix + ended.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + kFileSuffix;
}

QString recoveryText(const QList<UnsavedText>& texts, const QDateTime& ended)
{
    QString written = text("Quillmark ended on %1 before it could save these words to its store. Copy them into their "
                           "entries; this file can then be deleted.",
        "First line of the file of words that could not be saved")
                          .arg(QLocale().toString(ended.toLocalTime(), QLocale::LongFormat));
    written += QStringLiteral("\n");
    for (const UnsavedText& unsaved : texts) {
        written += QStringLiteral("\n")
            + text("Entry %1 of %2", "Heading of one entry in the file of words that could not be saved")
                  .arg(unsaved.entryID, QLocale().toString(unsaved.entryDate.toLocalTime(), QLocale::LongFormat))
            + QStringLiteral("\n\n") + unsaved.text;
        if (!unsaved.text.endsWith(QLatin1Char('\n')))
            written += QLatin1Char('\n');
    }
    return written;
}

QStringList recoveryFolders(bool makeOwnFolder)
{
    QStringList folders;
    // The open store's own place: asking the configuration would make its
    // folder again when it was moved away.
    const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
    const QUrl store = model ? model->storeURL() : QUrl();
    if (store.isLocalFile())
        folders.append(QFileInfo(store.toLocalFile()).absolutePath());
    const QString identifier = platform::Bundle::main().bundleIdentifier();
    if (!identifier.isEmpty()) {
        if (const QMResult<QString> own
            = platform::Container::processDirectory(identifier, platform::ProcessDirectory::Documents, makeOwnFolder))
            folders.append(*own);
    }
    return folders;
}

QString keepInRecoveryFile()
{
    const QList<UnsavedText> texts = QMXEntryEditViewController::unsavedTextsOfAllEditors();
    if (texts.isEmpty())
        return {};
    return keepTextsInRecoveryFile(texts, QMClock::currentDateUtc(), recoveryFolders(true));
}

QString keepTextsInRecoveryFile(const QList<UnsavedText>& texts, const QDateTime& ended, const QStringList& folders)
{
    const QByteArray bytes = recoveryText(texts, ended).toUtf8();
    QStringList candidates;
    if (!g_recoveryFile.isEmpty())
        candidates.append(g_recoveryFile);
    for (const QString& folder : folders)
        candidates.append(QDir(folder).filePath(recoveryFileName(ended)));
    for (const QString& path : std::as_const(candidates)) {
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            continue;
        const QMStatus written
            = g_fileWriter ? g_fileWriter(path, bytes) : platform::AtomicFile::write(path, bytes, 0600);
        if (!written) {
            QMXLogError("Could not keep the unsaved words in %@: %@", path, written.error().description());
            continue;
        }
        g_recoveryFile = path;
        QMXLogError("The words the store refused are kept in %@", path);
        return path;
    }
    // A full disk takes no new file: the room kept since the start takes them.
    bool cut = false;
    if (const QMResult<QString> kept = QMXRecoveryRoom::use(bytes, recoveryFileName(ended), &cut)) {
        g_recoveryFile = *kept;
        if (cut)
            QMXLogError("The words the store refused are kept in %@, their first %@ bytes only", *kept,
                QMXRecoveryRoom::reservedBytes);
        else
            QMXLogError("The words the store refused are kept in %@", *kept);
        return *kept;
    } else if (!QMXRecoveryRoom::path().isEmpty()) {
        QMXLogError("Could not keep the unsaved words in %@: %@", QMXRecoveryRoom::path(), kept.error().description());
    }
    QMXLogError("The words the store refused could be kept in no file; they are lost");
    return {};
}

QString keptRecoveryFile()
{
    return g_recoveryFile;
}

void setFileWriterForTesting(FileWriter writer)
{
    g_fileWriter = std::move(writer);
}

QStringList recoveryFiles(const QStringList& folders)
{
    QFileInfoList found;
    for (const QString& folder : folders) {
        found += QDir(folder).entryInfoList(
            { kFilePrefix + QStringLiteral("*") + kFileSuffix }, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        // A room that took words but not its name.
        for (const QFileInfo& room : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (QMXRecoveryRoom::isRoomName(room.fileName()) && room.size() > 0
                && room.fileName() != QFileInfo(QMXRecoveryRoom::path()).fileName())
                found.append(room);
        }
    }
    // The name carries the moment, so the name orders them.
    std::stable_sort(
        found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    QStringList paths;
    // An empty file holds no words (a room left unused).
    for (const QFileInfo& file : std::as_const(found)) {
        if (file.size() > 0)
            paths.append(file.absoluteFilePath());
    }
    return paths;
}

QStringList recoveryFilesToAnnounce(const QStringList& folders, const QStringList& announced)
{
    QStringList files;
    for (const QString& path : recoveryFiles(folders)) {
        if (!announced.contains(path))
            files.append(path);
    }
    return files;
}

void fillRecoveryNotice(platform::Alert& alert, const QStringList& files)
{
    alert.setObjectName(QStringLiteral("unsavedWordsFileNotice"));
    alert.setMessageText(files.size() == 1
            ? text("Words Quillmark could not save were kept in a file", "Title of the notice at a start")
            : text("Words Quillmark could not save were kept in files", "Title of the notice at a start"));
    QStringList quoted;
    for (const QString& file : files)
        quoted.append(QStringLiteral("\u201C%1\u201D").arg(QDir::toNativeSeparators(file)));
    alert.setInformativeText(
        (files.size() == 1 ? text("Quillmark ended while its store refused what you had written, so it kept the "
                                  "words in %1. Copy them into their entry; then the file can be deleted.",
             "Text of the notice at a start")
                           : text("Quillmark ended while its store refused what you had written, so it kept the "
                                  "words in %1. Copy them into their entries; then the files can be deleted.",
                               "Text of the notice at a start"))
            .arg(quoted.join(QStringLiteral("\n"))));
    alert.addButton(text("OK", "Button of the notice at a start"));
}

void announceRecoveryFiles(const std::function<int(platform::Alert&)>& runAlert)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    QStringList announced;
    for (const QVariant& path : defaults.arrayForKey(kAnnouncedKey))
        announced.append(path.toString());
    const QStringList files = recoveryFilesToAnnounce(recoveryFolders(false), announced);
    if (files.isEmpty() || !runAlert)
        return;
    // Named once: the files stay for the person to use and delete.
    QVariantList remembered;
    for (const QString& path : recoveryFiles(recoveryFolders(false)))
        remembered.append(path);
    defaults.setObjectForKey(remembered, kAnnouncedKey);
    platform::Alert alert;
    fillRecoveryNotice(alert, files);
    runAlert(alert);
}

} // namespace QMXUnsavedWords
