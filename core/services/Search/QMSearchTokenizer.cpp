// The search tokenizer registered with FTS3: word breaks, folding, place scopes, and checks of
// which tables use it.
#include "core/services/Search/QMSearchTokenizer.h"
#include "core/services/Search/QMSearchTokenizerLanguage.h"
#include "core/services/Search/QMSearchTokenizerWords.h"
#include "core/services/Search/QMSearchIndexedText.h"

#include <sqlite3.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unicode/utext.h>

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct QMTokenizerInstance {
    sqlite3_tokenizer base;
};

// Word iterators are costly to make and every query opens a cursor: each
// thread keeps the ones it made, by locale, and a cursor borrows one.
struct QMTokenizerIteratorPool {
    std::vector<std::pair<std::string, std::unique_ptr<icu::BreakIterator>>> idle;

    std::unique_ptr<icu::BreakIterator> take(const icu::Locale& locale)
    {
        const std::string name = locale.getName();
        for (auto it = idle.begin(); it != idle.end(); ++it) {
            if (it->first == name) {
                std::unique_ptr<icu::BreakIterator> iterator = std::move(it->second);
                idle.erase(it);
                return iterator;
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createWordInstance(locale, status));
        if (U_FAILURE(status))
            return nullptr;
        return iterator;
    }

    void giveBack(const icu::Locale& locale, std::unique_ptr<icu::BreakIterator> iterator)
    {
        // A handful per thread covers the languages of one index.
        if (iterator && idle.size() < 8)
            idle.emplace_back(locale.getName(), std::move(iterator));
    }
};

QMTokenizerIteratorPool& tokenizerIteratorPool()
{
    thread_local QMTokenizerIteratorPool pool;
    return pool;
}

struct QMTokenizerCursor {
    sqlite3_tokenizer_cursor base;
    UText* text = nullptr; // over the caller's UTF-8, not copied
    const char* input = nullptr;
    int32_t length = 0;
    // The locale of the input's best language, found on first need.
    bool localeKnown = false;
    // Made only when needed: a default locale costs a lock and copies, and
    // every snippet opens a cursor.
    std::optional<icu::Locale> locale;
    bool turkic = false;
    // ICU's word iterator, or none for ASCII input that the root rules
    // segment (QMSearchTokenizerWords.h).
    std::unique_ptr<icu::BreakIterator> iterator;
    std::optional<icu::Locale> iteratorLocale;
    bool ascii = false;
    // Other input under the root rules: its ASCII pieces are segmented
    // without ICU (nextMixedRange).
    bool mixed = false;
    int32_t pieceEnd = 0;
    bool pieceByICU = false;
    bool done = false;
    int32_t rangeStart = 0;
    int32_t tokenCount = 0;
    // Only where tokens are found, not what they fold to (QMSearchTokenPlacesScope).
    bool placesOnly = false;
    std::string buffer;
    icu::UnicodeString scratch;
};

// White space and newlines together with the Unicode punctuation categories;
// symbols, digits and letters are not ignored.
bool isIgnoredCharacter(UChar32 c)
{
    return u_isUWhiteSpace(c) || u_ispunct(c);
}

const std::array<bool, 128>& ignoredASCII()
{
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t {};
        for (int c = 0; c < 128; ++c)
            t[size_t(c)] = isIgnoredCharacter(c);
        return t;
    }();
    return table;
}

// Well-formed UTF-8 as ICU converts it: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short. Every snippet checks its
// entry's text, so this runs without converting it.
bool isValidUTF8(const char* bytes, int32_t length)
{
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    const auto continuation = [&](int32_t at) { return at < length && (text[at] & 0xC0) == 0x80; };
    for (int32_t i = 0; i < length;) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            i += std::max<int32_t>(1, QMSearchTokenizerASCIIPrefix(bytes + i, length - i));
            continue;
        }
        int32_t size = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            size = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            size = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            size = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + 1 >= length || text[i + 1] < low || text[i + 1] > high)
            return false;
        for (int32_t k = 2; k < size; ++k) {
            if (!continuation(i + k))
                return false;
        }
        i += size;
    }
    return true;
}

