#pragma once
// Where an attachment came from: the labels attachment creators write into
// an attachment's in-memory mediaSource. Each label can be replaced for the
// rest of the process (setters); reads and writes are thread-safe.

#include "qmcorefoundation_export.h"
#include <QString>

class QMCOREFOUNDATION_EXPORT QMLoggedMediaSource {
public:
    QMLoggedMediaSource() = delete;
    // "camera"
    static QString camera();
    static void setCamera(const QString& label);
    // "document-scanner"
    static QString documentScanner();
    static void setDocumentScanner(const QString& label);
    // "photo-library"
    static QString photoLibrary();
    static void setPhotoLibrary(const QString& label);
    // "drag-and-drop"
    static QString dragAndDrop();
    static void setDragAndDrop(const QString& label);
    // "file-picker"
    static QString filePicker();
    static void setFilePicker(const QString& label);
    // "pasteboard"
    static QString pasteboard();
    static void setPasteboard(const QString& label);
    // "rotation"
    static QString rotation();
    static void setRotation(const QString& label);
    // "sketch"
    static QString sketch();
    static void setSketch(const QString& label);
    // "apple-share-extension"
    static QString appleShareExtension();
    static void setAppleShareExtension(const QString& label);
    // "apple-shortcuts"
    static QString appleShortcuts();
    static void setAppleShortcuts(const QString& label);
    // "duplicated-entry"
    static QString duplicatedEntry();
    static void setDuplicatedEntry(const QString& label);
    // "moved-entry"
    static QString movedEntry();
    static void setMovedEntry(const QString& label);
    // "json-import"
    static QString jsonImport();
    static void setJsonImport(const QString& label);
    // "csv-import"
    static QString csvImport();
    static void setCsvImport(const QString& label);
    // "apple-watch-audio"
    static QString appleWatchAudio();
    static void setAppleWatchAudio(const QString& label);
    // "audio-recorder"
    static QString audioRecorder();
    static void setAudioRecorder(const QString& label);
    // "video-recorder"
    static QString videoRecorder();
    static void setVideoRecorder(const QString& label);
    // "mac-menu-bar"
    static QString macMenuBar();
    static void setMacMenuBar(const QString& label);
    // "command-line"
    static QString commandLine();
    static void setCommandLine(const QString& label);
    // "instagram"
    static QString instagram();
    static void setInstagram(const QString& label);
    // "ifttt"
    static QString ifttt();
    static void setIfttt(const QString& label);
    // "email"
    static QString email();
    static void setEmail(const QString& label);
    // "today-view"
    static QString todayView();
    static void setTodayView(const QString& label);
};
