// Music and activity objects made from a legacy entry file.

#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"

// Turns the music values of a legacy file into a record inserted in the given context, creating
// nothing when there are no values.
QMMusic* QMMusic::musicFromEntryFileMusic(
    const std::optional<QVariantMap>& values, platform::ManagedObjectContext& context)
{
    if (!values || values->isEmpty())
        return nullptr;
    QMMusic* music = insertInManagedObjectContext(&context);
    if (!music)
        return nullptr;
    music->setAlbum(values->value(QStringLiteral("Album")).toString());
    music->setArtist(values->value(QStringLiteral("Artist")).toString());
    music->setTrack(values->value(QStringLiteral("Track")).toString());
    bool isNumber = false;
    // A missing key reads as an empty string, which fails to parse.
    const int year = values->value(QStringLiteral("Album Year")).toString().toInt(&isNumber);
    // The range test keeps the cast from wrapping: 40000 leaves the year unset.
    if (isNumber && year != 0 && year >= -32768 && year <= 32767)
        music->setAlbumYearValue(qint16(year));
    return music;
}
