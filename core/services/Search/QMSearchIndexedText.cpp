// The digests of the texts the index's rows were written with, and the texts lent to the view the
// term lists read them through.
#include "core/services/Search/QMSearchIndexedText.h"

#include "platform/foundation/Digests.h"

#include <sqlite3.h>

namespace {

thread_local QMSearchLentTexts* currentLentTexts = nullptr;

// The text qm_indexed_text last handed SQLite on this thread.
struct LentBuffer {
    const char* bytes = nullptr;
    int length = 0;
};
thread_local LentBuffer lastLent;

void indexedTextFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) != SQLITE_INTEGER) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray* text = QMSearchLentTexts::lentText(sqlite3_value_int64(arguments[0]));
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    // Handed over in place, so that the tokenizer knows the text it is given
    // for an excerpt (QMSearchTokenPlacesScope); the scope outlives the
    // statement that reads it. A text holding a NUL goes as a copy: FTS
    // reads its words only up to there anyway.
    if (text->contains('\0')) {
        sqlite3_result_text(context, text->constData(), int(text->size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_result_text(context, text->constData(), -1, SQLITE_STATIC);
    lastLent = { text->constData(), int(text->size()) };
}

void textDigestFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    sqlite3_result_int64(context, QMSearchTextDigest(QByteArrayView(bytes, sqlite3_value_bytes(arguments[0]))));
}

} // namespace

int registerQMSearchIndexedText(sqlite3* db)
{
    // Not deterministic: the same row's text is lent or not.
    int rc = sqlite3_create_function_v2(
        db, "qm_indexed_text", 1, SQLITE_UTF8, nullptr, indexedTextFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "qm_text_digest", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
            textDigestFunction, nullptr, nullptr, nullptr);
    return rc;
}

qint64 QMSearchTextDigest(QByteArrayView utf8)
{
    const QByteArray sha1 = platform::digest(platform::DigestAlgorithm::sha1, utf8);
    quint64 value = 0;
    for (int i = 0; i < 8 && i < sha1.size(); ++i)
        value = (value << 8) | static_cast<unsigned char>(sha1.at(i));
    return qint64(value);
}

QMSearchLentTexts::QMSearchLentTexts()
    : m_outer(currentLentTexts)
{
    currentLentTexts = this;
}

QMSearchLentTexts::~QMSearchLentTexts()
{
    currentLentTexts = m_outer;
    lastLent = {};
}

bool QMSearchTextIsLentBuffer(const char* input, int length)
{
    return input && input == lastLent.bytes && length == lastLent.length;
}

const QByteArray* QMSearchLentTexts::lentText(qint64 rowID)
{
    if (!currentLentTexts)
        return nullptr;
    const auto found = currentLentTexts->m_texts.constFind(rowID);
    return found == currentLentTexts->m_texts.constEnd() ? nullptr : &*found;
}
