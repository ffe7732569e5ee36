// The widgets' in-app links, each with its "source" query item, handed on as text.
#include "widgets/QMWidgetLinks.h"

#include "core/foundation/Types/QMURLScheme.h"

#include <QTimeZone>

namespace {

// Builds the widgets' links as text and marks each with the widget it came from. A link starts
// with its scheme here, gets its values, is checked by isURL and then passes through
// QMLinkAddSource. Apart from QMURLAddSource, QUrl serves only to check and encode, never to write
// the link out.
QString linkText(const QString& afterScheme)
{
    return quillmarkURLScheme + QStringLiteral("://") + afterScheme;
}

bool isURL(const QString& text)
{
    // Strict mode refuses malformed text; the tolerant mode would repair it silently and let it
    // pass.
    return QUrl(text, QUrl::StrictMode).isValid();
}

QString encoded(const QString& text)
{
    // Escapes "&", "=" and "#", so a value cannot end its item or start another. The result is
    // plain ASCII, which Latin-1 carries without loss.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString sourceItem(const QString& source)
{
    return QStringLiteral("source=") + encoded(source);
}

} // namespace

QUrl QMURLAddSource(const QUrl& url, const QString& source)
{
    if (!url.isValid())
        return url;
    // Appended as text: the link's own items keep their exact form (an item
    // without "=" stays so), and the value cannot add items of its own.
    const QString query = url.query(QUrl::FullyEncoded);
    QUrl result = url;
    result.setQuery(
        query.isEmpty() ? sourceItem(source) : query + QLatin1Char('&') + sourceItem(source), QUrl::StrictMode);
    return result.isValid() ? result : url;
}

QString QMLinkAddSource(const QString& link, const QString& source)
{
    if (!isURL(link))
        return link;
    // The item must stand before the fragment, or it would become part of it:
    // "open?date=today#top" turns into "open?date=today&source=...#top".
    const qsizetype fragment = link.indexOf(QLatin1Char('#'));
    const QString head = fragment < 0 ? link : link.left(fragment);
    const QString tail = fragment < 0 ? QString() : link.mid(fragment);
    // Looked for in the head alone, since a "?" after "#" starts no query.
    const QChar joint = head.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    const QString result = head + joint + sourceItem(source) + tail;
    return isURL(result) ? result : link;
}

QString QMTodayWidgetLink()
{
    return QMLinkAddSource(linkText(QStringLiteral("open?date=today")), QMWidgetSourceToday);
}

QString QMStreakWidgetDayLink(const std::optional<QDateTime>& day, const QDateTime& now, const QTimeZone& zone)
{
    const QDateTime moment = (day && day->isValid()) ? *day : now;
    // Converted to the zone before the date is taken: 02:00 UTC on 2 March, read five hours west
    // of UTC, gives 1 March.
    const QString text = moment.toTimeZone(zone).date().toString(QStringLiteral("yyyy-MM-dd"));
    return QMLinkAddSource(linkText(QStringLiteral("open?date=") + text), QMWidgetSourceStreak);
}

QString QMOnThisDayEntryLink(const QDate& wallClockDay, const std::optional<QString>& entryId)
{
    const QString dayText = wallClockDay.toString(QStringLiteral("MM-dd"));
    QString link = linkText(QStringLiteral("open?day=") + encoded(dayText) + QStringLiteral("&entryId"));
    // An empty identifier still gets its "=", unlike an absent one.
    if (entryId)
        link += QLatin1Char('=') + encoded(*entryId);
    // Falls back in two steps, each dropping a part that could have spoiled the link: first the
    // entry, then the day itself.
    if (!isURL(link))
        link = linkText(QStringLiteral("open?day=") + dayText);
    if (!isURL(link))
        link = linkText(QStringLiteral("open?day=today"));
    return link;
}

QString QMOnThisDayWidgetLink(const QDate& wallClockDay, const std::optional<QString>& entryId)
{
    return QMLinkAddSource(QMOnThisDayEntryLink(wallClockDay, entryId), QMWidgetSourceOnThisDay);
}

QString QMDailyPromptWidgetLink()
{
    return QMLinkAddSource(linkText(QStringLiteral("new/daily-prompt")), QMWidgetSourceDailyPrompt);
}

std::optional<QString> QMDailyPromptRowLink(bool answered, const std::optional<QString>& promptId)
{
    if (answered)
        return QMLinkAddSource(linkText(QStringLiteral("recentPrompts")), QMWidgetSourceDailyPrompt);
    // The identifier is put in as it is: one holding characters a link
    // cannot carry leaves the row without a link.
    const QString link = linkText(QStringLiteral("new/daily-prompt?promptId=") + promptId.value_or(QString()));
    // Checked before the source is added, because QMLinkAddSource returns an invalid text
    // unchanged and reports nothing.
    if (!isURL(link))
        return std::nullopt;
    return QMLinkAddSource(link, QMWidgetSourceDailyPrompt);
}
