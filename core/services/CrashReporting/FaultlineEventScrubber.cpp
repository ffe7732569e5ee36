// Scrubbing events before they are written: e-mail addresses and URL query strings removed.
#include "core/services/CrashReporting/FaultlineEventScrubber.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kFaultlineEmailPlaceholder = QStringLiteral("[email]");

const QRegularExpression& faultlineEmailPattern()
{
    // Compiled once, on first use. The host needs a dot followed by at least two letters, so
    // name@host without a domain ending is left alone.
    static const QRegularExpression pattern(
        QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)*\\.[A-Za-z]{2,}"));
    return pattern;
}

// A URL's query up to its fragment, whitespace or a closing quote.
const QRegularExpression& faultlineURLQueryPattern()
{
    // The captured group ends at the first "?" and is what the replacement keeps. After the
    // scheme, host/path?q=1#top becomes host/path#top.
    static const QRegularExpression pattern(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.\\-]*://[^\\s?#\"'<>]*)\\?[^\\s#\"'<>]*"));
    return pattern;
}

QUrl faultlineScrubbedURL(QUrl url)
{
    // A null string removes the query together with its "?", where an empty one would leave a bare
    // "?". The user and password part goes too; the fragment stays.
    url.setQuery(QString());
    url.setUserInfo(QString());
    return url;
}

} // namespace

QString faultlineScrubbedText(const QString& text)
{
    QString result = text;
    // An address inside a query disappears with it, so the second replacement only sees what is
    // left of the text.
    result.replace(faultlineURLQueryPattern(), QStringLiteral("\\1"));
    result.replace(faultlineEmailPattern(), kFaultlineEmailPlaceholder);
    return result;
}

// Chooses by the stored type and calls itself for containers, so a string in a list inside a map
// is reached as well. Map keys are scrubbed like values.
QVariant faultlineScrubbedValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return faultlineScrubbedText(value.toString());
    case QMetaType::QUrl:
        return faultlineScrubbedURL(value.toUrl());
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(faultlineScrubbedText(it.key()), faultlineScrubbedValue(it.value()));
        return map;
    }
    case QMetaType::QVariantHash: {
        // A hash comes back as a map, so its entries end up ordered by key.
        QVariantMap map;
        const QVariantHash source = value.toHash();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(faultlineScrubbedText(it.key()), faultlineScrubbedValue(it.value()));
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList())
            list.append(faultlineScrubbedValue(item));
        return list;
    }
    case QMetaType::QStringList: {
        QStringList list;
        for (const QString& item : value.toStringList())
            list.append(faultlineScrubbedText(item));
        return list;
    }
    default:
        break;
    }
    // Other values (errors among them) leave as their text.
    if (value.canConvert<QString>() && value.typeId() >= QMetaType::User)
        return faultlineScrubbedText(value.toString());
    // Numbers, booleans and dates keep their value and type.
    return value;
}

// Works on its own copy, so the caller's event changes only if the result is assigned back.
// Optional parts that are absent stay absent, which keeps missing extra data distinct from empty
// extra data.
FaultlineEvent faultlineScrubbedEvent(FaultlineEvent event)
{
    event.message = faultlineScrubbedText(event.message);
    if (event.extra)
        event.extra = faultlineScrubbedValue(*event.extra).toMap();
    if (event.tags) {
        for (auto it = event.tags->begin(); it != event.tags->end(); ++it)
            it.value() = faultlineScrubbedText(it.value());
    }
    if (event.user) {
        // The e-mail is dropped outright. A username is dropped as soon as an address occurs
        // anywhere in it, whereas a user ID stays, with just the address replaced.
        event.user->email.reset();
        if (event.user->username && faultlineEmailPattern().match(*event.user->username).hasMatch())
            event.user->username.reset();
        if (event.user->userID)
            event.user->userID = faultlineScrubbedText(*event.user->userID);
        event.user->data = faultlineScrubbedValue(event.user->data).toMap();
    }
    return event;
}