// The user's locale. ICU reads the C locale ("C", "C.UTF-8", as services
// often run) as en_US_POSIX, whose word rules split "a.b": that locale says
// no more than "no preference", so the root rules serve it.
icu::Locale userTokenizerLocale()
{
    const icu::Locale& user = icu::Locale::getDefault();
    return std::strstr(user.getName(), "POSIX") ? icu::Locale::getRoot() : user;
}

// The locale of the input's best language, else the user's.
icu::Locale tokenizerLocale(const char* bytes, int32_t length)
{
    const std::string language = QMSearchTokenizerTextLanguage(bytes, length);
    return language.empty() ? userTokenizerLocale() : icu::Locale(language.c_str());
}

// Lower-casing differs between locales only for Turkic languages, and there
// only for "I" (what is left of "İ" and the other I-forms once their marks
// are gone). The input's language is looked for when a token holds one: the
// tokens are those of a cursor that always knew it.
const icu::Locale& cursorLocale(QMTokenizerCursor& cursor)
{
    if (!cursor.localeKnown) {
        cursor.locale = tokenizerLocale(cursor.input, cursor.length);
        const char* language = cursor.locale->getLanguage();
        cursor.turkic = !std::strcmp(language, "tr") || !std::strcmp(language, "az");
        cursor.localeKnown = true;
    }
    return *cursor.locale;
}

// Plain ASCII folding in one pass: trimmed and lower-cased into the
// cursor's buffer. 1 when folded, 0 when nothing is left, -1 when the range
// needs the full path: a byte that is not ASCII, or an "I" in Turkic text
// (lower-cased there to a dotless letter).
int foldASCIIRange(QMTokenizerCursor& cursor, const char* bytes, int32_t length)
{
    const std::array<bool, 128>& ignored = ignoredASCII();
    int32_t begin = 0;
    int32_t end = length;
    for (; begin < end; ++begin) {
        const auto c = static_cast<unsigned char>(bytes[begin]);
        if (c >= 0x80)
            return -1;
        if (!ignored[c])
            break;
    }
    for (; end > begin; --end) {
        const auto c = static_cast<unsigned char>(bytes[end - 1]);
        if (c >= 0x80)
            return -1;
        if (!ignored[c])
            break;
    }
    if (begin == end)
        return 0;
    cursor.buffer.resize(size_t(end - begin));
    char* out = cursor.buffer.data();
    bool capitalI = false;
    for (int32_t i = begin; i < end; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80)
            return -1;
        capitalI = capitalI || c == 'I';
        *out++ = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (capitalI) {
        cursorLocale(cursor);
        if (cursor.turkic)
            return -1;
    }
    return 1;
}

