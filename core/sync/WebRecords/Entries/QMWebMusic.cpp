// An entry's "music" object: made from local music, turned into entry music, and coded leniently.
#include "core/sync/WebRecords/Entries/QMWebMusic.h"

#include "core/entities/EntryContext/QMMusic.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include <limits>

namespace {

// Copies an entry's music between the local object and the coded record, field by field. An absent
// record value and a null text stand for each other in both directions, so a missing artist stays
// missing, while an empty but non-null one is kept as a present empty text. Only the track is held
// to more: an empty one means no record at all.
std::optional<QString> musicText(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QMWebMusic> QMWebMusic::fromMusic(QMMusic* music)
{
    if (!music)
        return std::nullopt;
    const QString track = music->track();
    if (track.isEmpty())
        return std::nullopt;
    BackingData data;
    data.track = track;
    data.artist = musicText(music->artist());
    data.album = musicText(music->album());
    if (const std::optional<qint16> year = music->albumYear())
        data.albumYear = static_cast<qint64>(*year);
    return QMWebMusic(std::move(data));
}

// Absent texts are set as null strings, which fromMusic reads back as absent.
QMDetachedObject QMWebMusic::entryMusic() const
{
    QMDetachedObject object = newDetachedInstance(QStringLiteral("Music"));
    auto* music = dynamic_cast<QMMusic*>(object.get());
    if (!music)
        return nullptr;
    music->setTrack(m_data.track.value.value_or(QString()));
    music->setArtist(m_data.artist.value.value_or(QString()));
    music->setAlbum(m_data.album.value.value_or(QString()));
    std::optional<qint16> year;
    // The range is checked before narrowing: 40000 does not fit a qint16 and would wrap to -25536,
    // so such a year stays unset.
    if (const std::optional<qint64>& albumYear = m_data.albumYear.value; albumYear
        && *albumYear >= std::numeric_limits<qint16>::min() && *albumYear <= std::numeric_limits<qint16>::max())
        year = static_cast<qint16>(*albumYear);
    music->setAlbumYear(year);
    return object;
}

size_t qHash(const QMWebMusic& music, size_t seed)
{
    const QMWebMusic::BackingData& data = music.backingData();
    return qHashMulti(seed, data.track, data.artist, data.album, data.albumYear);
}

void QMWebMusic::decodeJSON(QMJSONKeyedDecoder& container)
{
    QMJSONDecodeFields(container, m_data);
}

void QMWebMusic::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, m_data);
}
