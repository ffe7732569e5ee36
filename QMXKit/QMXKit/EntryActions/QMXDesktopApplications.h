#pragma once
// The desktop's applications for a kind of file, read from the freedesktop
// files every desktop keeps: the applications that declare the file's MIME
// type (mimeinfo.cache and the .desktop files' MimeType lines under each
// XDG data folder's "applications"), the default one from mimeapps.list,
// and how to start one with a file (its Exec line, with the file put in as
// one argument — never through a shell, so no character of a file name
// can change the command).
//
// Any thread.

#include "qmxkit_export.h"
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct QMXDesktopApplication {
    QString desktopID; // "org.gnome.Evince.desktop"
    QString name; // "Document Viewer"
    QString filePath; // the .desktop file
    QString exec; // its Exec line
    QString iconName;
    bool operator==(const QMXDesktopApplication& other) const { return desktopID == other.desktopID; }
};

class QMXKIT_TESTING_EXPORT QMXDesktopApplications {
public:
    // The applications for `mimeType`, the default one first, then the
    // others by name; hidden and NoDisplay ones left out.
    static QList<QMXDesktopApplication> applicationsForMimeType(const QString& mimeType);
    // The default application's desktop ID for the type; empty when none.
    static QString defaultApplicationID(const QString& mimeType);
    // The program and arguments that open `filePath` in the application;
    // empty when its Exec line cannot be read.
    static QStringList commandForOpening(const QMXDesktopApplication& application, const QString& filePath);
    // Splits an Exec line into arguments by the desktop entry rules
    // (double quotes, backslash escapes inside them).
    static QStringList splitExec(const QString& exec);
    // Starts the application with the file, detached; false when it could
    // not be started.
    static bool openFile(const QMXDesktopApplication& application, const QString& filePath);
    // The folders searched for applications: $XDG_DATA_HOME then
    // $XDG_DATA_DIRS, each with "applications".
    static QStringList applicationFolders();
    // The mimeapps.list files in the order they count.
    static QStringList mimeappsLists();
    static std::optional<QMXDesktopApplication> readDesktopFile(const QString& path, const QString& desktopID);
};