// Folds one range as the index stores it: combining marks removed,
// lower-cased for the locale, ignored characters trimmed at both ends.
// Writes the UTF-8 form into the cursor's buffer; false when nothing is left.
// Without `cased` the case stays: whether anything is left does not depend
// on it, and the locale it needs costs a look at the input's language.
bool foldRange(QMTokenizerCursor& cursor, const char* bytes, int32_t length, bool cased = true)
{
    if (const int folded = foldASCIIRange(cursor, bytes, length); folded >= 0)
        return folded == 1;

    // Dashes, quotes and ellipses between words are ranges of their own:
    // when every character would be removed or trimmed, nothing is left.
    bool onlyIgnored = true;
    for (int32_t i = 0; i < length && onlyIgnored;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        const int8_t type = c < 0 ? int8_t(U_UNASSIGNED) : u_charType(c);
        onlyIgnored = c >= 0 && (isIgnoredCharacter(c) || type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK);
    }
    if (onlyIgnored)
        return false;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return false;
    icu::UnicodeString& text = cursor.scratch;
    nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(bytes, length)), text, status);
    if (U_FAILURE(status))
        return false;
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        const int8_t type = u_charType(c);
        if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK)
            stripped.append(c);
        i += U16_LENGTH(c);
    }
    text = nfc->normalize(stripped, status);
    if (U_FAILURE(status))
        return false;
    if (cased)
        text.toLower(text.indexOf(UChar(u'I')) >= 0 ? cursorLocale(cursor) : icu::Locale::getRoot());

    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && isIgnoredCharacter(text.char32At(begin)))
        begin += U16_LENGTH(text.char32At(begin));
    while (end > begin) {
        const int32_t last = text.moveIndex32(end, -1);
        if (!isIgnoredCharacter(text.char32At(last)))
            break;
        end = last;
    }
    if (begin == end)
        return false;
    cursor.buffer.clear();
    icu::StringByteSink<std::string> sink(&cursor.buffer);
    text.tempSubStringBetween(begin, end).toUTF8(sink);
    return cursor.buffer.size() <= size_t(INT_MAX);
}

// Whether the range holds a token, as foldRange would find, without folding
// it where it is plain ASCII: such a range is empty only when every byte is
// ignored, whatever the language.
bool rangeHasToken(QMTokenizerCursor& cursor, const char* bytes, int32_t length)
{
    const std::array<bool, 128>& ignored = ignoredASCII();
    bool found = false;
    for (int32_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80)
            return foldRange(cursor, bytes, length, false);
        found = found || !ignored[c];
    }
    return found;
}

thread_local int tokenPlacesScopes = 0;

int tokenizerCreate(int, const char* const*, sqlite3_tokenizer** tokenizer)
{
    auto* instance = new (std::nothrow) QMTokenizerInstance {};
    if (!instance)
        return SQLITE_NOMEM;
    *tokenizer = &instance->base;
    return SQLITE_OK;
}

int tokenizerDestroy(sqlite3_tokenizer* tokenizer)
{
    delete reinterpret_cast<QMTokenizerInstance*>(tokenizer);
    return SQLITE_OK;
}

// ICU's word rules of a language differ from the root rules only for a
// colon between letters (Finnish and Swedish join them): only then does the
// language choose the rules. Any byte of a non-ASCII character counts as a
// letter (it may be one, or a mark that goes with the letter before it).
bool wordRulesNeedLocale(const char* input, int32_t length)
{
    const auto letterByte = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z');
    };
    for (int32_t at = 1; at + 1 < length; ++at) {
        const void* colon = std::memchr(input + at, ':', size_t(length - 1 - at));
        if (!colon)
            return false;
        at = int32_t(static_cast<const char*>(colon) - input);
        if (letterByte(input[at - 1]) && letterByte(input[at + 1]))
            return true;
    }
    return false;
}

std::atomic<long long> textsOpened { 0 };

int tokenizerOpen(sqlite3_tokenizer*, const char* input, int length, sqlite3_tokenizer_cursor** result)
{
    textsOpened.fetch_add(1, std::memory_order_relaxed);
    auto* cursor = new (std::nothrow) QMTokenizerCursor {};
    if (!cursor)
        return SQLITE_NOMEM;
    if (!input)
        length = 0;
    else if (length < 0)
        length = int(std::strlen(input));
    cursor->input = input;
    cursor->length = length;
    cursor->placesOnly = tokenPlacesScopes > 0 && QMSearchTextIsLentBuffer(input, length);
    const int32_t asciiPrefix = length > 0 ? QMSearchTokenizerASCIIPrefix(input, length) : 0;
    // Text that is not UTF-8 gives no tokens.
    if (length == 0 || (asciiPrefix < length && !isValidUTF8(input + asciiPrefix, length - asciiPrefix))) {
        cursor->done = true;
    } else {
        const bool needLocale = wordRulesNeedLocale(input, length);
        cursor->ascii = asciiPrefix == length && !needLocale;
        cursor->mixed = !cursor->ascii && !needLocale;
        if (!cursor->ascii) {
            cursor->iteratorLocale = needLocale ? cursorLocale(*cursor) : icu::Locale::getRoot();
            UErrorCode status = U_ZERO_ERROR;
            cursor->text = utext_openUTF8(nullptr, input, length, &status);
            cursor->iterator = tokenizerIteratorPool().take(*cursor->iteratorLocale);
            if (U_SUCCESS(status) && cursor->iterator) {
                cursor->iterator->setText(cursor->text, status);
                cursor->iterator->first();
            }
            if (U_FAILURE(status) || !cursor->iterator)
                cursor->done = true;
        }
    }
    *result = &cursor->base;
    return SQLITE_OK;
}

