/*
 * Finds embeds by running a table of regular expressions over the text, one definition at a time,
 * limited to the types in m_findTypes. The first definition to match at a start position claims
 * it, so the table order decides between competing definitions. Matches become typed embeds with
 * their ranges and are finally sorted into text order. The factory methods differ only in the type
 * set they prepare, and enumeration and the existence test both run the full search.
 */
#include "QMCore/Body/QMEmbeddedURLFinder.h"

#include "QMCore/Body/QMMomentURL.h"

#include <unicode/regex.h>

#include <algorithm>

namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    // Both string classes hold UTF-16, so ICU match positions serve directly as QString positions.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString toQString(const icu::UnicodeString& text)
{
    // The length is passed because the ICU buffer need not end in a null character.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString groupText(icu::RegexMatcher& matcher, int group)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = matcher.group(group, status);
    return U_SUCCESS(status) ? toQString(text) : QString();
}

// Expands "$n" group references ("\" escapes the next character). Digits
// after the first are taken while they still name an existing group.
QString expandTemplate(const QString& templ, icu::RegexMatcher& matcher)
{
    const int groupCount = matcher.groupCount();
    QString result;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        if (c == QLatin1Char('\\') && i + 1 < templ.size()) {
            result.append(templ.at(++i));
        } else if (c == QLatin1Char('$') && i + 1 < templ.size() && templ.at(i + 1).isDigit()) {
            int group = templ.at(++i).digitValue();
            // With 3 groups, "$12" reads as group 1 followed by a literal "2", since 1 * 10 + 2
            // exceeds 3; with 12 groups it reads as group 12.
            while (i + 1 < templ.size() && templ.at(i + 1).isDigit()
                   && group * 10 + templ.at(i + 1).digitValue() <= groupCount)
                group = group * 10 + templ.at(++i).digitValue();
            // A reference to a group that does not exist expands to nothing: "$9" vanishes when
            // there are 3 groups.
            if (group <= groupCount)
                result.append(groupText(matcher, group));
        } else {
            result.append(c);
        }
    }
    return result;
}

std::optional<QUrl> parseURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

QMEmbeddedURLFinder::QMEmbeddedURLFinder(const QStringList& findTypes)
{
    setFindTypes(findTypes);
}

QMEmbeddedURLFinder QMEmbeddedURLFinder::finderWithAllTypes()
{
    // External video and audio are not in this set; the finders that want them add them.
    QMEmbeddedURLFinder finder(momentTypes());
    finder.addFindTypes({QMEmbeddedURLTypeQuillmarkEntry, QMEmbeddedURLTypePreview});
    return finder;
}

QMEmbeddedURLFinder QMEmbeddedURLFinder::finderForMarkdownText()
{
    QMEmbeddedURLFinder finder = finderWithAllTypes();
    // Leaves the moment types plus external video and audio.
    finder.removeFindTypes({QMEmbeddedURLTypePreview, QMEmbeddedURLTypeQuillmarkEntry});
    finder.addFindTypes({QMEmbeddedURLTypeExternalVideo, QMEmbeddedURLTypeExternalAudio});
    return finder;
}

QMEmbeddedURLFinder QMEmbeddedURLFinder::finderForExportToHTML()
{
    QMEmbeddedURLFinder finder = finderWithAllTypes();
    // Leaves entry links and external video; moments and previews are not searched for.
    finder.removeFindTypes(momentTypes());
    finder.removeFindTypes({QMEmbeddedURLTypePreview});
    finder.addFindTypes({QMEmbeddedURLTypeExternalVideo});
    return finder;
}

QMEmbeddedURLFinder QMEmbeddedURLFinder::finderForQuillmarkMomentTypes()
{
    return QMEmbeddedURLFinder(momentTypes());
}

const QStringList& QMEmbeddedURLFinder::momentTypes()
{
    static const QStringList types{QMEmbeddedURLTypeMoment, QMEmbeddedURLTypeImage, QMEmbeddedURLTypeAudio,
                                   QMEmbeddedURLTypeVideo, QMEmbeddedURLTypePDFAttachment};
    return types;
}

void QMEmbeddedURLFinder::setFindTypes(const QStringList& types)
{
    m_findTypes = QSet<QString>(types.cbegin(), types.cend());
}

void QMEmbeddedURLFinder::addFindTypes(const QStringList& types)
{
    for (const QString& type : types)
        m_findTypes.insert(type);
}

void QMEmbeddedURLFinder::removeFindTypes(const QStringList& types)
{
    for (const QString& type : types)
        m_findTypes.remove(type);
}

