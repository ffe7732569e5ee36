// Picks the wrap mode of a text box from the longest run of its text without a line break opportunity.
#include "platform/ui/text/LongLineWrapping.h"

#include <QPlainTextEdit>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace platform {

namespace {

// Laid out at word boundaries, such a run costs a few milliseconds at most.
constexpr qsizetype longestWordWrappedRun = 2000;

} // namespace

qsizetype longestUnbreakableRun(const QString& text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        longest = std::max(longest, at - last);
        last = at;
    }
    return std::max(longest, text.size() - last);
}

QTextOption::WrapMode quickWrapModeFor(const QString& text)
{
    return longestUnbreakableRun(text) > longestWordWrappedRun ? QTextOption::WrapAnywhere
                                                               : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

void setPlainTextWrappedQuickly(QPlainTextEdit& edit, const QString& text)
{
    // The mode first: the text is laid out as it is set.
    edit.setWordWrapMode(quickWrapModeFor(text));
    edit.setPlainText(text);
}

} // namespace platform