int tokenizerClose(sqlite3_tokenizer_cursor* base)
{
    auto* cursor = reinterpret_cast<QMTokenizerCursor*>(base);
    if (cursor->iterator) {
        // The pooled iterator must not keep pointing at the caller's bytes.
        cursor->iterator->setText(icu::UnicodeString());
        tokenizerIteratorPool().giveBack(*cursor->iteratorLocale, std::move(cursor->iterator));
    }
    if (cursor->text)
        utext_close(cursor->text);
    delete cursor;
    return SQLITE_OK;
}

// Under the root rules a word break always falls before a run of spaces,
// and after it unless a mark or a joiner (never ASCII) follows: the input
// splits there into pieces. A piece of ASCII is segmented without ICU; a
// piece holding other bytes (with the spaces before it when it begins with
// one) gets the ranges of the word iterator over the whole input.
bool nextMixedRange(QMTokenizerCursor& cursor, int32_t& start, int32_t& end)
{
    const char* input = cursor.input;
    const int32_t length = cursor.length;
    start = cursor.rangeStart;
    if (start >= length)
        return false;
    if (start >= cursor.pieceEnd) {
        int32_t word = start;
        while (word < length && input[word] == ' ')
            ++word;
        const bool marksFollowSpaces = word > start && word < length && static_cast<unsigned char>(input[word]) >= 0x80;
        if (word > start && !marksFollowSpaces) {
            cursor.pieceEnd = word;
            cursor.pieceByICU = false;
        } else {
            // The word runs to the next space; every snippet walks its
            // entry's text here, so both scans go a word at a time.
            const void* space = std::memchr(input + word, ' ', size_t(length - word));
            const int32_t wordEnd = space ? int32_t(static_cast<const char*>(space) - input) : length;
            cursor.pieceEnd = wordEnd;
            cursor.pieceByICU = QMSearchTokenizerASCIIPrefix(input + word, wordEnd - word) < wordEnd - word;
        }
    }
    if (cursor.pieceByICU)
        end = cursor.iterator->current() == start ? cursor.iterator->next() : cursor.iterator->following(start);
    else
        end = QMSearchTokenizerASCIIRangeEnd(input, cursor.pieceEnd, start);
    if (end == icu::BreakIterator::DONE || end <= start)
        return false;
    cursor.rangeStart = end;
    return true;
}

// The next range of words or of the text between them; false at the end.
bool nextRange(QMTokenizerCursor& cursor, int32_t& start, int32_t& end)
{
    if (cursor.done)
        return false;
    if (cursor.ascii) {
        if (cursor.rangeStart >= cursor.length)
            return false;
        start = cursor.rangeStart;
        end = cursor.rangeStart = QMSearchTokenizerASCIIRangeEnd(cursor.input, cursor.length, start);
        return true;
    }
    if (cursor.mixed)
        return nextMixedRange(cursor, start, end);
    start = cursor.iterator->current();
    end = cursor.iterator->next();
    return end != icu::BreakIterator::DONE;
}

