// The next free name of a numbered sequence ("Name", "Name (1)"…) and whether one location contains
// another.
#include "core/foundation/Files/QMFileNaming.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

#include <algorithm>

// Lists a directory, reduces each entry that belongs to the sequence to its number, and picks the
// lowest free one. The containment check works separately, on paths alone, without touching the
// disk.
QString qm_nextFileNameWithPrefix(const QString& prefix, const QString& directory)
{
    if (prefix.isEmpty() || directory.isEmpty())
        qFatal("qm_nextFileNameWithPrefix requires a prefix and a directory");

    const QStringList names
        = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The prefix is escaped so that its dots or brackets match literally. For "Report", "Report
    // (2).pdf" matches with number 2, while "Report.tar.gz" does not match because just one
    // extension is allowed.
    const QRegularExpression pattern(
        QStringLiteral("^%1( \\(([0-9]+)\\))?(\\.[^\\.]*)?$").arg(QRegularExpression::escape(prefix)));

    QSet<qulonglong> used;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QString number = match.captured(2);
        bool ok = true;
        // The bare name has no number and takes place 0.
        const qulonglong value = number.isEmpty() ? 0 : number.toULongLong(&ok);
        if (ok) // digit runs too long for 64 bits occupy no number
            used.insert(value);
    }

    qulonglong chosen = 0;
    if (!used.isEmpty()) {
        const qulonglong count = *std::max_element(used.cbegin(), used.cend()) + 1;
        chosen = count;
        // With 0, 1 and 3 used, count is 4 and the search stops at 2; with 0, 1 and 2 used,
        // nothing is free below 3, so 3 stays chosen.
        for (qulonglong candidate = 0; candidate < count; ++candidate) {
            if (!used.contains(candidate)) {
                chosen = candidate;
                break;
            }
        }
    }
    return chosen == 0 ? prefix : QStringLiteral("%1 (%2)").arg(prefix).arg(chosen);
}

bool isSubpathOfURL(const QUrl& receiver, const QUrl& other)
{
    if (other.isEmpty())
        return false;
    const auto components = [](const QUrl& url) {
        const QString path = QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
        return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    };
    const QStringList mine = components(receiver);
    const QStringList theirs = components(other);
    if (mine.size() < theirs.size())
        return false;
    // Whole components are compared, so "/data/ab" does not lie below "/data/a", as a plain text
    // prefix would suggest.
    for (qsizetype i = 0; i < theirs.size(); ++i) {
        if (mine.at(i) != theirs.at(i))
            return false;
    }
    return true;
}
