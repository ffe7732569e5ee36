// An entry window's title: up to five words of the title's first line, else its date and time.
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowTitle.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QTextBoundaryFinder>

namespace QMXSingleEntryWindowTitle {

namespace {

// A word segment holds a letter or a digit; spaces and punctuation between
// words are segments of their own.
bool isWordSegment(QStringView segment)
{
    for (const QChar character : segment) {
        if (character.isLetterOrNumber())
            return true;
    }
    return false;
}

} // namespace

QString firstWordsOfFirstLine(const QString& title, int maximumWords)
{
    if (title.isEmpty() || maximumWords <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, title);
    qsizetype start = 0;
    qsizetype lastEnd = 0;
    int counted = 0;
    const qsizetype firstLineFeed = title.indexOf(QLatin1Char('\n'));
    while (counted < maximumWords) {
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            break;
        const QStringView segment = QStringView(title).mid(start, end - start);
        if (isWordSegment(segment)) {
            if (firstLineFeed >= 0 && firstLineFeed < start)
                break;
            ++counted;
            lastEnd = end;
        }
        start = end;
    }
    return title.left(lastEnd);
}

QString titleFor(const QString& entryTitle, const QDateTime& creationDate)
{
    if (!entryTitle.isEmpty())
        return firstWordsOfFirstLine(entryTitle);
    if (creationDate.isValid()) {
        QMLocalizedDateFormatter formatter;
        formatter.setDateStyle(QMLocalizedDateFormatter::Style::shortStyle);
        formatter.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
        return formatter.stringFromDate(creationDate);
    }
    return QMMainLocalizedString(QStringLiteral("Untitled Window"));
}

QString titleForEntry(QMEntry* entry)
{
    if (!entry)
        return titleFor(QString(), QDateTime());
    return titleFor(entry->title(), entry->creationDate());
}

} // namespace QMXSingleEntryWindowTitle
