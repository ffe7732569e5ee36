// The search excerpts stripped of markdown marks line by line, their matched runs moved with the
// text left.
#include "Quillmark/Toolbar/QMXSearchExcerpt.h"

#include "core/entities/Body/QMMarkdownPlainText.h"

#include <QStringList>

#include <algorithm>

namespace {

// Control characters never typed in an entry carry the runs through the
// markdown reading.
constexpr QChar kRunStart(0x0001);
constexpr QChar kRunEnd(0x0002);

} // namespace

QString QMXSearchExcerptPlainText(const QString& snippet, QList<std::pair<int, int>>* highlights)
{
    QString marked = snippet;
    QList<std::pair<int, int>> runs = highlights ? *highlights : QList<std::pair<int, int>>();
    std::sort(runs.begin(), runs.end());
    // From the end, so earlier positions stay valid.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        const int start = std::clamp(run->first, 0, int(marked.size()));
        const int end = std::clamp(run->first + run->second, start, int(marked.size()));
        marked.insert(end, kRunEnd);
        marked.insert(start, kRunStart);
    }
    QStringList lines = marked.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = QMPlainTextOfMarkdownLine(line);
    const QString read = lines.join(QLatin1Char('\n'));

    QString plain;
    plain.reserve(read.size());
    QList<std::pair<int, int>> moved;
    int runStart = -1;
    for (const QChar character : read) {
        if (character == kRunStart) {
            runStart = int(plain.size());
        } else if (character == kRunEnd) {
            if (runStart >= 0 && plain.size() > runStart)
                moved.append({ runStart, int(plain.size()) - runStart });
            runStart = -1;
        } else {
            plain.append(character);
        }
    }
    if (highlights)
        *highlights = moved;
    return plain;
}
