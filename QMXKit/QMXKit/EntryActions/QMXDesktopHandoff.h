#pragma once
// What the entry actions hand to the desktop: a file shown in the file
// manager (its folder opened), a file or a link opened with its default
// application (links through the application's platform support when one is
// installed). Tests put their own handlers; an empty one restores the
// desktop's.
//
// Main thread only.

#include <QUrl>

#include <functional>

using QMXRevealFileHandler = std::function<void(const QUrl& file)>;
void QMXSetRevealFileHandler(QMXRevealFileHandler handler);
void QMXSetOpenFileHandler(QMXRevealFileHandler handler);
void QMXSetOpenURLHandler(QMXRevealFileHandler handler);
void QMXRevealFileInFileManager(const QUrl& file);
void QMXOpenFileWithDefaultApplication(const QUrl& file);
void QMXOpenURL(const QUrl& url);
