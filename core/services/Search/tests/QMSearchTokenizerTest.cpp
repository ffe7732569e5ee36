// The search tokenizer driven as SQLite drives it: tokens, byte offsets
// into the input as written, positions.

#include "core/services/Search/QMSearchTokenizer.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct TokenizerToken {
    std::string text;
    int start;
    int end;
    int position;
    bool operator==(const TokenizerToken&) const = default;
};

void PrintTo(const TokenizerToken& token, std::ostream* out)
{
    *out << "{" << token.text << " [" << token.start << "," << token.end << ") @" << token.position << "}";
}

std::vector<TokenizerToken> tokenizeInput(const std::string& input, int length)
{
    const sqlite3_tokenizer_module& module = QMSQLiteTokenizerModule;
    sqlite3_tokenizer* tokenizer = nullptr;
    EXPECT_EQ(module.xCreate(0, nullptr, &tokenizer), SQLITE_OK);
    tokenizer->pModule = &module;
    sqlite3_tokenizer_cursor* cursor = nullptr;
    EXPECT_EQ(module.xOpen(tokenizer, input.c_str(), length, &cursor), SQLITE_OK);
    cursor->pTokenizer = tokenizer;
    std::vector<TokenizerToken> tokens;
    const char* bytes = nullptr;
    int count = 0, start = 0, end = 0, position = 0;
    int rc = SQLITE_OK;
    while ((rc = module.xNext(cursor, &bytes, &count, &start, &end, &position)) == SQLITE_OK)
        tokens.push_back({ std::string(bytes, size_t(count)), start, end, position });
    EXPECT_EQ(rc, SQLITE_DONE);
    module.xClose(cursor);
    module.xDestroy(tokenizer);
    return tokens;
}

std::vector<TokenizerToken> tokenizeInput(const std::string& input)
{
    return tokenizeInput(input, int(input.size()));
}

// The ranges ICU's root word rules give for the whole input, kept where
// something is left once marks, white space and punctuation are set aside.
std::vector<std::pair<int, int>> icuRootWordRanges(const std::string& input)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    UText* text = utext_openUTF8(nullptr, input.data(), int64_t(input.size()), &status);
    words->setText(text, status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    EXPECT_TRUE(U_SUCCESS(status));
    std::vector<std::pair<int, int>> ranges;
    for (int32_t start = words->first(), end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next()) {
        const icu::UnicodeString range
            = nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(input.data() + start, end - start)), status);
        bool kept = false;
        for (int32_t i = 0; i < range.length() && !kept; i += U16_LENGTH(range.char32At(i))) {
            const UChar32 c = range.char32At(i);
            const int8_t type = u_charType(c);
            kept = type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK && !u_isUWhiteSpace(c) && !u_ispunct(c);
        }
        if (kept)
            ranges.emplace_back(start, end);
    }
    words.reset();
    utext_close(text);
    return ranges;
}

} // namespace

