// Reading and writing intents and responses as JSON objects, parameter kind by parameter kind.
#include "QMIntents/QMIntentArchive.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/foundation/Archives/QMBase64.h"

#include <QTimeZone>

#include <cmath>

namespace {

bool isType(const QVariant& value, QMetaType type)
{
    return value.metaType() == type;
}

// A JSON null counts as a parameter not given.
bool isGiven(const QVariant& value)
{
    return value.isValid() && !isType(value, QMetaType::fromType<std::nullptr_t>());
}

// An entry cannot keep a NUL character, and what follows it would be lost.
bool isStorableText(const QString& text)
{
    return !text.contains(QChar(0));
}

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

std::optional<QString> textValue(const QVariant& value)
{
    if (!isType(value, QMetaType::fromType<QString>()))
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> wholeValue(const QVariant& value)
{
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

std::optional<double> realValue(const QVariant& value)
{
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

// The parameters of one request read by kind. A parameter given in
// another form than its kind's (another JSON type, an element of a list
// that is none of its kind, a date that is no day of the calendar, a text
// holding a NUL) is read as not set (a list without that element) and
// named in `malformed`, so the request can be refused with it named.
struct Reader {
    const QVariantMap& map;
    QStringList malformed;

    // Answers `wellFormed`; a false one names `key`.
    bool note(const QString& key, bool wellFormed)
    {
        if (!wellFormed && !malformed.contains(key))
            malformed.append(key);
        return wellFormed;
    }
    bool given(const QString& key) const { return isGiven(map.value(key)); }

    std::optional<QString> text(const QString& key)
    {
        const QVariant value = map.value(key);
        const std::optional<QString> read = textValue(value);
        if (isGiven(value))
            note(key, read && isStorableText(*read));
        return read;
    }

    std::optional<bool> boolean(const QString& key)
    {
        const QVariant value = map.value(key);
        const bool read = isType(value, QMetaType::fromType<bool>());
        if (isGiven(value))
            note(key, read);
        return read ? std::optional(value.toBool()) : std::nullopt;
    }

    std::optional<qint64> whole(const QString& key)
    {
        const QVariant value = map.value(key);
        const std::optional<qint64> read = wholeValue(value);
        if (isGiven(value))
            note(key, read.has_value());
        return read;
    }

    std::optional<QVariantMap> object(const QString& key)
    {
        const QVariant value = map.value(key);
        const bool read = isType(value, QMetaType::fromType<QVariantMap>());
        if (isGiven(value))
            note(key, read);
        return read ? std::optional(value.toMap()) : std::nullopt;
    }

    std::optional<QVariantList> list(const QString& key)
    {
        const QVariant value = map.value(key);
        const bool read = isType(value, QMetaType::fromType<QVariantList>());
        if (isGiven(value))
            note(key, read);
        return read ? std::optional(value.toList()) : std::nullopt;
    }

    template <typename T> std::optional<T> intentObject(const QString& key)
    {
        const std::optional<QVariantMap> archive = object(key);
        if (!archive)
            return std::nullopt;
        std::optional<T> read = QMIntentObjectFromArchive<T>(*archive);
        note(key, read.has_value());
        return read;
    }

    template <typename T> std::optional<QList<T>> intentObjects(const QString& key)
    {
        const std::optional<QVariantList> archives = list(key);
        if (!archives)
            return std::nullopt;
        QList<T> objects;
        for (const QVariant& element : *archives) {
            std::optional<T> typed;
            if (isType(element, QMetaType::fromType<QVariantMap>()))
                typed = QMIntentObjectFromArchive<T>(element.toMap());
            if (note(key, typed.has_value()))
                objects.append(*typed);
        }
        return objects;
    }

    std::optional<QStringList> texts(const QString& key)
    {
        const std::optional<QVariantList> values = list(key);
        if (!values)
            return std::nullopt;
        QStringList result;
        for (const QVariant& value : *values) {
            const std::optional<QString> read = textValue(value);
            if (note(key, read.has_value()) && note(key, isStorableText(*read)))
                result.append(*read);
        }
        return result;
    }

    std::optional<QList<QMIntentFile>> files(const QString& key)
    {
        const std::optional<QVariantList> values = list(key);
        if (!values)
            return std::nullopt;
        QList<QMIntentFile> result;
        for (const QVariant& value : *values) {
            if (!note(key, isType(value, QMetaType::fromType<QVariantMap>())))
                continue;
            Reader file { value.toMap(), {} };
            QMIntentFile read;
            read.fileName = file.text(QStringLiteral("fileName")).value_or(QString());
            read.typeIdentifier = file.text(QStringLiteral("typeIdentifier"));
            const std::optional<QString> data = file.text(QStringLiteral("data"));
            // Bytes that are not strict Base64 count as none.
            const std::optional<QByteArray> bytes = QMBase64Decode(data);
            read.data = bytes.value_or(QByteArray());
            file.note(QStringLiteral("data"), !data || bytes.has_value());
            if (const std::optional<QString> address = file.text(QStringLiteral("fileURL"))) {
                read.fileURL = QUrl(*address, QUrl::StrictMode);
                file.note(QStringLiteral("fileURL"), read.fileURL->isValid() && read.fileURL->isLocalFile());
            }
            note(key, file.malformed.isEmpty());
            result.append(read);
        }
        return result;
    }

    std::optional<QMDateComponents> dateComponents(const QString& key)
    {
        const std::optional<QVariantMap> archive = object(key);
        if (!archive)
            return std::nullopt;
        Reader fields { *archive, {} };
        const auto field = [&](const char* name) -> std::optional<int> {
            const std::optional<qint64> value = fields.whole(QString::fromLatin1(name));
            if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
                return std::nullopt;
            return int(*value);
        };
        const QMDateComponents read { field("year"), field("month"), field("day"), field("hour"), field("minute"),
            field("second") };
        // A day of the calendar the entries can be dated on, at a time of
        // that day.
        const bool day = read.year && read.month && read.day && QDate(*read.year, *read.month, *read.day).isValid()
            && QDate(*read.year, *read.month, *read.day) >= QMDistantPast().date()
            && QDate(*read.year, *read.month, *read.day) < QMDistantFuture().date();
        const bool time = QTime::isValid(read.hour.value_or(0), read.minute.value_or(0), read.second.value_or(0));
        note(key, fields.malformed.isEmpty() && day && time);
        return read;
    }

    std::optional<QMIntentPlacemark> placemark(const QString& key)
    {
        const std::optional<QVariantMap> archive = object(key);
        if (!archive)
            return std::nullopt;
        Reader fields { *archive, {} };
        const std::optional<double> latitude = realValue(archive->value(QStringLiteral("latitude")));
        const std::optional<double> longitude = realValue(archive->value(QStringLiteral("longitude")));
        // A position is both numbers, on the globe; none at all is a place
        // known by its names.
        const bool position = (latitude && longitude && std::abs(*latitude) <= 90 && std::abs(*longitude) <= 180)
            || (!fields.given(QStringLiteral("latitude")) && !fields.given(QStringLiteral("longitude")));
        QMIntentPlacemark place;
        if (latitude && longitude)
            place.location = QMLocationFix::withCoordinate(*latitude, *longitude);
        else
            place.location = QMLocationFix::withCoordinate(0, 0); // no position: no location is made
        const QVariant altitudeValue = archive->value(QStringLiteral("altitude"));
        if (const std::optional<double> altitude = realValue(altitudeValue)) {
            place.location.altitude = *altitude;
            place.location.verticalAccuracy = 1;
        } else {
            fields.note(QStringLiteral("altitude"), !isGiven(altitudeValue));
        }
        place.placemark.coordinate = place.location.coordinate;
        place.placemark.name = fields.text(QStringLiteral("name")).value_or(QString());
        place.placemark.locality = fields.text(QStringLiteral("locality")).value_or(QString());
        place.placemark.administrativeArea = fields.text(QStringLiteral("administrativeArea")).value_or(QString());
        place.placemark.country = fields.text(QStringLiteral("country")).value_or(QString());
        if (const std::optional<QString> zone = fields.text(QStringLiteral("timeZone"))) {
            const QTimeZone timeZone(zone->toUtf8());
            if (timeZone.isValid())
                place.placemark.timeZone = timeZone;
            fields.note(QStringLiteral("timeZone"), timeZone.isValid());
        }
        note(key, fields.malformed.isEmpty() && position);
        return place;
    }
};

// The intent of the class with its parameters read; none for a class that
// is not one of the twelve.
std::unique_ptr<QMIntent> intentOfClass(const QString& className, Reader& p)
{
    const QString journal = QStringLiteral("journal");
    const QString date = QStringLiteral("date");
    const QString tags = QStringLiteral("tags");
    if (className == CreateEntryIntent::staticClassName()) {
        auto intent = std::make_unique<CreateEntryIntent>();
        intent->journal = p.intentObject<QMJournalIntent>(journal);
        intent->content = p.text(QStringLiteral("content"));
        intent->images = p.files(QStringLiteral("images"));
        intent->tags = p.texts(tags);
        intent->date = p.dateComponents(date);
        intent->location = p.placemark(QStringLiteral("location"));
        intent->showInApp = p.boolean(QStringLiteral("showInApp"));
        return intent;
    }
    if (className == FindEntriesIntent::staticClassName()) {
        auto intent = std::make_unique<FindEntriesIntent>();
        intent->journal = p.intentObject<QMJournalIntent>(journal);
        intent->date = p.dateComponents(date);
        intent->tags = p.texts(tags);
        intent->entryLimit = p.whole(QStringLiteral("entryLimit"));
        return intent;
    }
    if (className == AppendToEntryIntent::staticClassName()) {
        auto intent = std::make_unique<AppendToEntryIntent>();
        intent->entries = p.intentObjects<QMEntryIntent>(QStringLiteral("entries"));
        intent->content = p.text(QStringLiteral("content"));
        intent->images = p.files(QStringLiteral("images"));
        intent->newParagraph = p.boolean(QStringLiteral("newParagraph"));
        return intent;
    }
    if (className == ShowEntriesIntent::staticClassName()) {
        auto intent = std::make_unique<ShowEntriesIntent>();
        intent->entries = p.intentObjects<QMEntryIntent>(QStringLiteral("entries"));
        return intent;
    }
    if (className == OpenQuillmarkToNewEntryIntent::staticClassName()) {
        auto intent = std::make_unique<OpenQuillmarkToNewEntryIntent>();
        intent->journal = p.intentObject<QMJournalIntent>(journal);
        intent->entryInitialContent = p.whole(QStringLiteral("entryInitialContent")).value_or(0);
        return intent;
    }
    if (className == GetDailyPromptIntent::staticClassName())
        return std::make_unique<GetDailyPromptIntent>();
    if (className == ShowTodayIntent::staticClassName()) {
        auto intent = std::make_unique<ShowTodayIntent>();
        intent->date = p.dateComponents(date);
        return intent;
    }
    if (className == AnswerDailyPromptIntent::staticClassName())
        return std::make_unique<AnswerDailyPromptIntent>();
    if (className == EditEntryIntent::staticClassName()) {
        auto intent = std::make_unique<EditEntryIntent>();
        intent->entry = p.intentObject<QMEntryIntent>(QStringLiteral("entry"));
        return intent;
    }
    if (className == CreateTemplateEntryIntent::staticClassName()) {
        auto intent = std::make_unique<CreateTemplateEntryIntent>();
        intent->journal = p.intentObject<QMJournalIntent>(journal);
        intent->templateObject = p.intentObject<QMTemplateIntent>(QStringLiteral("template"));
        return intent;
    }
    if (className == ShowDayIntent::staticClassName()) {
        auto intent = std::make_unique<ShowDayIntent>();
        intent->date = p.dateComponents(date);
        return intent;
    }
    if (className == RecordIntent::staticClassName()) {
        auto intent = std::make_unique<RecordIntent>();
        intent->media = p.whole(QStringLiteral("media")).value_or(0);
        intent->journal = p.intentObject<QMJournalIntent>(journal);
        intent->tags = p.texts(tags);
        return intent;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<QMIntent> QMIntentFromArchive(const QString& className, const QVariantMap& parameters)
{
    Reader p { parameters, {} };
    std::unique_ptr<QMIntent> intent = intentOfClass(className, p);
    if (intent)
        intent->malformedParameters = p.malformed;
    return intent;
}

QVariantMap QMArchivedUserActivity(const platform::UserActivity& activity)
{
    QVariantMap archive { { QStringLiteral("activityType"), activity.activityType() },
        { QStringLiteral("title"), activity.title() } };
    if (activity.userInfo())
        archive.insert(QStringLiteral("userInfo"), *activity.userInfo());
    return archive;
}

std::optional<platform::UserActivity> QMUserActivityFromArchive(const QVariantMap& archive)
{
    const std::optional<QString> type = textValue(archive.value(QStringLiteral("activityType")));
    if (!type || type->isEmpty())
        return std::nullopt;
    platform::UserActivity activity(*type);
    activity.setTitle(textValue(archive.value(QStringLiteral("title"))).value_or(QString()));
    if (const QVariant userInfo = archive.value(QStringLiteral("userInfo"));
        isType(userInfo, QMetaType::fromType<QVariantMap>()))
        activity.setUserInfo(userInfo.toMap());
    return activity;
}

QVariantMap QMArchivedResponse(const QMIntentResponse& response)
{
    QVariantMap archive { { QStringLiteral("code"), static_cast<int>(response.code) } };
    if (response.userActivity)
        archive.insert(QStringLiteral("userActivity"), QMArchivedUserActivity(*response.userActivity));
    if (response.failureReason)
        archive.insert(QStringLiteral("error"), *response.failureReason);
    const auto objects = [](const QList<QMEntryIntent>& entries) {
        QVariantList list;
        for (const QMEntryIntent& entry : entries)
            list.append(entry.archived());
        return list;
    };
    if (const auto* created = dynamic_cast<const CreateEntryIntentResponse*>(&response); created && created->entry)
        archive.insert(QStringLiteral("entry"), created->entry->archived());
    if (const auto* found = dynamic_cast<const FindEntriesIntentResponse*>(&response); found && found->entries)
        archive.insert(QStringLiteral("entries"), objects(*found->entries));
    if (const auto* appended = dynamic_cast<const AppendToEntryIntentResponse*>(&response);
        appended && appended->entries)
        archive.insert(QStringLiteral("entries"), objects(*appended->entries));
    if (const auto* prompt = dynamic_cast<const GetDailyPromptIntentResponse*>(&response); prompt && prompt->prompt)
        archive.insert(QStringLiteral("prompt"), *prompt->prompt);
    return archive;
}
