// The SQL functions qm_fold, qm_match, qm_length and qm_text, registered on every connection.
#include "platform/objectstore/sql/SQLFunctions.h"

#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/value/PackedText.h"
#include "platform/objectstore/value/TextFolding.h"
#include "platform/objectstore/value/TextOperators.h"

#include <sqlite3.h>

namespace platform {

namespace {

// sqlite3_value_text has to run before sqlite3_value_bytes: it may convert the value to UTF-8, and
// the byte count must be that of the converted text. An integer 120 thus reads as "120" with 3
// bytes. The returned string is a copy, independent of SQLite's buffer.
QString textArgument(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

// A null pointer would make the result SQL NULL, so a null byte array is passed as "".
// SQLITE_TRANSIENT makes SQLite copy the bytes, which die with utf8 on return.
void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text64(context, utf8.isNull() ? "" : utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
        SQLITE_TRANSIENT, SQLITE_UTF8);
}

void fold(sqlite3_context* context, int, sqlite3_value** argv)
{
    // Values other than text pass through with their type, so NULL stays NULL and a number stays a
    // number.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const auto options = ComparisonOptions::fromInt(sqlite3_value_int(argv[1]));
    resultText(context, foldText(textArgument(argv[0]), options));
}

// Counts UTF-16 code units, as the in-memory QString does: SQLite's own
// length() counts code points, one short for every astral character.
void textLength(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, textArgument(argv[0]).size());
}

// A packed text column's value as text; plain values pass unchanged, and a
// damaged packed value reads as NULL.
void unpacked(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_BLOB) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const int length = sqlite3_value_bytes(argv[0]);
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
    // SQLite returns a null pointer for a zero-length blob, so an empty blob also ends as NULL.
    std::optional<QByteArray> utf8 = bytes ? unpackedUtf8(bytes, length) : std::nullopt;
    if (!utf8) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_text64(
        context, utf8->constData(), static_cast<sqlite3_uint64>(utf8->size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The prepared pattern kept with a constant pattern argument between rows.
struct CachedPattern {
    int op;
    int options;
    TextPattern pattern;
};

void match(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int op = sqlite3_value_int(argv[0]);
    const int options = sqlite3_value_int(argv[1]);
    // Answers 0 instead of NULL when either side isn't text, so a NOT around the call yields 1 and
    // not NULL. The range test relies on the text operators standing together in the enum, from
    // BeginsWith to Like.
    if (sqlite3_value_type(argv[2]) != SQLITE_TEXT || sqlite3_value_type(argv[3]) != SQLITE_TEXT
        || op < static_cast<int>(PredicateOperatorType::BeginsWith)
        || op > static_cast<int>(PredicateOperatorType::Like)) {
        sqlite3_result_int(context, 0);
        return;
    }
    const QString value = textArgument(argv[2]);
    // SQLite ties the kept data to the pattern argument alone, so the operator and options are
    // compared too. The pointer is null on the first row, or when SQLite has not kept the data.
    if (auto* cached = static_cast<CachedPattern*>(sqlite3_get_auxdata(context, 3));
        cached && cached->op == op && cached->options == options) {
        sqlite3_result_int(context, cached->pattern.matches(value) ? 1 : 0);
        return;
    }
    // Ownership passes to SQLite through sqlite3_set_auxdata, whose callback deletes the object.
    auto* fresh = new CachedPattern { op, options,
        TextPattern(
            static_cast<PredicateOperatorType>(op), ComparisonOptions::fromInt(options), textArgument(argv[3])) };
    sqlite3_result_int(context, fresh->pattern.matches(value) ? 1 : 0);
    // Last: SQLite may free the pattern before this call returns.
    sqlite3_set_auxdata(context, 3, fresh, [](void* p) { delete static_cast<CachedPattern*>(p); });
}

} // namespace

QMStatus registerObjectStoreFunctions(sqlite3* db)
{
    // SQLITE_DETERMINISTIC holds because each result depends on the arguments alone; the kept
    // pattern only saves work.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "qm_fold", 2, flags, nullptr, fold, nullptr, nullptr, nullptr);
    // Each registration runs only if the one before succeeded, so rc holds the first failure.
    // Functions registered before it stay on the connection.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "qm_match", 4, flags, nullptr, match, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "qm_length", 1, flags, nullptr, textLength, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "qm_text", 1, flags, nullptr, unpacked, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return SQLiteConnection::errorFor(db, rc, QStringLiteral("registering the object store's SQL functions"));
    return {};
}

} // namespace platform