int tokenizerNextToken(
    sqlite3_tokenizer_cursor* base, const char** token, int* byteCount, int* startOffset, int* endOffset, int* position)
{
    auto* cursor = reinterpret_cast<QMTokenizerCursor*>(base);
    int32_t start = 0;
    int32_t end = 0;
    while (nextRange(*cursor, start, end)) {
        // Both kinds of ranges count bytes of the caller's UTF-8 input.
        if (cursor->placesOnly) {
            if (!rangeHasToken(*cursor, cursor->input + start, end - start))
                continue;
            // Snippets read no token text; the range itself stands in.
            *token = cursor->input + start;
            *byteCount = end - start;
            *startOffset = start;
            *endOffset = end;
            *position = cursor->tokenCount++;
            return SQLITE_OK;
        }
        if (!foldRange(*cursor, cursor->input + start, end - start))
            continue;
        *token = cursor->buffer.data();
        *byteCount = int(cursor->buffer.size());
        *startOffset = start;
        *endOffset = end;
        *position = cursor->tokenCount++;
        return SQLITE_OK;
    }
    cursor->done = true;
    return SQLITE_DONE;
}

} // namespace

QMSearchTokenPlacesScope::QMSearchTokenPlacesScope()
{
    ++tokenPlacesScopes;
}

QMSearchTokenPlacesScope::~QMSearchTokenPlacesScope()
{
    --tokenPlacesScopes;
}

QMSearchTokenizerWork QMSearchTokenizerWorkDone()
{
    return { textsOpened.load(std::memory_order_relaxed), QMSearchTokenizerLanguageDetections() };
}

const sqlite3_tokenizer_module QMSQLiteTokenizerModule = {
    0,
    tokenizerCreate,
    tokenizerDestroy,
    tokenizerOpen,
    tokenizerClose,
    tokenizerNextToken,
};

int registerQMSQLiteTokenizer(sqlite3* db)
{
    // The two-argument form hands SQLite a function table by address; it is
    // allowed only for this call, so SQL run later on the connection cannot
    // install one of its own.
    int wasEnabled = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, -1, &wasEnabled);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 1, nullptr);
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT fts3_tokenizer(?, ?)", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        const sqlite3_tokenizer_module* module = &QMSQLiteTokenizerModule;
        sqlite3_bind_text(statement, 1, QMSQLiteTokenizerName, -1, SQLITE_STATIC);
        sqlite3_bind_blob(statement, 2, &module, sizeof(module), SQLITE_TRANSIENT);
        sqlite3_step(statement);
        rc = sqlite3_finalize(statement);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, wasEnabled, nullptr);
    return rc;
}

bool tableUsesTokenizer(sqlite3* db, const QString& tableName)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE name = ?", -1, &statement, nullptr)
        != SQLITE_OK)
        return false;
    const QByteArray name = tableName.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    bool uses = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const QByteArray option = QByteArrayLiteral("tokenize=") + QMSQLiteTokenizerName + ',';
        uses = sql && std::strstr(sql, option.constData());
    }
    sqlite3_finalize(statement);
    return uses;
}

bool upgradeSearchTable(sqlite3* db, const QString& tableName)
{
    // The FTS command names the table in the SQL text itself.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(tableName).hasMatch())
        return false;
    const QByteArray sql = QStringLiteral("INSERT INTO %1(%1) VALUES('rebuild')").arg(tableName).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return false;
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

QString QMSearchIndexMissingSQLiteFeature()
{
    if (!sqlite3_compileoption_used("ENABLE_FTS3") && !sqlite3_compileoption_used("ENABLE_FTS4"))
        return QStringLiteral("SQLite was built without FTS3 (SQLITE_ENABLE_FTS3)");
    // Without it "-" before an identifier group would read as NOT.
    if (!sqlite3_compileoption_used("ENABLE_FTS3_PARENTHESIS"))
        return QStringLiteral(
            "SQLite was built without the enhanced FTS query syntax (SQLITE_ENABLE_FTS3_PARENTHESIS)");
    return {};
}
