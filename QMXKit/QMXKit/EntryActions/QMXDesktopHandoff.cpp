// Handing files and links to the desktop: showing in the file manager or opening with the default
// application.
#include "QMXKit/EntryActions/QMXDesktopHandoff.h"

#include "core/model/Model/QMAppPlatform.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

// Passes files and links on to the desktop unless a handler has been installed for that kind of
// request. Each of the three handlers lives in a function-local static, created at first use, and
// the setters and openers share it by reference.
QMXRevealFileHandler& revealHandler()
{
    static QMXRevealFileHandler handler;
    return handler;
}

QMXRevealFileHandler& openHandler()
{
    static QMXRevealFileHandler handler;
    return handler;
}

QMXRevealFileHandler& urlHandler()
{
    static QMXRevealFileHandler handler;
    return handler;
}

} // namespace

void QMXSetRevealFileHandler(QMXRevealFileHandler handler)
{
    revealHandler() = std::move(handler);
}

void QMXSetOpenFileHandler(QMXRevealFileHandler handler)
{
    openHandler() = std::move(handler);
}

void QMXRevealFileInFileManager(const QUrl& file)
{
    if (revealHandler()) {
        revealHandler()(file);
        return;
    }
    // Opens the containing folder: for /home/me/a.pdf that is /home/me. The file itself is not
    // selected.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
}

void QMXOpenFileWithDefaultApplication(const QUrl& file)
{
    if (openHandler()) {
        openHandler()(file);
        return;
    }
    QDesktopServices::openUrl(file);
}

void QMXSetOpenURLHandler(QMXRevealFileHandler handler)
{
    urlHandler() = std::move(handler);
}

void QMXOpenURL(const QUrl& url)
{
    if (urlHandler()) {
        urlHandler()(url);
        return;
    }
    // Platform support comes before Qt's own service, which serves only when none is installed.
    if (const auto platformSupport = QMAppPlatform::shared())
        platformSupport->openURL(url);
    else
        QDesktopServices::openUrl(url);
}
