#pragma once
// A journal entry: its identity, dates, text, media, tags and the lookups
// and predicates over entries. The behaviour is split by subject across
// QMEntry*.cpp files; each section below lists the members of one subject.

#include "_QMEntry.h"

class QMEntry : public _QMEntry {
public:
    // ---- Schema, insert and save lifecycle, change identifiers ----

    // ---- end of lifecycle ----

    // ---- Dates, time zones and calendar keys ----

    // ---- end of dates ----

    // ---- Text and entry links ----

    // ---- end of text ----

    // ---- Metadata fetching, tags, hashtags and copies ----

    // ---- end of metadata ----

    // ---- Embedded media and attachments ----

    // ---- end of media ----

    // ---- Date-ordered queries, year lists and device lists ----

    // ---- end of queries ----

    // ---- Predicates, counts and lookups ----

    // ---- end of predicates ----

    // ---- JSON properties, derived values, user activities and pasteboard ----

    // ---- end of JSON ----
};
