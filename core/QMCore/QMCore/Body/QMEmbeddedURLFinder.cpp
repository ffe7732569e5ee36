#include "QMCore/Body/QMEmbeddedURLFinder.h"

#include "QMCore/Body/QMMomentURL.h"

#include <QRegularExpression>

namespace {

// Group 1: the image link; group 2: its moment URL. A URL stops at white
// space or a parenthesis, so two links on one line stay apart.
const QRegularExpression& momentLinkExpression()
{
    static const QRegularExpression expression(
        QStringLiteral(R"((?:^|\s)(!\[[^\n\]]*\]\((quillmark-moment:/[^\s()]*/[^\s()]*)\))(?=\s|$))"),
        QRegularExpression::CaseInsensitiveOption);
    return expression;
}

} // namespace

QMEmbeddedURLFinder QMEmbeddedURLFinder::finderForQuillmarkMomentTypes()
{
    QMEmbeddedURLFinder finder;
    finder.addFindTypes(momentTypes());
    return finder;
}

const QStringList& QMEmbeddedURLFinder::momentTypes()
{
    static const QStringList types{ QStringLiteral("moment"), QStringLiteral("image"), QStringLiteral("audio"),
                                    QStringLiteral("video"), QStringLiteral("pdfAttachment") };
    return types;
}

void QMEmbeddedURLFinder::addFindTypes(const QStringList& types)
{
    for (const QString& type : types)
        m_findTypes.insert(type);
}

QList<QMEmbeddedURLFinderResult> QMEmbeddedURLFinder::findEmbeddedURLs(const QString& text) const
{
    QList<QMEmbeddedURLFinderResult> results;
    auto matches = momentLinkExpression().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QUrl url(match.captured(2), QUrl::StrictMode);
        if (!url.isValid())
            continue;
        const QString type = momentType(url);
        if (!m_findTypes.contains(type))
            continue;
        results.append({ match.capturedStart(1), match.capturedLength(1), QMEmbeddedURL(url, type) });
    }
    return results;
}

void QMEmbeddedURLFinder::enumerateEmbeddedURLsInString(
    const QString& text, const std::function<void(const QMEmbeddedURL&, qsizetype, qsizetype)>& block) const
{
    for (const QMEmbeddedURLFinderResult& result : findEmbeddedURLs(text))
        block(result.embeddedURL, result.location, result.length);
}

QString QMEmbeddedURLFinder::removeEmbeddedURLsInString(const QString& text) const
{
    QString result = text;
    // From the end, so earlier ranges stay valid; each removal takes the
    // white space character before the link with it.
    const QList<QMEmbeddedURLFinderResult> found = findEmbeddedURLs(text);
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        qsizetype start = it->location;
        if (start > 0 && result.at(start - 1).isSpace())
            --start;
        result.remove(start, it->location + it->length - start);
    }
    return result;
}
