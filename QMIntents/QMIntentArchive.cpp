// Reading and writing intents and responses as JSON objects, parameter kind by parameter kind.
#include "QMIntents/QMIntentArchive.h"

#include "platform/foundation/Archives/QMBase64.h"

#include <QTimeZone>

namespace {

bool isType(const QVariant& value, QMetaType type)
{
    return value.metaType() == type;
}

std::optional<QString> text(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!isType(value, QMetaType::fromType<QString>()))
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolean(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!isType(value, QMetaType::fromType<bool>()))
        return std::nullopt;
    return value.toBool();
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

std::optional<qint64> whole(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

std::optional<double> real(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QVariantMap> object(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!isType(value, QMetaType::fromType<QVariantMap>()))
        return std::nullopt;
    return value.toMap();
}

std::optional<QVariantList> list(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!isType(value, QMetaType::fromType<QVariantList>()))
        return std::nullopt;
    return value.toList();
}

template <typename T> std::optional<T> intentObject(const QVariantMap& map, const QString& key)
{
    const std::optional<QVariantMap> archive = object(map, key);
    return archive ? QMIntentObjectFromArchive<T>(*archive) : std::nullopt;
}

template <typename T> std::optional<QList<T>> intentObjects(const QVariantMap& map, const QString& key)
{
    const std::optional<QVariantList> archives = list(map, key);
    if (!archives)
        return std::nullopt;
    QList<T> objects;
    for (const QVariant& element : *archives) {
        if (isType(element, QMetaType::fromType<QVariantMap>()))
            if (std::optional<T> typed = QMIntentObjectFromArchive<T>(element.toMap()))
                objects.append(*typed);
    }
    return objects;
}

std::optional<QStringList> texts(const QVariantMap& map, const QString& key)
{
    const std::optional<QVariantList> values = list(map, key);
    if (!values)
        return std::nullopt;
    QStringList result;
    for (const QVariant& value : *values) {
        if (isType(value, QMetaType::fromType<QString>()))
            result.append(value.toString());
    }
    return result;
}

std::optional<QList<QMIntentFile>> files(const QVariantMap& map, const QString& key)
{
    const std::optional<QVariantList> values = list(map, key);
    if (!values)
        return std::nullopt;
    QList<QMIntentFile> result;
    for (const QVariant& value : *values) {
        if (!isType(value, QMetaType::fromType<QVariantMap>()))
            continue;
        const QVariantMap archive = value.toMap();
        QMIntentFile file;
        file.fileName = text(archive, QStringLiteral("fileName")).value_or(QString());
        file.typeIdentifier = text(archive, QStringLiteral("typeIdentifier"));
        // Bytes that are not strict Base64 count as none.
        file.data = QMBase64Decode(text(archive, QStringLiteral("data"))).value_or(QByteArray());
        if (const std::optional<QString> address = text(archive, QStringLiteral("fileURL")))
            file.fileURL = QUrl(*address, QUrl::StrictMode);
        result.append(file);
    }
    return result;
}

std::optional<QMDateComponents> dateComponents(const QVariantMap& map, const QString& key)
{
    const std::optional<QVariantMap> archive = object(map, key);
    if (!archive)
        return std::nullopt;
    const auto field = [&](const char* name) -> std::optional<int> {
        const std::optional<qint64> value = whole(*archive, QString::fromLatin1(name));
        if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(*value);
    };
    return QMDateComponents { field("year"), field("month"), field("day"), field("hour"), field("minute"),
        field("second") };
}

std::optional<QMIntentPlacemark> placemark(const QVariantMap& map, const QString& key)
{
    const std::optional<QVariantMap> archive = object(map, key);
    if (!archive)
        return std::nullopt;
    const std::optional<double> latitude = real(*archive, QStringLiteral("latitude"));
    const std::optional<double> longitude = real(*archive, QStringLiteral("longitude"));
    QMIntentPlacemark place;
    if (latitude && longitude)
        place.location = QMLocationFix::withCoordinate(*latitude, *longitude);
    else
        place.location = QMLocationFix::withCoordinate(0, 0); // no position: no location is made
    if (const std::optional<double> altitude = real(*archive, QStringLiteral("altitude"))) {
        place.location.altitude = *altitude;
        place.location.verticalAccuracy = 1;
    }
    place.placemark.coordinate = place.location.coordinate;
    place.placemark.name = text(*archive, QStringLiteral("name")).value_or(QString());
    place.placemark.locality = text(*archive, QStringLiteral("locality")).value_or(QString());
    place.placemark.administrativeArea = text(*archive, QStringLiteral("administrativeArea")).value_or(QString());
    place.placemark.country = text(*archive, QStringLiteral("country")).value_or(QString());
    if (const std::optional<QString> zone = text(*archive, QStringLiteral("timeZone"))) {
        const QTimeZone timeZone(zone->toUtf8());
        if (timeZone.isValid())
            place.placemark.timeZone = timeZone;
    }
    return place;
}

} // namespace

