#pragma once
// The generated store of the statistics and on-this-day benchmarks: three
// visible journals, 100,000 entries about 105 minutes apart over twenty
// years from 2006 (each with two attachments: 200,000 photos, drawings,
// videos and audio recordings), 5,000 tags (two per entry) and 3,000 places
// (two entries in three have one). Written through the object store in
// batches and cached in the build tree (stats-bench-cache/). Also the
// store's table and column names, for the plain SQLite side.

#include "BenchStoreCache.h"

#include <QString>

namespace statsbench {

constexpr int kStatsEntries = 100000;
constexpr int kStatsTags = 5000;
constexpr int kStatsPlaces = 3000;

struct StatsBenchSchema {
    QString entryTable, journalTable, attachmentTable, locationTable;
    QString entryRestriction; // "e" alias; empty when every row is an entry
    QString tagTable, tagName, uuid;
    QString gregorianDay, gregorianMonth, gregorianYear, normalizedDate, creationDate, starred, journal, location;
    QString hidden;
    QString attachmentEntry, isSketch, duration;
    // Z_ENT ranges of the attachment kinds.
    int photoFirst = 0, photoLast = 0, videoFirst = 0, videoLast = 0, audioFirst = 0, audioLast = 0;
    // The entry–tag join table and its entry and tag columns.
    QString tagJoinTable, tagJoinEntry, tagJoinTag;
    QString placeName, localityName, administrativeArea, country, userLabel;
};

struct StatsBenchStore {
    QString file;
    StatsBenchSchema schema;
};

const StatsBenchStore& statsBenchStore(const QString& cacheDirectory);

// Prints the failure with the program's name and exits.
using benchcache::benchStoreFailure;

} // namespace statsbench
