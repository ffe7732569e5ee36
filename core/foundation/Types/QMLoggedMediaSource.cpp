// The media source labels attachment creators write, each readable and replaceable thread-safely.
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include <mutex>

namespace {

// Keeps one replaceable text label per media source in a single table shared by the whole process.
// The public getters and setters each name a slot and pass it to two helpers, which lock the
// table's mutex, then read or write that entry. The slot's number is the index into the table, so
// the enum and the list of default labels must stay in the same order. The table is built with its
// defaults on first use, so no setup call is needed.
enum class LoggedMediaSourceSlot {
    camera,
    documentScanner,
    photoLibrary,
    dragAndDrop,
    filePicker,
    pasteboard,
    rotation,
    sketch,
    appleShareExtension,
    appleShortcuts,
    duplicatedEntry,
    movedEntry,
    jsonImport,
    csvImport,
    appleWatchAudio,
    audioRecorder,
    videoRecorder,
    macMenuBar,
    commandLine,
    instagram,
    ifttt,
    email,
    todayView,
    // Not a source: it stands last so that its value, 23, is the number of slots and sizes the
    // label array.
    count
};

// The labels and the mutex that guards them live together, so whoever reaches the array has the
// lock at hand.
struct LoggedMediaSourceLabels {
    // One mutex serves all slots. It is held just for a single string copy or assignment.
    std::mutex mutex;
    // Position decides which slot a default belongs to: rotation is 6 and takes the seventh
    // string. A slot added in the middle needs its string at the same place, or the later sources
    // get their neighbour's label. A string forgotten at the end still compiles and leaves a null
    // QString.
    QString labels[int(LoggedMediaSourceSlot::count)] = {
        QStringLiteral("camera"),
        QStringLiteral("document-scanner"),
        QStringLiteral("photo-library"),
        QStringLiteral("drag-and-drop"),
        QStringLiteral("file-picker"),
        QStringLiteral("pasteboard"),
        QStringLiteral("rotation"),
        QStringLiteral("sketch"),
        QStringLiteral("apple-share-extension"),
        QStringLiteral("apple-shortcuts"),
        QStringLiteral("duplicated-entry"),
        QStringLiteral("moved-entry"),
        QStringLiteral("json-import"),
        QStringLiteral("csv-import"),
        QStringLiteral("apple-watch-audio"),
        QStringLiteral("audio-recorder"),
        QStringLiteral("video-recorder"),
        QStringLiteral("mac-menu-bar"),
        QStringLiteral("command-line"),
        QStringLiteral("instagram"),
        QStringLiteral("ifttt"),
        QStringLiteral("email"),
        QStringLiteral("today-view"),
    };
};

LoggedMediaSourceLabels& loggedMediaSourceLabels()
{
    // A local static is built once, on the first call, even when several threads arrive together.
    // It also makes the labels usable from the initialisers of other static objects.
    static LoggedMediaSourceLabels labels;
    return labels;
}

// Returns a copy, made while the lock is still held. A reference would let the caller read the
// string while another thread assigns to it.
QString loggedMediaSourceLabel(LoggedMediaSourceSlot slot)
{
    LoggedMediaSourceLabels& labels = loggedMediaSourceLabels();
    std::lock_guard lock(labels.mutex);
    return labels.labels[int(slot)];
}

// Replaces the label for later reads in the whole process; strings handed out before keep their
// old text. The label is stored as given, so an empty one is accepted and does not bring the
// default back.
void setLoggedMediaSourceLabel(LoggedMediaSourceSlot slot, const QString& label)
{
    LoggedMediaSourceLabels& labels = loggedMediaSourceLabels();
    std::lock_guard lock(labels.mutex);
    labels.labels[int(slot)] = label;
}

} // namespace

QString QMLoggedMediaSource::camera()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::camera);
}

// Locking covers one call at a time. Code that reads a label, changes it and sets it again can
// lose a change made by another thread in between.
void QMLoggedMediaSource::setCamera(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::camera, label);
}

QString QMLoggedMediaSource::documentScanner()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::documentScanner);
}

