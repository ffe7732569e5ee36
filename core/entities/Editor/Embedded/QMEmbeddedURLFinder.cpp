// Finding embedded objects in markdown text as embedded URLs with UTF-16 ranges, with finders for
// each set of types.
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/foundation/Types/QMHTMLText.h"

#include <algorithm>

namespace {

// A group that the match lacks and one that took no part in it both give an empty string, so
// callers need no check of their own.
QString groupText(QStringView text, const QMEmbeddedURLMatch& match, int group)
{
    if (group >= match.groups.size() || match.groups[group].isNotFound())
        return QString();
    return text.mid(match.groups[group].location, match.groups[group].length).toString();
}

// What a template's expansion becomes: an address, or HTML in which every
// capture is encoded for where it lands.
enum class TemplateOutput { url, html };

// Expands "$n" group references ("\" escapes the next character). Digits
// after the first are taken while they still name an existing group. In
// HTML a capture inside a tag is an attribute value (quotes encoded as
// well), one between tags is text.
QString expandTemplate(const QString& templ, QStringView text, const QMEmbeddedURLMatch& match, TemplateOutput output)
{
    // Group 0 is the whole match and is not counted, so this is also the highest number a template
    // can name.
    const int groupCount = int(match.groups.size()) - 1;
    QString result;
    bool insideTag = false;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        // An escaped character is copied without being looked at: "\$1" gives the text "$1", and
        // an escaped "<" does not count as opening a tag. A backslash that ends the template is
        // copied as it is.
        if (c == QLatin1Char('\\') && i + 1 < templ.size()) {
            result.append(templ.at(++i));
        } else if (c == QLatin1Char('$') && i + 1 < templ.size() && templ.at(i + 1).isDigit()) {
            int group = templ.at(++i).digitValue();
            // With two groups, "$12" is group 1 followed by the text "2", since 12 is above the
            // count. With twelve groups it is group 12.
            while (i + 1 < templ.size() && templ.at(i + 1).isDigit()
                && group * 10 + templ.at(i + 1).digitValue() <= groupCount)
                group = group * 10 + templ.at(++i).digitValue();
            // A reference to a group that does not exist, such as "$5" with two groups, adds
            // nothing.
            if (group > groupCount)
                continue;
            const QString capture = groupText(text, match, group);
            if (output == TemplateOutput::url)
                result.append(capture);
            else
                result.append(insideTag ? htmlAttributeEncoding(capture) : stringByAddingHTMLEncoding(capture));
        } else {
            // Only the template's own characters move this flag, so a "<" within a capture cannot
            // change how later captures are encoded. In <a href="$1">$2</a>, $1 is encoded as an
            // attribute value and $2 as text.
            if (c == QLatin1Char('<'))
                insideTag = true;
            else if (c == QLatin1Char('>'))
                insideTag = false;
            result.append(c);
        }
    }
    return result;
}

std::optional<QUrl> parseURL(const QString& text)
{
    // Strict mode refuses a malformed address, where QUrl's default mode would try to repair it
    // into something the text does not say.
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
    QMEmbeddedURLFinder finder(momentTypes());
    finder.addFindTypes({ QMEmbeddedURLTypeQuillmarkEntry, QMEmbeddedURLTypePreview });
    return finder;
}

QMEmbeddedURLFinder QMEmbeddedURLFinder::finderForMarkdownText()
{
    QMEmbeddedURLFinder finder = finderWithAllTypes();
    finder.removeFindTypes({ QMEmbeddedURLTypePreview, QMEmbeddedURLTypeQuillmarkEntry });
    finder.addFindTypes({ QMEmbeddedURLTypeExternalVideo, QMEmbeddedURLTypeExternalAudio });
    return finder;
}

QMEmbeddedURLFinder QMEmbeddedURLFinder::finderForExportToHTML()
{
    QMEmbeddedURLFinder finder = finderWithAllTypes();
    // Taking out the moment types and then the preview type leaves only the entry links; outside
    // videos are added to those.
    finder.removeFindTypes(momentTypes());
    finder.removeFindTypes({ QMEmbeddedURLTypePreview });
    finder.addFindTypes({ QMEmbeddedURLTypeExternalVideo });
    return finder;
}

QMEmbeddedURLFinder QMEmbeddedURLFinder::finderForQuillmarkMomentTypes()
{
    return QMEmbeddedURLFinder(momentTypes());
}

const QStringList& QMEmbeddedURLFinder::momentTypes()
{
    static const QStringList types { QMEmbeddedURLTypeMoment, QMEmbeddedURLTypeImage, QMEmbeddedURLTypeAudio,
        QMEmbeddedURLTypeVideo, QMEmbeddedURLTypePDFAttachment };
    return types;
}

