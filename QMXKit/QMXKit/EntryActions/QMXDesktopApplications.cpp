// The desktop's applications for a MIME type, read from freedesktop files, with the default and
// their commands.
#include "QMXKit/EntryActions/QMXDesktopApplications.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <optional>

namespace {

// Finds the installed applications that open a MIME type and builds the command that starts one
// with a file. The XDG folders are searched in order, the user's before the system's, and the
// first match wins. Each .desktop file is read through readGroup, filtered by readDesktopFile and
// sorted by name, with the default from the mimeapps.list files moved to the front. To open a
// file, the Exec line is split into arguments, its field codes are filled in or dropped, and the
// program is started detached. Nothing is cached, so each call reads the disk again.
QStringList envList(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // An empty variable counts as unset. Empty parts are skipped, so "/a::/b" gives "/a" and "/b".
    return (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString dataHome()
{
    const QString value = qEnvironmentVariable("XDG_DATA_HOME");
    return value.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : value;
}

QString configHome()
{
    const QString value = qEnvironmentVariable("XDG_CONFIG_HOME");
    return value.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : value;
}

// The lines of one group of a key file ("[Desktop Entry]").
QHash<QString, QString> readGroup(const QString& path, const QString& group)
{
    // A file that cannot be opened gives the same empty result as one without the group, so
    // callers need no separate error case.
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream stream(&file);
    bool inGroup = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header ends the group, so the Exec line of a "[Desktop Action …]" group
            // cannot stand in for the main one.
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#')))
            continue;
        // The split is at the first equals sign: "Exec=env A=1 foo" gives the key "Exec" and the
        // value "env A=1 foo". The first of duplicate keys is kept. A translated key such as
        // "Name[de]" is a key of its own and leaves "Name" alone.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && !values.contains(line.left(equals).trimmed()))
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

// Returns the path of the first match in folder order, or an empty string, which
// defaultApplicationID takes as "not installed".
QString findDesktopFile(const QString& desktopID)
{
    for (const QString& folder : QMXDesktopApplications::applicationFolders()) {
        const QString path = QDir(folder).filePath(desktopID);
        if (QFileInfo::exists(path))
            return path;
        // "org-foo-bar.desktop" may live as "org/foo/bar.desktop".
        const QString nested = QDir(folder).filePath(QString(desktopID).replace(QLatin1Char('-'), QLatin1Char('/')));
        if (QFileInfo::exists(nested))
            return nested;
    }
    return {};
}

} // namespace

QStringList QMXDesktopApplications::applicationFolders()
{
    QStringList folders { dataHome() + QStringLiteral("/applications") };
    for (const QString& dir : envList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

QStringList QMXDesktopApplications::mimeappsLists()
{
    // The order is the precedence, since defaultApplicationID stops at the first usable entry: the
    // configuration folders come before the data folders, and in each pair the user's file before
    // the system's.
    QStringList lists { configHome() + QStringLiteral("/mimeapps.list") };
    for (const QString& dir : envList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        lists.append(dir + QStringLiteral("/mimeapps.list"));
    lists.append(dataHome() + QStringLiteral("/applications/mimeapps.list"));
    for (const QString& dir : envList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        lists.append(dir + QStringLiteral("/applications/mimeapps.list"));
    return lists;
}

std::optional<QMXDesktopApplication> QMXDesktopApplications::readDesktopFile(
    const QString& path, const QString& desktopID)
{
    const QHash<QString, QString> values = readGroup(path, QStringLiteral("Desktop Entry"));
    // Links, directories and unreadable files fail here too, since readGroup then has no matching
    // Type or no Exec to give.
    if (values.value(QStringLiteral("Type")) != QStringLiteral("Application")
        || values.value(QStringLiteral("Exec")).isEmpty())
        return std::nullopt;
    if (values.value(QStringLiteral("Hidden")) == QStringLiteral("true")
        || values.value(QStringLiteral("NoDisplay")) == QStringLiteral("true"))
        return std::nullopt;
    // The desktop ID stands in for a missing Name, so the entry still has something to show and
    // sort by.
    return QMXDesktopApplication { desktopID, values.value(QStringLiteral("Name"), desktopID), path,
        values.value(QStringLiteral("Exec")), values.value(QStringLiteral("Icon")) };
}

QString QMXDesktopApplications::defaultApplicationID(const QString& mimeType)
{
    for (const QString& list : mimeappsLists()) {
        const QString value = readGroup(list, QStringLiteral("Default Applications")).value(mimeType);
        // A value may list several IDs in order of preference. With "a.desktop;b.desktop" and only
        // the second installed, the answer is "b.desktop"; if neither is, the search goes on to
        // the next list.
        for (const QString& id : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!findDesktopFile(id).isEmpty())
                return id;
        }
    }
    return {};
}

QList<QMXDesktopApplication> QMXDesktopApplications::applicationsForMimeType(const QString& mimeType)
{
    QSet<QString> seen;
    QList<QMXDesktopApplication> found;
    for (const QString& folder : applicationFolders()) {
        const QDir dir(folder);
        for (const QString& fileName : dir.entryList({ QStringLiteral("*.desktop") }, QDir::Files)) {
            if (seen.contains(fileName))
                continue;
            // Marked as seen before the type and visibility checks, so a user's copy that is
            // hidden, or no longer declares the type, also masks the system file of the same name.
            seen.insert(fileName);
            const QString path = dir.filePath(fileName);
            const QStringList types = readGroup(path, QStringLiteral("Desktop Entry"))
                                          .value(QStringLiteral("MimeType"))
                                          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // Whole list elements are compared, so neither a longer type name nor a wildcard
            // matches.
            if (!types.contains(mimeType))
                continue;
            if (std::optional<QMXDesktopApplication> application = readDesktopFile(path, fileName))
                found.append(*application);
        }
    }
    QCollator collator;
    std::sort(
        found.begin(), found.end(), [&](const auto& a, const auto& b) { return collator.compare(a.name, b.name) < 0; });
    const QString defaultID = defaultApplicationID(mimeType);
    // The default is moved, not inserted. If it is hidden or does not declare the type, it is not
    // among the found ones and the list stays in name order.
    for (qsizetype index = 0; index < found.size(); ++index) {
        if (found.at(index).desktopID == defaultID) {
            found.move(index, 0);
            break;
        }
    }
    return found;
}

QStringList QMXDesktopApplications::splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Records that the argument had quotes, so an empty one survives: foo "a b" "" gives three
    // arguments, the last of them empty. Without it, "" would vanish like plain space.
    bool any = false;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar c = exec.at(index);
        if (quoted) {
            // Inside quotes a backslash makes the next character literal, so \" does not end the
            // argument. Outside quotes it is kept as an ordinary character.
            if (c == QLatin1Char('\\') && index + 1 < exec.size()) {
                current += exec.at(++index);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c.isSpace()) {
            if (any || !current.isEmpty())
                arguments.append(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // An unclosed quote rejects the whole line. commandForOpening passes the empty list on, and
    // openFile then returns false.
    if (quoted)
        return {};
    if (any || !current.isEmpty())
        arguments.append(current);
    return arguments;
}

QStringList QMXDesktopApplications::commandForOpening(const QMXDesktopApplication& application, const QString& filePath)
{
    const QStringList parts = splitExec(application.exec);
    if (parts.isEmpty())
        return {};
    QStringList command;
    bool placed = false;
    for (const QString& part : parts) {
        if (part == QStringLiteral("%f") || part == QStringLiteral("%F")) {
            command.append(filePath);
            placed = true;
        } else if (part == QStringLiteral("%u") || part == QStringLiteral("%U")) {
            command.append(QUrl::fromLocalFile(filePath).toString());
            placed = true;
        } else if (part == QStringLiteral("%i") || part == QStringLiteral("%c") || part == QStringLiteral("%k")
            || part == QStringLiteral("%d") || part == QStringLiteral("%D") || part == QStringLiteral("%n")
            || part == QStringLiteral("%N") || part == QStringLiteral("%v") || part == QStringLiteral("%m")) {
            continue;
        } else {
            // Field codes inside an argument are dropped; "%%" is a percent.
            QString argument = part;
            // The doubled percent is parked as a control character while the codes are removed.
            // "50%%f" thus ends as "50%f"; removing codes first would match the "%f" in it and
            // lose the letter.
            argument.replace(QStringLiteral("%%"), QStringLiteral("\x01"));
            static const QRegularExpression fieldCode(QStringLiteral("%[a-zA-Z]"));
            argument.remove(fieldCode);
            argument.replace(QStringLiteral("\x01"), QStringLiteral("%"));
            command.append(argument);
        }
    }
    // An Exec line without a file argument of its own still gets the file, as the last argument:
    // "viewer" becomes "viewer /tmp/a.pdf".
    if (!placed)
        command.append(filePath);
    return command;
}

bool QMXDesktopApplications::openFile(const QMXDesktopApplication& application, const QString& filePath)
{
    QStringList command = commandForOpening(application, filePath);
    if (command.isEmpty())
        return false;
    const QString program = command.takeFirst();
    // The arguments go to the program as a list, so spaces in the path need no quoting. True says
    // that the process started, not that it could open the file.
    return QProcess::startDetached(program, command);
}