std::unique_ptr<QMIntent> QMIntentFromArchive(const QString& className, const QVariantMap& p)
{
    const QString journal = QStringLiteral("journal");
    const QString date = QStringLiteral("date");
    const QString tags = QStringLiteral("tags");
    if (className == CreateEntryIntent::staticClassName()) {
        auto intent = std::make_unique<CreateEntryIntent>();
        intent->journal = intentObject<QMJournalIntent>(p, journal);
        intent->content = text(p, QStringLiteral("content"));
        intent->images = files(p, QStringLiteral("images"));
        intent->tags = texts(p, tags);
        intent->date = dateComponents(p, date);
        intent->location = placemark(p, QStringLiteral("location"));
        intent->showInApp = boolean(p, QStringLiteral("showInApp"));
        return intent;
    }
    if (className == FindEntriesIntent::staticClassName()) {
        auto intent = std::make_unique<FindEntriesIntent>();
        intent->journal = intentObject<QMJournalIntent>(p, journal);
        intent->date = dateComponents(p, date);
        intent->tags = texts(p, tags);
        intent->entryLimit = whole(p, QStringLiteral("entryLimit"));
        return intent;
    }
    if (className == AppendToEntryIntent::staticClassName()) {
        auto intent = std::make_unique<AppendToEntryIntent>();
        intent->entries = intentObjects<QMEntryIntent>(p, QStringLiteral("entries"));
        intent->content = text(p, QStringLiteral("content"));
        intent->images = files(p, QStringLiteral("images"));
        intent->newParagraph = boolean(p, QStringLiteral("newParagraph"));
        return intent;
    }
    if (className == ShowEntriesIntent::staticClassName()) {
        auto intent = std::make_unique<ShowEntriesIntent>();
        intent->entries = intentObjects<QMEntryIntent>(p, QStringLiteral("entries"));
        return intent;
    }
    if (className == OpenQuillmarkToNewEntryIntent::staticClassName()) {
        auto intent = std::make_unique<OpenQuillmarkToNewEntryIntent>();
        intent->journal = intentObject<QMJournalIntent>(p, journal);
        intent->entryInitialContent = whole(p, QStringLiteral("entryInitialContent")).value_or(0);
        return intent;
    }
    if (className == GetDailyPromptIntent::staticClassName())
        return std::make_unique<GetDailyPromptIntent>();
    if (className == ShowTodayIntent::staticClassName()) {
        auto intent = std::make_unique<ShowTodayIntent>();
        intent->date = dateComponents(p, date);
        return intent;
    }
    if (className == AnswerDailyPromptIntent::staticClassName())
        return std::make_unique<AnswerDailyPromptIntent>();
    if (className == EditEntryIntent::staticClassName()) {
        auto intent = std::make_unique<EditEntryIntent>();
        intent->entry = intentObject<QMEntryIntent>(p, QStringLiteral("entry"));
        return intent;
    }
    if (className == CreateTemplateEntryIntent::staticClassName()) {
        auto intent = std::make_unique<CreateTemplateEntryIntent>();
        intent->journal = intentObject<QMJournalIntent>(p, journal);
        intent->templateObject = intentObject<QMTemplateIntent>(p, QStringLiteral("template"));
        return intent;
    }
    if (className == ShowDayIntent::staticClassName()) {
        auto intent = std::make_unique<ShowDayIntent>();
        intent->date = dateComponents(p, date);
        return intent;
    }
    if (className == RecordIntent::staticClassName()) {
        auto intent = std::make_unique<RecordIntent>();
        intent->media = whole(p, QStringLiteral("media")).value_or(0);
        intent->journal = intentObject<QMJournalIntent>(p, journal);
        intent->tags = texts(p, tags);
        return intent;
    }
    return nullptr;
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
    const std::optional<QString> type = text(archive, QStringLiteral("activityType"));
    if (!type || type->isEmpty())
        return std::nullopt;
    platform::UserActivity activity(*type);
    activity.setTitle(text(archive, QStringLiteral("title")).value_or(QString()));
    if (const std::optional<QVariantMap> userInfo = object(archive, QStringLiteral("userInfo")))
        activity.setUserInfo(*userInfo);
    return activity;
}

QVariantMap QMArchivedResponse(const QMIntentResponse& response)
{
    QVariantMap archive { { QStringLiteral("code"), static_cast<int>(response.code) } };
    if (response.userActivity)
        archive.insert(QStringLiteral("userActivity"), QMArchivedUserActivity(*response.userActivity));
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
