#pragma once
// The music that goes with an entry (its "music" object): track, artist,
// album and album year, each lenient and left out when absent.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QHashFunctions>

#include <optional>

class QMMusic;

class QMCORESYNC_EXPORT QMWebMusic {
public:
    static constexpr const char* jsonTypeName = "QMWebMusic";

    struct BackingData {
        Lenient<QString> track;
        Lenient<QString> artist;
        Lenient<QString> album;
        Lenient<qint64> albumYear;

        static constexpr auto jsonFields()
        {
            return std::make_tuple(QMJSONField { "track", &BackingData::track },
                QMJSONField { "artist", &BackingData::artist }, QMJSONField { "album", &BackingData::album },
                QMJSONField { "albumYear", &BackingData::albumYear });
        }
        bool operator==(const BackingData& other) const = default;
    };

    // For decoding only; records are made from values or music objects.
    QMWebMusic() = default;
    explicit QMWebMusic(BackingData data)
        : m_data(std::move(data))
    {
    }

    // None without music or when its track is missing or empty; else its
    // texts and year (each absent when the music has none).
    static std::optional<QMWebMusic> fromMusic(QMMusic* music);

    // A new detached music object (in no context) with the record's values;
    // absent values stay unset. A year beyond the stored number's range is
    // left unset.
    QMDetachedObject entryMusic() const;

    const std::optional<QString>& track() const { return m_data.track.value; }
    void setTrack(std::optional<QString> value) { m_data.track = std::move(value); }
    const std::optional<QString>& artist() const { return m_data.artist.value; }
    void setArtist(std::optional<QString> value) { m_data.artist = std::move(value); }
    const std::optional<QString>& album() const { return m_data.album.value; }
    void setAlbum(std::optional<QString> value) { m_data.album = std::move(value); }
    const std::optional<qint64>& albumYear() const { return m_data.albumYear.value; }
    void setAlbumYear(std::optional<qint64> value) { m_data.albumYear = value; }
    const BackingData& backingData() const { return m_data; }

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    bool operator==(const QMWebMusic& other) const = default;

private:
    BackingData m_data;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebMusic& music, size_t seed = 0);