void QMEmbeddedURLFinder::setFindTypes(const QStringList& types)
{
    // This replaces the whole set, including a "moment" that an earlier search added. Duplicates
    // in the list collapse.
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

QList<QMEmbeddedURLFinderResult> QMEmbeddedURLFinder::findEmbeddedURLs(
    const QString& text, const std::optional<QVariantMap>& attributes)
{
    // One "moment" row finds the links of all five kinds, and the kind is known only once a link's
    // address is read. Wanting just "image" must therefore switch that row on, and it stays on
    // after the call.
    if (std::any_of(momentTypes().cbegin(), momentTypes().cend(),
            [this](const QString& type) { return m_findTypes.contains(type); }))
        m_findTypes.insert(QMEmbeddedURLTypeMoment);

    // Start positions already claimed, shared by all rows. Only equal starts collide: finds that
    // overlap but begin at different places are both kept.
    QSet<qsizetype> takenLocations;
    QList<QMEmbeddedURLFinderResult> results;
    QList<const EmbeddedDef*> defs;
    for (const EmbeddedDef& def : embeddedDefs())
        defs.append(&def);
    // Twelve rows: the developer preference did not add the any-address row
    // already. It comes last, so at one location a known site's row wins.
    if (m_previewsAnyWebAddress && defs.size() == 12)
        defs.append(&anyWebAddressDef());
    for (const EmbeddedDef* row : defs) {
        const EmbeddedDef& def = *row;
        if (!m_findTypes.contains(def.type))
            continue;
        for (const QMEmbeddedURLMatch& match : def.matcher(text)) {
            const platform::TextRange range = match.groups.value(def.rangeIndex, platform::TextRange::notFound());
            if (range.isNotFound())
                break;
            if (takenLocations.contains(range.location))
                continue;
            // The place is claimed before the address is parsed and the kind is checked, so a
            // match dropped below still keeps later rows from using this location.
            takenLocations.insert(range.location);

            const std::optional<QUrl> url = parseURL(groupText(text, match, def.urlIndex));
            if (!url)
                continue;

            std::optional<QVariantMap> resultAttributes;
            if (attributes) {
                resultAttributes = *attributes;
                // The caller's map may already carry a site name, for instance from an earlier
                // find. It is overwritten or removed so that it cannot describe the wrong site.
                if (def.knownSiteName)
                    resultAttributes->insert(QMEmbeddedURLAttributeKnownSiteName, *def.knownSiteName);
                else
                    resultAttributes->remove(QMEmbeddedURLAttributeKnownSiteName);
            }

            QMEmbeddedURLRef embeddedURL;
            if (def.type == QMEmbeddedURLTypeMoment) {
                // The row says only that this is a moment link. The address decides the kind,
                // which is checked against the wanted types here.
                const QString kind = momentType(*url);
                if (!m_findTypes.contains(kind))
                    continue;
                embeddedURL
                    = QMEmbeddedURL::create(*url, kind, std::nullopt, std::nullopt, std::nullopt, resultAttributes);
            } else {
                QMEmbeddedURLType type = def.type;
                // The type changes after the row passed the find-type test, so a finder that does
                // not list "url-preview", such as finderForMarkdownText(), still returns finds of
                // that type by default.
                if (m_returnExternalVideoAudioAsPreviewType
                    && (type == QMEmbeddedURLTypeExternalVideo || type == QMEmbeddedURLTypeExternalAudio))
                    type = QMEmbeddedURLTypePreview;
                std::optional<QUrl> contentURL;
                // Unlike the find's own address, a content address that does not parse only leaves
                // this field empty; the find is kept.
                if (def.contentURLTemplate)
                    contentURL = parseURL(expandTemplate(*def.contentURLTemplate, text, match, TemplateOutput::url));
                std::optional<QString> html;
                if (def.htmlTemplate)
                    html = expandTemplate(*def.htmlTemplate, text, match, TemplateOutput::html);
                embeddedURL = QMEmbeddedURL::create(*url, type, html, contentURL, std::nullopt, resultAttributes);
            }
            results.append({ range, embeddedURL });
        }
    }
    // Results were gathered row by row, so text order has to be restored. No two share a location,
    // which leaves no ties.
    std::stable_sort(
        results.begin(), results.end(), [](const QMEmbeddedURLFinderResult& a, const QMEmbeddedURLFinderResult& b) {
            return a.range.location < b.range.location;
        });
    return results;
}

void QMEmbeddedURLFinder::enumerateEmbeddedURLs(const QString& text,
    const std::function<void(const QMEmbeddedURLRef&, platform::TextRange)>& block, bool searchBackwards)
{
    // The search is complete before the first call of `block`, and the results live in this local
    // list, so a block that uses the finder again does not disturb the walk.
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
    // This costs a full search, as it does not stop at the first find.
    return !findEmbeddedURLs(text).isEmpty();
}

QString QMEmbeddedURLFinder::removeEmbeddedURLs(const QString& text) const
{
    QString current = text;
    // Each row searches the text the earlier rows left behind. The matches must be made anew for
    // each row, because every removal shifts the positions after it.
    for (const EmbeddedDef& def : embeddedDefs()) {
        if (!m_findTypes.contains(def.type))
            continue;
        const QList<QMEmbeddedURLMatch> matches = def.matcher(current);
        if (matches.isEmpty())
            continue;
        QString kept;
        kept.reserve(current.size());
        qsizetype from = 0;
        for (const QMEmbeddedURLMatch& match : matches) {
            // Copies the gap between the previous match and this one, which relies on matches
            // being in ascending order without overlap. With matches at 5 to 9 and 12 to 20 in 25
            // units, the pieces kept are 0 to 5, 9 to 12 and, after the loop, 20 to 25.
            kept.append(QStringView(current).mid(from, match.groups[0].location - from));
            from = match.groups[0].end();
        }
        kept.append(QStringView(current).mid(from));
        current = kept;
    }
    return current;
}
