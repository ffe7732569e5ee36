// Whether the desktop has a web browser: $BROWSER, a registered https handler, or a usual browser
// command.
#include "Quillmark/Shell/QMXWebBrowserCheck.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace {

QString registeredHttpsHandler()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        return {};
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/https") });
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

} // namespace

bool QMXWebBrowserAvailable(const std::function<QString()>& askHandler)
{
    // $BROWSER is a colon-separated list of commands, each maybe with "%s".
    const QString browsers = QProcessEnvironment::systemEnvironment().value(QStringLiteral("BROWSER"));
    for (const QString& entry : browsers.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString command = entry.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!command.isEmpty() && !QStandardPaths::findExecutable(command).isEmpty())
            return true;
    }
    if (!(askHandler ? askHandler() : registeredHttpsHandler()).isEmpty())
        return true;
    // xdg-open tries the usual commands only when $BROWSER names none.
    if (!browsers.trimmed().isEmpty())
        return false;
    static const char* const usual[] = { "x-www-browser", "sensible-browser", "firefox", "firefox-esr", "chromium",
        "google-chrome", "epiphany", "konqueror", "falkon" };
    for (const char* command : usual) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(command)).isEmpty())
            return true;
    }
    return false;
}
