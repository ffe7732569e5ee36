#pragma once
// The entries' texts as the index keeps them beside its term lists: raw
// deflate where that is smaller, else the UTF-8 text itself. Two SQL
// functions over that form, registered on every connection to the index:
//   qm_pack_text(text)     the stored form (a blob, or the text unchanged)
//   qm_unpack_text(value)  the text again (a text value passes through;
//                          NULL stays NULL; a damaged blob is an error)
// The table of the index's entry texts reads its text column through
// qm_unpack_text, so snippets and the removal of an entry's old tokens see
// the text as written.

#include "qmcoreservices_export.h"
#include <QByteArray>

#include <optional>

struct sqlite3;

// SQLite result code.
QMCORESERVICES_TESTING_EXPORT int registerQMSearchTextPacking(sqlite3* db);

// Raw deflate of `text`, or none when it would not be smaller.
QMCORESERVICES_TESTING_EXPORT std::optional<QByteArray> QMSearchPackedText(const QByteArray& text);
// The text of a packed blob; none when the blob is damaged.
QMCORESERVICES_TESTING_EXPORT std::optional<QByteArray> QMSearchUnpackedText(const char* packed, int length);

// Whether `input` is the text qm_unpack_text last handed SQLite on this
// thread and that SQLite still holds (the buffer itself, not an equal text).
QMCORESERVICES_TESTING_EXPORT bool QMSearchTextIsUnpackedBuffer(const char* input, int length);