QList<QMEmbeddedURLFinderResult> QMEmbeddedURLFinder::findEmbeddedURLs(const QString& text,
                                                                        const std::optional<QVariantMap>& attributes)
{
    // Moments of every kind are found through the general moment definition and filtered by kind
    // afterwards, so asking for images alone must still switch that definition on. The added type
    // stays in the set after the call.
    if (std::any_of(momentTypes().cbegin(), momentTypes().cend(),
                    [this](const QString& type) { return m_findTypes.contains(type); }))
        m_findTypes.insert(QMEmbeddedURLTypeMoment);

    // The matchers refer to this string without copying it, so it must outlive them.
    const icu::UnicodeString source = toUnicode(text);
    // Holds start positions only; overlapping matches with different starts are both kept.
    QSet<qsizetype> takenLocations;
    QList<QMEmbeddedURLFinderResult> results;
    for (const EmbeddedDef& def : embeddedDefs()) {
        if (!m_findTypes.contains(def.type))
            continue;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(def.regex->matcher(source, status));
        if (U_FAILURE(status))
            continue;
        // A matcher error (such as its backtracking limit on huge input)
        // ends this definition's walk; what was found stays.
        while (matcher->find(status) && U_SUCCESS(status)) {
            const int32_t start = matcher->start(def.rangeIndex, status);
            const int32_t end = matcher->end(def.rangeIndex, status);
            if (U_FAILURE(status) || start < 0)
                break;
            if (takenLocations.contains(start))
                continue;
            // Claimed before the URL is checked, so a match dropped below, for a bad URL or an
            // unwanted kind, still keeps later definitions from matching at this start.
            takenLocations.insert(start);

            const std::optional<QUrl> url = parseURL(groupText(*matcher, def.urlIndex));
            if (!url)
                continue;

            std::optional<QVariantMap> resultAttributes;
            // Result attributes exist only when the caller passed some. A site name already in
            // them is replaced or removed, so that it cannot stick to an embed of another site.
            if (attributes) {
                resultAttributes = *attributes;
                if (def.knownSiteName)
                    resultAttributes->insert(QMEmbeddedURLAttributeKnownSiteName, *def.knownSiteName);
                else
                    resultAttributes->remove(QMEmbeddedURLAttributeKnownSiteName);
            }

            QMEmbeddedURLRef embeddedURL;
            if (def.type == QMEmbeddedURLTypeMoment) {
                const QString kind = momentType(*url);
                if (!m_findTypes.contains(kind))
                    continue;
                embeddedURL = QMEmbeddedURL::create(*url, kind, std::nullopt, std::nullopt, std::nullopt,
                                                    resultAttributes);
            } else {
                QMEmbeddedURLType type = def.type;
                // The type changes after the filter above, so m_findTypes must hold the external
                // type, not the preview type, for these matches to appear.
                if (m_returnExternalVideoAudioAsPreviewType
                    && (type == QMEmbeddedURLTypeExternalVideo || type == QMEmbeddedURLTypeExternalAudio))
                    type = QMEmbeddedURLTypePreview;
                std::optional<QUrl> contentURL;
                // Templates read the groups of the current match, so they must be expanded before
                // the next find(). An expansion that is no valid URL leaves the content URL unset.
                if (def.contentURLTemplate)
                    contentURL = parseURL(expandTemplate(*def.contentURLTemplate, *matcher));
                std::optional<QString> html;
                if (def.htmlTemplate)
                    html = expandTemplate(*def.htmlTemplate, *matcher);
                embeddedURL = QMEmbeddedURL::create(*url, type, html, contentURL, std::nullopt, resultAttributes);
            }
            // The range is a start and a length: a match from 4 to 30 is stored as (4, 26).
            results.append({platform::TextRange(start, end - start), embeddedURL});
        }
    }
    // The walk groups results by definition, so one found at 50 can precede one at 10 from a later
    // definition.
    std::stable_sort(results.begin(), results.end(),
                     [](const QMEmbeddedURLFinderResult& a, const QMEmbeddedURLFinderResult& b) {
                         return a.range.location < b.range.location;
                     });
    return results;
}

void QMEmbeddedURLFinder::enumerateEmbeddedURLs(
    const QString& text, const std::function<void(const QMEmbeddedURLRef&, platform::TextRange)>& block,
    bool searchBackwards)
{
    // The search is complete before the first callback. Going backwards lets a caller replace
    // ranges in its text without shifting those still to come.
    const QList<QMEmbeddedURLFinderResult> results = findEmbeddedURLs(text);
    if (searchBackwards) {
        for (auto it = results.crbegin(); it != results.crend(); ++it)
            block(it->embeddedURL, it->range);
    } else {
        for (const QMEmbeddedURLFinderResult& result : results)
            block(result.embeddedURL, result.range);
    }
}

bool QMEmbeddedURLFinder::haveAtLeastOneEmbeddedURL(const QString& text)
{
    return !findEmbeddedURLs(text).isEmpty();
}

QString QMEmbeddedURLFinder::removeEmbeddedURLs(const QString& text) const
{
    icu::UnicodeString current = toUnicode(text);
    for (const EmbeddedDef& def : embeddedDefs()) {
        if (!m_findTypes.contains(def.type))
            continue;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(def.regex->matcher(current, status));
        if (U_FAILURE(status))
            continue;
        // Removes the whole match, not just the group that findEmbeddedURLs reports as the range.
        // The result goes into a separate string because the matcher still reads `current`; on an
        // error `current` stays as it was. Each definition therefore searches what the earlier
        // ones left.
        const icu::UnicodeString replaced = matcher->replaceAll(icu::UnicodeString(), status);
        if (U_SUCCESS(status))
            current = replaced;
    }
    return toQString(current);
}
