// Recognising markdown with no marks at all, plain lines of words and punctuation that read as
// themselves.
#include "core/entities/Body/QMUnmarkedMarkdown.h"

std::optional<QString> QMPlainTextOfUnmarkedMarkdown(const QString& markdown)
{
    bool atLineStart = true;
    const qsizetype size = markdown.size();
    for (qsizetype index = 0; index < size; ++index) {
        const QChar character = markdown.at(index);
        if (atLineStart) {
            // Whatever opens a block (marks, digits of a list, indents)
            // is no letter.
            if (!character.isLetter())
                return std::nullopt;
            atLineStart = false;
            continue;
        }
        const QChar next = index + 1 < size ? markdown.at(index + 1) : QChar(u'\n');
        switch (character.unicode()) {
        case u'\n':
            // A space before a line break makes it a hard break.
            if (markdown.at(index - 1) == u' ')
                return std::nullopt;
            atLineStart = true;
            continue;
        case u' ':
            if (next == u' ' || next == u'\n')
                return std::nullopt;
            continue;
        case u'.':
        case u':':
            if (next != u' ' && next != u'\n')
                return std::nullopt;
            continue;
        case u',':
        case u';':
        case u'?':
        case u'!':
        case u'\'':
        case u'"':
        case u'(':
        case u')':
        case u'-':
            continue;
        default:
            if (!character.isLetterOrNumber())
                return std::nullopt;
        }
    }
    // Empty, or ending with a line break.
    if (atLineStart)
        return std::nullopt;
    return markdown;
}