void QMLoggedMediaSource::setDocumentScanner(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::documentScanner, label);
}

QString QMLoggedMediaSource::photoLibrary()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::photoLibrary);
}

void QMLoggedMediaSource::setPhotoLibrary(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::photoLibrary, label);
}

QString QMLoggedMediaSource::dragAndDrop()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::dragAndDrop);
}

void QMLoggedMediaSource::setDragAndDrop(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::dragAndDrop, label);
}

QString QMLoggedMediaSource::filePicker()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::filePicker);
}

void QMLoggedMediaSource::setFilePicker(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::filePicker, label);
}

QString QMLoggedMediaSource::pasteboard()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::pasteboard);
}

void QMLoggedMediaSource::setPasteboard(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::pasteboard, label);
}

QString QMLoggedMediaSource::rotation()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::rotation);
}

// A label has no link to its slot's name once replaced: setting this one to "sketch" would leave
// two sources with the same label, and nothing here prevents it.
void QMLoggedMediaSource::setRotation(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::rotation, label);
}

QString QMLoggedMediaSource::sketch()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::sketch);
}

void QMLoggedMediaSource::setSketch(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::sketch, label);
}

QString QMLoggedMediaSource::appleShareExtension()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::appleShareExtension);
}

void QMLoggedMediaSource::setAppleShareExtension(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::appleShareExtension, label);
}

QString QMLoggedMediaSource::appleShortcuts()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::appleShortcuts);
}

void QMLoggedMediaSource::setAppleShortcuts(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::appleShortcuts, label);
}

// A new source needs four things that agree: a slot before count, a default string at the same
// position, and a getter and setter that both name that slot.
QString QMLoggedMediaSource::duplicatedEntry()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::duplicatedEntry);
}

void QMLoggedMediaSource::setDuplicatedEntry(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::duplicatedEntry, label);
}

QString QMLoggedMediaSource::movedEntry()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::movedEntry);
}

void QMLoggedMediaSource::setMovedEntry(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::movedEntry, label);
}

QString QMLoggedMediaSource::jsonImport()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::jsonImport);
}

void QMLoggedMediaSource::setJsonImport(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::jsonImport, label);
}

QString QMLoggedMediaSource::csvImport()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::csvImport);
}

void QMLoggedMediaSource::setCsvImport(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::csvImport, label);
}

// Has its own slot, apart from audioRecorder, so replacing one label leaves the other as it was.
QString QMLoggedMediaSource::appleWatchAudio()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::appleWatchAudio);
}

void QMLoggedMediaSource::setAppleWatchAudio(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::appleWatchAudio, label);
}

QString QMLoggedMediaSource::audioRecorder()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::audioRecorder);
}

void QMLoggedMediaSource::setAudioRecorder(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::audioRecorder, label);
}

QString QMLoggedMediaSource::videoRecorder()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::videoRecorder);
}

void QMLoggedMediaSource::setVideoRecorder(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::videoRecorder, label);
}

QString QMLoggedMediaSource::macMenuBar()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::macMenuBar);
}

void QMLoggedMediaSource::setMacMenuBar(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::macMenuBar, label);
}

QString QMLoggedMediaSource::commandLine()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::commandLine);
}

void QMLoggedMediaSource::setCommandLine(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::commandLine, label);
}

QString QMLoggedMediaSource::instagram()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::instagram);
}

void QMLoggedMediaSource::setInstagram(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::instagram, label);
}

QString QMLoggedMediaSource::ifttt()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::ifttt);
}

void QMLoggedMediaSource::setIfttt(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::ifttt, label);
}

QString QMLoggedMediaSource::email()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::email);
}

void QMLoggedMediaSource::setEmail(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::email, label);
}

QString QMLoggedMediaSource::todayView()
{
    return loggedMediaSourceLabel(LoggedMediaSourceSlot::todayView);
}

// Nothing is written to disk here, so a replaced label lasts until the process ends and the
// defaults return at the next start.
void QMLoggedMediaSource::setTodayView(const QString& label)
{
    setLoggedMediaSourceLabel(LoggedMediaSourceSlot::todayView, label);
}
