#pragma once
// The index keeps no copy of the texts its entry rows were written with,
// only a digest of each: the store holds the text. Removing a row's words
// from the term lists needs that text once more; the writer hands it in
// (the store's text as last saved, confirmed by the digest) and lends it,
// by row, to the SQL function the view "entry_texts" reads the text column
// through (QMSearchIndexEntryTables.h), for as long as a lending scope on
// its thread lives. Excerpts read the texts of the rows shown the same way.
// SQL functions, registered on every connection to the index:
//   qm_indexed_text(id)   the text lent for row `id` on this thread, NULL
//                         for a row whose text is not lent
//   qm_text_digest(text)  QMSearchTextDigest of the text's UTF-8 (NULL for
//                         NULL)

#include "qmcoreservices_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

struct sqlite3;

// SQLite result code.
QMCORESERVICES_TESTING_EXPORT int registerQMSearchIndexedText(sqlite3* db);

// The first eight bytes of the SHA-1 of `utf8`, as a signed number. Texts
// that differ give different digests but for one chance in 2^64.
QMCORESERVICES_TESTING_EXPORT qint64 QMSearchTextDigest(QByteArrayView utf8);

// Whether `input` is the text qm_indexed_text last handed SQLite on this
// thread, from a lending scope still alive (the buffer itself, not an equal
// text).
QMCORESERVICES_TESTING_EXPORT bool QMSearchTextIsLentBuffer(const char* input, int length);

// Texts lent to qm_indexed_text on the thread that made the scope, until
// the scope ends; a scope made inside another hides the outer one's texts.
class QMCORESERVICES_TESTING_EXPORT QMSearchLentTexts {
public:
    QMSearchLentTexts();
    ~QMSearchLentTexts();
    QMSearchLentTexts(const QMSearchLentTexts&) = delete;
    QMSearchLentTexts& operator=(const QMSearchLentTexts&) = delete;

    void lend(qint64 rowID, QByteArray utf8) { m_texts.insert(rowID, std::move(utf8)); }
    void clear() { m_texts.clear(); }
    // The text lent for `rowID` in the scope in force on this thread; null
    // when none is.
    static const QByteArray* lentText(qint64 rowID);

private:
    QHash<qint64, QByteArray> m_texts;
    QMSearchLentTexts* m_outer;
};
