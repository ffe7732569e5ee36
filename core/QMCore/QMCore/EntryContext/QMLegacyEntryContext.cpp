// Music and activity objects made from a legacy entry file.

#include "QMCore/EntryContext/QMMusic.h"
#include "QMCore/EntryContext/QMUserActivity.h"
#include "QMCore/Attachments/QMJournalEntryFile.h"

QMMusic* QMMusic::musicFromEntryFileMusic(const std::optional<QVariantMap>& values,
                                          platform::ManagedObjectContext& context)
{
    // An absent map and an empty one both end here, before the insert, so no blank record is left
    // in the context.
    if (!values || values->isEmpty())
        return nullptr;
    QMMusic* music = insertInManagedObjectContext(&context);
    if (!music)
        return nullptr;
    music->setAlbum(values->value(QStringLiteral("Album")).toString());
    music->setArtist(values->value(QStringLiteral("Artist")).toString());
    music->setTrack(values->value(QStringLiteral("Track")).toString());
    bool isNumber = false;
    // Reading through a string accepts a year stored as text or as a number. The range test keeps
    // the cast to qint16 from wrapping: 40000 would otherwise be stored as -25536. A year of 0
    // counts as no year.
    const int year = values->value(QStringLiteral("Album Year")).toString().toInt(&isNumber);
    if (isNumber && year != 0 && year >= -32768 && year <= 32767)
        music->setAlbumYearValue(qint16(year));
    return music;
}

QMUserActivity* QMUserActivity::userActivityFromEntryFile(const QMJournalEntryFile& file,
                                                          platform::ManagedObjectContext& context)
{
    if (!file.activity)
        return nullptr;
    const QVariant name = file.activity->value(QStringLiteral("Activity Name"));
    const bool ignoreSteps = file.activity->value(QStringLiteral("Ignore Step Count")).toBool();
    // A value that is not a string, such as a number, is not taken as a name. An empty string that
    // is not null still is.
    const bool hasName = name.metaType().id() == QMetaType::QString && !name.toString().isNull();
    // Steps alone, without a name, mean nothing unless marked ignored.
    if (!hasName && !ignoreSteps)
        return nullptr;
    QMUserActivity* activity = insertInManagedObjectContext(&context);
    if (!activity)
        return nullptr;
    if (hasName)
        activity->setActivityName(name.toString());
    // A missing or unreadable count is stored as 0, since toLongLong gives 0 on failure.
    activity->setStepCountValue(file.activity->value(QStringLiteral("Step Count")).toLongLong());
    activity->setIgnoreStepCountValue(ignoreSteps);
    return activity;
}
