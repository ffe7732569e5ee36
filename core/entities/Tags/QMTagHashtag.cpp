// Whether a tag name is a valid hashtag, by the editor's hashtag matcher.

#include "core/entities/Tags/QMTag.h"

#include "core/entities/Editor/QMHashtagMatch.h"

bool QMTag::isValidHashtag()
{
    const QString tagName = name();
    if (tagName.isNull())
        return false;
    const QList<QMHashtagMatch> matches = hashtagMatches(QLatin1Char('#') + tagName);
    return matches.size() == 1 && matches.first().textLength == tagName.size();
}
