#pragma once
// Words the store refused when the application ends. Quit asks first while
// the store refuses them: keep the window (its editor tries again every 10
// seconds) or quit and lose them. An end that cannot ask (a termination
// signal, the end of the desktop session) writes them to a recovery file
// beside the store instead, owner-only, and the next start names that file
// once. Room for that file is kept from the start, so that a disk that
// filled meanwhile still takes the words.
//
// Main thread.

#include "QMXKit/EditController/QMXEntryEditViewController.h"

#include "platform/ui/Alert.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace QMXUnsavedWords {

using UnsavedText = QMXEntryEditViewController::UnsavedText;

// Whether Quit may go on: the pending work is saved first; when the store
// refuses it, the question is run through `runAlert` (which answers the
// chosen button: 1000, 1001…). True once saved, or when the person chose to
// quit and lose the words; false to keep the window.
bool mayQuit(const std::function<int(platform::Alert&)>& runAlert);
// The question itself: Keep Window Open (first, Return) or Quit Without Saving.
void fillQuitQuestion(platform::Alert& alert);
inline constexpr int keepWindowResponse = 1000;
inline constexpr int quitWithoutSavingResponse = 1001;
// Whether the person chose to quit and lose the words; the end then keeps
// no recovery file of them.
bool lossAccepted();

// Writes the editors' unsaved texts (unsavedTextsOfAllEditors) to this
// process's recovery file, rewritten at each call: beside the store, else in
// the application's own documents folder. Its path; empty when there was
// nothing to keep or no file could be written (logged).
QString keepInRecoveryFile();
// The same for `texts` ended at `ended`, into the first of `folders` that
// takes a new file, else into the room kept since the start
// (QMXRecoveryRoom), which a full disk still lets write.
QString keepTextsInRecoveryFile(const QList<UnsavedText>& texts, const QDateTime& ended, const QStringList& folders);
// The recovery file this process wrote, or empty.
QString keptRecoveryFile();
// How a new recovery file is written: platform::AtomicFile::write until
// set (a test makes the disk full here).
using FileWriter = std::function<QMStatus(const QString& path, const QByteArray& bytes)>;
void setFileWriterForTesting(FileWriter writer);

// The file's text: what it is, then each entry's identifier, date and text.
QString recoveryText(const QList<UnsavedText>& texts, const QDateTime& ended);
// "Quillmark unsaved words 2025-05-01 10-15-30.txt" for that moment.
QString recoveryFileName(const QDateTime& ended);

// The recovery files in the folders (beside the store, the application's
// documents) that `announced` does not list, oldest first.
QStringList recoveryFiles(const QStringList& folders);
QStringList recoveryFilesToAnnounce(const QStringList& folders, const QStringList& announced);
// The folders recovery files are written to, in order: the open store's,
// then the application's own documents (made when `makeOwnFolder`, for a
// store whose folder has gone).
QStringList recoveryFolders(bool makeOwnFolder);

// At a start: names the files not named before in one alert run through
// `runAlert`, then remembers them as named (in the application's
// preferences). Nothing without such a file.
void announceRecoveryFiles(const std::function<int(platform::Alert&)>& runAlert);
void fillRecoveryNotice(platform::Alert& alert, const QStringList& files);

} // namespace QMXUnsavedWords
