#pragma once
// What the entry actions hand to the desktop: a file shown in the file
// manager (its folder opened), a file or a link opened with its default
// application (links through the application's platform support when one is
// installed). Tests put their own handlers; an empty one restores the
// desktop's.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QUrl>

#include <functional>

using QMXRevealFileHandler = std::function<void(const QUrl& file)>;
QMXKIT_EXPORT void QMXSetRevealFileHandler(QMXRevealFileHandler handler);
QMXKIT_EXPORT void QMXSetOpenFileHandler(QMXRevealFileHandler handler);
QMXKIT_EXPORT void QMXSetOpenURLHandler(QMXRevealFileHandler handler);
QMXKIT_EXPORT void QMXRevealFileInFileManager(const QUrl& file);
QMXKIT_EXPORT void QMXOpenFileWithDefaultApplication(const QUrl& file);
QMXKIT_EXPORT void QMXOpenURL(const QUrl& url);