TEST(QMSearchTokenizerTest, words_are_folded_and_located_in_the_input_as_written)
{
    const struct {
        const char* input;
        std::vector<TokenizerToken> tokens;
    } cases[] = {
        { "Hello, Wörld!", { { "hello", 0, 5, 0 }, { "world", 7, 13, 1 } } },
        { "!!!", {} },
        { "   ", {} },
        { "", {} },
        // A combining accent goes with its letter; the offsets keep both.
        { "Cafe\xCC\x81 au lait", { { "cafe", 0, 6, 0 }, { "au", 7, 9, 1 }, { "lait", 10, 14, 2 } } },
        { "ÉCOLE", { { "ecole", 0, 6, 0 } } },
        // Punctuation inside a word stays; around it, it goes.
        { "don't «Grüße»", { { "don't", 0, 5, 0 }, { "gruße", 8, 15, 1 } } },
        { "a-b", { { "a", 0, 1, 0 }, { "b", 2, 3, 1 } } },
        // Symbols are not ignored.
        { "$100 🙂", { { "$", 0, 1, 0 }, { "100", 1, 4, 1 }, { "🙂", 5, 9, 2 } } },
        { "E1-F2\nnew line", { { "e1", 0, 2, 0 }, { "f2", 3, 5, 1 }, { "new", 6, 9, 2 }, { "line", 10, 14, 3 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(tokenizeInput(c.input), c.tokens);
    }
}

TEST(QMSearchTokenizerTest, capital_i_folds_by_the_language_of_the_whole_input)
{
    // Turkish lower-cases I to the dotless ı; the language is that of the
    // whole text, not of the word.
    const std::string turkish = "Işıklar çok güzeldi ve herkes mutluydu. Bugün arkadaşlarımla birlikte "
                                "İstanbul'da uzun bir yürüyüş yaptık ve akşam yemeği yedik.";
    const std::vector<TokenizerToken> tokens = tokenizeInput(turkish);
    ASSERT_GE(tokens.size(), 12u);
    // Marks go first (ş → s, İ → I), then the Turkish lower-casing.
    EXPECT_EQ(tokens.front(), (TokenizerToken { "ısıklar", 0, 9, 0 }));
    EXPECT_EQ(tokens[9].text, "ıstanbul'da");
    const std::string english = "I walked to Istanbul with friends and we ate dinner by the water.";
    EXPECT_EQ(tokenizeInput(english).front(), (TokenizerToken { "i", 0, 1, 0 }));
    EXPECT_EQ(tokenizeInput(english)[3], (TokenizerToken { "istanbul", 12, 20, 3 }));
}

TEST(QMSearchTokenizerTest, each_text_keeps_its_own_language_when_tokenized_again)
{
    // Snippets tokenize an entry again for every search: the language found
    // for one text must never answer for another of the same length.
    const std::string turkish = "Işıklar çok güzeldi ve herkes mutluydu. Bugün arkadaşlarımla birlikte "
                                "İstanbul'da uzun bir yürüyüş yaptık ve akşam yemeği yedik.";
    std::string english = "I walked to Istanbul with friends and we ate dinner by the water, then I went home.";
    english.resize(turkish.size(), ' ');
    ASSERT_EQ(english.size(), turkish.size());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(tokenizeInput(turkish).front().text, "ısıklar");
        EXPECT_EQ(tokenizeInput(english).front().text, "i");
        EXPECT_EQ(tokenizeInput(english)[3].text, "istanbul");
    }
}

TEST(QMSearchTokenizerTest, text_too_short_for_a_language_follows_the_users_locale_each_time)
{
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    const struct {
        const char* locale;
        const char* folded;
    } cases[] = { { "tr_TR", "ıda" }, { "en_GB", "ida" }, { "az", "ıda" }, { "de_DE", "ida" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        icu::Locale::setDefault(icu::Locale(c.locale), status);
        ASSERT_TRUE(U_SUCCESS(status));
        const std::vector<TokenizerToken> tokens = tokenizeInput("Ida");
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(tokens.front().text, c.folded);
    }
    icu::Locale::setDefault(previous, status);
}

TEST(QMSearchTokenizerTest, a_colon_joins_letters_only_in_languages_whose_rules_say_so)
{
    // Finnish joins letters across a colon ("EU:n"); a colon beside a digit
    // or a space separates in every language.
    const std::string finnish = "Suomen hallitus kertoi tänään, että EU:n uusi päätös vaikuttaa kaikkiin kuntiin "
                                "ja kaupunkeihin koko maassa. Kokous alkaa kello 7:30 ja kestää koko päivän. "
                                "Huomio: lue tämä ennen kokousta.";
    std::vector<std::string> texts;
    for (const TokenizerToken& token : tokenizeInput(finnish))
        texts.push_back(token.text);
    const auto has = [&](const char* text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has("eu:n"));
    EXPECT_FALSE(has("eu"));
    EXPECT_TRUE(has("7"));
    EXPECT_TRUE(has("30"));
    EXPECT_TRUE(has("huomio"));
    // The same words in English text: the root rules keep them apart.
    const std::vector<TokenizerToken> english = tokenizeInput("We met at the EU:n office at 7:30 in the morning, "
                                                              "as we always do on the first Monday of the month.");
    ASSERT_GE(english.size(), 7u);
    EXPECT_EQ(english[4].text, "eu");
    EXPECT_EQ(english[5].text, "n");
}

TEST(QMSearchTokenizerTest, ascii_text_is_segmented_as_icu_segments_it)
{
    EXPECT_EQ(tokenizeInput("a.b 3.14 e.g. x_y 1,000 c'd 'q' a;b"),
        (std::vector<TokenizerToken> { { "a.b", 0, 3, 0 }, { "3.14", 4, 8, 1 }, { "e.g", 9, 12, 2 },
            { "x_y", 14, 17, 3 }, { "1,000", 18, 23, 4 }, { "c'd", 24, 27, 5 }, { "q", 29, 30, 6 }, { "a", 32, 33, 7 },
            { "b", 34, 35, 8 } }));
    // ASCII text takes a path of its own; the same text followed by a word
    // with a non-ASCII letter goes through ICU. Both give the same tokens.
    std::mt19937 random(7);
    const std::string alphabet = "abcXYZ019_.',;: \t\n\r-!$+\"";
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        for (int n = int(random() % 24); n > 0; --n)
            input += alphabet[random() % alphabet.size()];
        std::vector<TokenizerToken> throughICU = tokenizeInput(input + " \xC3\xA9");
        ASSERT_FALSE(throughICU.empty());
        throughICU.pop_back();
        ASSERT_EQ(tokenizeInput(input), throughICU) << "input: " << input;
    }
}

TEST(QMSearchTokenizerTest, text_mixing_ascii_and_other_characters_is_segmented_as_icu_segments_it)
{
    // Pieces between spaces that are plain ASCII skip ICU; spaces followed
    // by a mark or a joiner, dictionary scripts, flags and marks on their
    // own must still come out as ICU's word rules cut the whole text.
    const char* const pieces[]
        = { "a", "Zo", "I", "19", "_", ".", "'", ",", ";", " ", " ", "  ", "\n", "\r", "-", "!", "\xC3\xA9",
              "e\xCC\x81", "\xCC\x81", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x94", "\xE2\x80\xA6", "\xE2\x80\x8D",
              "\xC2\xA0", "\xC4\xB1", "\xC4\xB0", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2",
              "\xF0\x9F\x99\x82", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\xC3\x9F", "\t" };
    std::mt19937 random(41);
    for (int round = 0; round < 4000; ++round) {
        std::string input;
        for (int n = int(random() % 16); n > 0; --n)
            input += pieces[random() % std::size(pieces)];
        std::vector<std::pair<int, int>> ranges;
        for (const TokenizerToken& token : tokenizeInput(input))
            ranges.emplace_back(token.start, token.end);
        ASSERT_EQ(ranges, icuRootWordRanges(input)) << "input: " << input;
    }
}

TEST(QMSearchTokenizerTest, the_c_locale_segments_as_the_root_rules_do)
{
    // A service started with LANG=C: ICU names the user's locale en_US_POSIX.
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    // Too short for a language: the user's locale chooses the rules.
    const std::vector<TokenizerToken> withColon = tokenizeInput("a.b:c");
    const std::vector<TokenizerToken> plain = tokenizeInput("e.g. file.txt");
    icu::Locale::setDefault(previous, status);
    EXPECT_EQ(withColon, (std::vector<TokenizerToken> { { "a.b", 0, 3, 0 }, { "c", 4, 5, 1 } }));
    EXPECT_EQ(plain, (std::vector<TokenizerToken> { { "e.g", 0, 3, 0 }, { "file.txt", 5, 13, 1 } }));
}

TEST(QMSearchTokenizerTest, negative_length_reads_to_the_terminating_zero)
{
    EXPECT_EQ(
        tokenizeInput("Two words", -1), (std::vector<TokenizerToken> { { "two", 0, 3, 0 }, { "words", 4, 9, 1 } }));
    EXPECT_EQ(tokenizeInput("Two words", 3), (std::vector<TokenizerToken> { { "two", 0, 3, 0 } }));
}

TEST(QMSearchTokenizerTest, input_that_is_not_utf8_gives_no_tokens)
{
    // A lone or stray byte, a cut sequence, a surrogate, overlong forms and
    // values above U+10FFFF.
    for (const char* input : { "abc \xFF\xFE def", "\xC3", "ok \xED\xA0\x80", "a \x80 b", "\xC0\x80", "\xC1\xBF",
             "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
             "word \xF0\x9F\x99", "\xE2\x80 x" }) {
        SCOPED_TRACE(input);
        EXPECT_TRUE(tokenizeInput(input).empty());
    }
    // The edges of what is well formed still give their tokens.
    for (const char* input : { "\xC2\x80x", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
             "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "caf\xC3\xA9 \xF0\x9F\x99\x82" }) {
        SCOPED_TRACE(input);
        EXPECT_FALSE(tokenizeInput(input).empty());
    }
}

TEST(QMSearchTokenizerTest, registers_on_a_connection_and_indexes_through_fts3)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    EXPECT_EQ(registerQMSQLiteTokenizer(db), SQLITE_OK);
    // The registration does not leave the two-argument form open to SQL.
    int enabled = -1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, -1, &enabled);
    int defaultEnabled = -1;
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &other), SQLITE_OK);
        sqlite3_db_config(other, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, -1, &defaultEnabled);
        sqlite3_close(other);
    }
    EXPECT_EQ(enabled, defaultEnabled);

    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE VIRTUAL TABLE t USING fts3(body, tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"
                  "CREATE VIRTUAL TABLE plain USING fts3(body);"
                  "INSERT INTO t(body) VALUES('Crème Brûlée');",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_TRUE(tableUsesTokenizer(db, QStringLiteral("t")));
    EXPECT_FALSE(tableUsesTokenizer(db, QStringLiteral("plain")));
    EXPECT_FALSE(tableUsesTokenizer(db, QStringLiteral("missing")));
    EXPECT_TRUE(upgradeSearchTable(db, QStringLiteral("t")));
    EXPECT_FALSE(upgradeSearchTable(db, QStringLiteral("t); DROP TABLE t; --")));

    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE body MATCH ?", -1, &query, nullptr), SQLITE_OK);
    sqlite3_bind_text(query, 1, "BRULEE", -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), 1);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

TEST(QMSearchTokenizerTest, this_sqlite_has_what_the_index_needs)
{
    EXPECT_TRUE(QMSearchIndexMissingSQLiteFeature().isEmpty()) << QMSearchIndexMissingSQLiteFeature().toStdString();
}
