// JSON coding: snake case both ways, strict plain values, exact integers, compact ordered output
// and non-finite numbers.
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace qm_json_coding_test {

// One field under "v", of any type.
template <typename T> struct Box {
    T v {};
    // The type of v selects the decoding rule, which lets one struct exercise plain values,
    // containers and optionals alike.
    void decodeJSON(QMJSONKeyedDecoder& container) { container.decode("v", v); }
    void encodeJSON(QMJSONKeyedEncoder& container) const { container.encode("v", v); }
};

// Decodes a whole object and hands back only its field. Failures of the object itself, such as
// broken JSON or an array at the top, come back through the same result as failures of the value.
template <typename T> QMResult<T> decodeBox(const char* json)
{
    QMResult<Box<T>> box = QMJSONFromBasaltData<Box<T>>(QByteArray(json));
    if (!box)
        return box.error();
    return box->v;
}

// Gives no kind for an error that is not a coding error, so a comparison with an expected kind
// fails instead of reading something that is not there.
std::optional<QMJSONCodingErrorKind> kindOf(const QMError& error)
{
    std::optional<QMJSONCodingError> coding = QMJSONCodingError::fromError(error);
    if (!coding)
        return std::nullopt;
    return coding->kind;
}

constexpr auto typeMismatch = QMJSONCodingErrorKind::typeMismatch;
constexpr auto valueNotFound = QMJSONCodingErrorKind::valueNotFound;
constexpr auto keyNotFound = QMJSONCodingErrorKind::keyNotFound;
constexpr auto dataCorrupted = QMJSONCodingErrorKind::dataCorrupted;
constexpr auto invalidValue = QMJSONCodingErrorKind::invalidValue;

// A new word starts at a capital, and a run of capitals stays together except for its last letter
// when a lowercase letter follows: myURLProperty gives my, URL, Property. The same rule splits
// entryIDs into entry, I, Ds. The first character is passed over in the search for capitals, which
// is why URLString becomes u_rl_string.
TEST(QMJSONCoding, snake_case_encoding_follows_the_word_rules)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        { "", "" },
        { "cursor", "cursor" },
        { "journalOrder", "journal_order" },
        { "journalID", "journal_id" },
        { "ownerPublicKeyHMAC", "owner_public_key_hmac" },
        { "v2Key", "v2_key" },
        { "myURLProperty", "my_url_property" },
        { "URLString", "u_rl_string" },
        { "_leading", "_leading" },
        { "trailing_", "trailing_" },
        { "_privateValue_", "_private_value_" },
        { "private_journal_order", "private_journal_order" },
        { "a1B2", "a1_b2" },
        { "X", "x" },
        { "entryIDs", "entry_i_ds" },
        { "étéÉcole", "été_école" },
    };
    // Names are read as UTF-8, since the last case has accented letters: É must count as a capital
    // and be lowered to é.
    for (const auto& c : cases)
        EXPECT_EQ(QMJSONConvertToSnakeCase(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

// A key that has no underscore between words is returned as it is, so journalOrder keeps its
// capital. Otherwise the first piece is lowered and the later ones are capitalised, as in
// USER_NAME to userName. Underscores at either end are kept and doubled ones inside collapse. The
// way back is not exact: journalID is written as journal_id, which reads as journalId.
TEST(QMJSONCoding, snake_case_decoding_joins_the_pieces)
{
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        { "", "" },
        { "___", "___" },
        { "cursor", "cursor" },
        { "journalOrder", "journalOrder" },
        { "journal_order", "journalOrder" },
        { "journal_id", "journalId" },
        { "owner_public_key_hmac", "ownerPublicKeyHmac" },
        { "USER_NAME", "userName" },
        { "_leading_key", "_leadingKey" },
        { "trailing_key__", "trailingKey__" },
        { "double__underscore", "doubleUnderscore" },
        { "_single_", "_single_" },
        { "v2_key", "v2Key" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMJSONConvertFromSnakeCase(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.key;
}

TEST(QMJSONCoding, plain_values_are_read_strictly)
{
    struct Case {
        const char* json;
        // Type-erased so that one table can hold cases that decode to different types.
        std::function<QMStatus(const char*)> decode;
        // Empty means that the decoding must succeed.
        std::optional<QMJSONCodingErrorKind> failure;
    };
    // The sample serves only to name the type T; its value is never used. The inner function drops
    // the decoded value and keeps success or the error, so the table checks acceptance and not
    // content.
    const auto as = [](auto sample) {
        using T = decltype(sample);
        return [](const char* json) -> QMStatus {
            QMResult<T> result = decodeBox<T>(json);
            if (!result)
                return result.error();
            return {};
        };
    };
    // Integers must fit their type exactly: 12.0 passes as 12, 1.5 does not, 2147483648 is one
    // more than a 32-bit int can hold, and 9223372036854775808 is one more than a qint64 can.
    // These are corrupted data, whereas a string or a boolean in place of a number is a type
    // mismatch. A null and a missing key are separate errors for plain types, and both are
    // accepted for an optional. Base64 needs its padding and allows no stray characters, line
    // breaks or URL-style letters.
    const Case cases[] = {
        { R"({"v":true})", as(bool()), std::nullopt },
        { R"({"v":1})", as(bool()), typeMismatch },
        { R"({"v":"true"})", as(bool()), typeMismatch },
        { R"({"v":null})", as(bool()), valueNotFound },
        { R"({})", as(bool()), keyNotFound },
        { R"({"v":12})", as(qint64()), std::nullopt },
        { R"({"v":12.0})", as(qint64()), std::nullopt },
        { R"({"v":1.5})", as(qint64()), dataCorrupted },
        { R"({"v":true})", as(qint64()), typeMismatch },
        { R"({"v":"12"})", as(qint64()), typeMismatch },
        { R"({"v":9223372036854775808})", as(qint64()), dataCorrupted },
        { R"({"v":1e300})", as(qint64()), dataCorrupted },
        { R"({"v":2147483648})", as(int()), dataCorrupted },
        { R"({"v":-1})", as(quint32()), dataCorrupted },
        { R"({"v":2.5})", as(double()), std::nullopt },
        { R"({"v":3})", as(double()), std::nullopt },
        { R"({"v":"NaN"})", as(double()), typeMismatch },
        { R"({"v":false})", as(double()), typeMismatch },
        { R"({"v":1e39})", as(float()), dataCorrupted },
        { R"({"v":"x"})", as(QString()), std::nullopt },
        { R"({"v":5})", as(QString()), typeMismatch },
        { R"({"v":"aGk="})", as(QByteArray()), std::nullopt },
        { R"({"v":""})", as(QByteArray()), std::nullopt },
        { R"({"v":"aGk"})", as(QByteArray()), dataCorrupted },
        { R"({"v":"a=Gk"})", as(QByteArray()), dataCorrupted },
        { R"({"v":"aG k="})", as(QByteArray()), dataCorrupted },
        { R"({"v":"aGk*"})", as(QByteArray()), dataCorrupted },
        { R"({"v":"aGk=\n"})", as(QByteArray()), dataCorrupted },
        { R"({"v":"aG-_"})", as(QByteArray()), dataCorrupted },
        { R"({"v":1700000000123})", as(QDateTime()), std::nullopt },
        { R"({"v":"1700000000123"})", as(QDateTime()), typeMismatch },
        { R"({"v":"2023-11-14T22:13:20Z"})", as(QDateTime()), typeMismatch },
        { R"({"v":1e300})", as(QDateTime()), dataCorrupted },
        { R"({"v":[1,2]})", as(QList<int>()), std::nullopt },
        { R"({"v":[1,"2"]})", as(QList<int>()), typeMismatch },
        { R"({"v":{"a":1}})", as(QList<int>()), typeMismatch },
        { R"({"v":{"a":1}})", as(std::map<QString, qint64>()), std::nullopt },
        { R"({"v":null})", as(std::optional<qint64>()), std::nullopt },
        { R"({})", as(std::optional<qint64>()), std::nullopt },
        { R"({"v":"1"})", as(std::optional<qint64>()), typeMismatch },
        { R"({"v":"https://example.com/a?b=1"})", as(QUrl()), std::nullopt },
        { R"({"v":""})", as(QUrl()), dataCorrupted },
        { R"({"v":1)", as(bool()), dataCorrupted },
        { R"([1])", as(bool()), typeMismatch },
    };
    // The loop keeps going after an unexpected failure of a good case, but stops the test when a
    // bad case succeeds, because there is then no error to inspect.
    for (const Case& c : cases) {
        QMStatus status = c.decode(c.json);
        if (!c.failure) {
            EXPECT_TRUE(status.ok()) << c.json << " " << status.error().description().toStdString();
            continue;
        }
        ASSERT_FALSE(status.ok()) << c.json;
        EXPECT_EQ(kindOf(status.error()), c.failure) << c.json;
        // Coding errors are reported in the Cocoa error domain whatever their kind.
        EXPECT_EQ(status.error().domain(), QMCocoaErrorDomain);
    }
}

TEST(QMJSONCoding, integers_travel_exactly)
{
    // 9007199254740993 is 2^53 + 1, the first positive integer that a double cannot hold; a detour
    // through double would turn it into 9007199254740992. The limits of qint64 check both ends of
    // the range.
    const qint64 values[] = { std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
        9007199254740993LL, -9007199254740993LL, 0 };
    for (qint64 value : values) {
        QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(Box<qint64> { value });
        ASSERT_TRUE(encoded.ok());
        EXPECT_EQ(*encoded, QByteArray("{\"v\":") + QByteArray::number(value) + "}");
        QMResult<qint64> decoded = decodeBox<qint64>(encoded->constData());
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(*decoded, value);
    }
    // This is beyond the largest qint64, so unsigned values need their own path and may not be
    // read as signed first.
    QMResult<quint64> big = decodeBox<quint64>(R"({"v":18446744073709551615})");
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(*big, std::numeric_limits<quint64>::max());
}

// Mixes required fields, optionals, bytes and containers, so one value shows the order, the
// omissions and the round trip together.
struct Sample {
    QString name;
    std::optional<QString> note;
    std::optional<QDateTime> when;
    QByteArray bytes;
    double score = 0;
    QList<qint64> counts;
    std::map<QString, QString> labels;

    void decodeJSON(QMJSONKeyedDecoder& c)
    {
        c.decode("name", name);
        // An optional field tolerates a missing key; the plain fields around it make the decoding
        // fail.
        c.decode("note", note);
        c.decode("when", when);
        c.decode("bytes", bytes);
        c.decode("score", score);
        c.decode("counts", counts);
        c.decode("labels", labels);
    }
    void encodeJSON(QMJSONKeyedEncoder& c) const
    {
        // The order of these calls is the order of the keys in the output, and the tests compare
        // that text exactly. Moving a line changes the expected JSON.
        c.encode("name", name);
        c.encode("note", note);
        c.encode("when", when);
        c.encode("bytes", bytes);
        c.encode("score", score);
        c.encode("counts", counts);
        c.encode("labels", labels);
    }
    // Compares the members one by one, so a field added to the struct but forgotten in either
    // coding method can show up in the round trip.
    bool operator==(const Sample&) const = default;
};

TEST(QMJSONCoding, encoding_is_compact_ordered_and_leaves_absent_fields_out)
{
    Sample sample;
    // The quotes must be escaped in the output, but the slash must not.
    sample.name = QStringLiteral("a/\"b\"");
    sample.bytes = QByteArray("hi");
    sample.score = 1.5;
    sample.counts = { 1, 2 };
    sample.labels = { { QStringLiteral("someKey"), QStringLiteral("x") } };
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(sample);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(*encoded,
        QByteArray(R"({"name":"a/\"b\"","bytes":"aGk=","score":1.5,"counts":[1,2],"labels":{"someKey":"x"}})"));

    // Once set, both optionals appear at their place in the call order, between name and bytes,
    // and not at the end.
    sample.note = QStringLiteral("n");
    sample.when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    encoded = QMJSONEncoder::basaltRecordEncoder().encode(sample);
    ASSERT_TRUE(encoded.ok());
    EXPECT_TRUE(encoded->contains(R"("note":"n","when":1700000000123,)")) << encoded->constData();

    QMResult<Sample> decoded = QMJSONFromBasaltData<Sample>(*encoded);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, sample);
}

TEST(QMJSONCoding, non_finite_numbers_cannot_be_encoded)
{
    const double values[]
        = { std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
    for (double value : values) {
        // The refusal must not depend on the key style, so both presets are tried.
        for (const QMJSONEncoder* encoder :
            { &QMJSONEncoder::basaltRecordEncoder(), &QMJSONEncoder::basaltRecordEncoderSnakeCase() }) {
            QMResult<QByteArray> encoded = encoder->encode(Box<double> { value });
            ASSERT_FALSE(encoded.ok());
            EXPECT_EQ(kindOf(encoded.error()), invalidValue);
            EXPECT_EQ(encoded.error().code(), QMCoderInvalidValueErrorCode);
        }
    }
    // The dictionary form has no way to return an error. A failed encoding shows as an empty map,
    // which callers cannot tell from a record with nothing to write.
    EXPECT_TRUE(QMJSONBasaltDictRepresentation(Box<double> { std::nan("") }).isEmpty());
}

TEST(QMJSONCoding, dates_are_whole_milliseconds_since_1970)
{
    // Dates before 1970 are negative counts, and zero is an ordinary date that has to be written.
    const struct {
        qint64 milliseconds;
        const char* json;
    } encodeCases[] = {
        { 1700000000123, "1700000000123" },
        { -1, "-1" },
        { 0, "0" },
    };
    for (const auto& c : encodeCases) {
        QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(
            Box<QDateTime> { QDateTime::fromMSecsSinceEpoch(c.milliseconds, Qt::UTC) });
        ASSERT_TRUE(encoded.ok());
        EXPECT_EQ(*encoded, QByteArray("{\"v\":") + c.json + "}");
    }
    // Fractions are cut towards zero: 1700000000123.9 loses its .9, and -1.5 becomes -1 where
    // rounding down would give -2. An exponent form is accepted. The last value, 2^53 + 1, must
    // not pass through a double on its way to a date.
    const struct {
        const char* json;
        qint64 milliseconds;
    } decodeCases[] = {
        { R"({"v":1700000000123})", 1700000000123 },
        { R"({"v":1700000000123.9})", 1700000000123 },
        { R"({"v":-1.5})", -1 },
        { R"({"v":1.6e12})", 1600000000000 },
        { R"({"v":9007199254740993})", 9007199254740993 },
    };
    for (const auto& c : decodeCases) {
        QMResult<QDateTime> date = decodeBox<QDateTime>(c.json);
        ASSERT_TRUE(date.ok()) << c.json;
        EXPECT_EQ(date->toMSecsSinceEpoch(), c.milliseconds) << c.json;
    }
    // A default-made QDateTime is invalid and has no millisecond count, so encoding fails instead
    // of writing some number.
    QMResult<QByteArray> invalid = QMJSONEncoder::basaltRecordEncoder().encode(Box<QDateTime> { QDateTime() });
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(kindOf(invalid.error()), invalidValue);
}

// Its two coding methods spell some keys differently on purpose of the conversion: the snake case
// step loses the capitals of ID and HMAC, so reading has to ask for other names than writing does.
struct JournalKeys {
    QList<qint64> journalOrder;
    std::optional<QString> journalId;
    std::optional<QString> ownerPublicKeyHMAC;
    std::optional<QString> cursor;
    std::optional<std::map<QString, qint64>> extra;

    void decodeJSON(QMJSONKeyedDecoder& c)
    {
        c.decode("journalOrder", journalOrder);
        c.decode("journalId", journalId);
        // The decoder turns owner_public_key_hmac into ownerPublicKeyHmac before the lookup, so
        // asking for the spelling with HMAC would not find it.
        c.decode("ownerPublicKeyHmac", ownerPublicKeyHMAC);
        c.decode("cursor", cursor);
        c.decode("extra", extra);
    }
    void encodeJSON(QMJSONKeyedEncoder& c) const
    {
        c.encode("journalOrder", journalOrder);
        // Written as journalID, this becomes journal_id under the snake case preset and stays
        // journalID under the plain one.
        c.encode("journalID", journalId);
        c.encode("ownerPublicKeyHMAC", ownerPublicKeyHMAC);
        c.encode("cursor", cursor);
        c.encode("extra", extra);
    }
};

TEST(QMJSONCoding, snake_case_presets_convert_record_keys_but_not_dictionary_keys)
{
    JournalKeys keys;
    keys.journalOrder = { 3, 1 };
    keys.journalId = QStringLiteral("j");
    keys.ownerPublicKeyHMAC = QStringLiteral("h");
    keys.cursor = QStringLiteral("c");
    // The key of this map is data and not a field name, so it must keep its capital in both
    // directions.
    keys.extra = std::map<QString, qint64> { { QStringLiteral("camelKey"), 1 } };
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoderSnakeCase().encode(keys);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(*encoded,
        QByteArray(R"({"journal_order":[3,1],"journal_id":"j","owner_public_key_hmac":"h","cursor":"c",)"
                   R"("extra":{"camelKey":1}})"));

    QMResult<JournalKeys> decoded = QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<JournalKeys>(*encoded);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_EQ(decoded->journalOrder, (QList<qint64> { 3, 1 }));
    EXPECT_EQ(decoded->journalId, QStringLiteral("j"));
    EXPECT_EQ(decoded->ownerPublicKeyHMAC, QStringLiteral("h"));
    EXPECT_EQ(decoded->cursor, QStringLiteral("c"));
    ASSERT_TRUE(decoded->extra.has_value());
    // Had the decoder converted map keys, or the encoder written camel_key, this entry could be
    // lost or renamed.
    EXPECT_EQ(decoded->extra->count(QStringLiteral("camelKey")), 1u);

    QVariantMap dictionary = QMJSONBasaltSnakeCaseDictRepresentation(keys);
    EXPECT_TRUE(dictionary.contains(QStringLiteral("owner_public_key_hmac")));
    // The plain dictionary form leaves the key as the record wrote it, which shows that the
    // conversion belongs to the preset and not to the record.
    EXPECT_EQ(QMJSONBasaltDictRepresentation(keys).value(QStringLiteral("journalID")).toString(), QStringLiteral("j"));
}

// The name of this struct is part of an expected result: a null list element is reported with the
// type name "Moment", so renaming the struct breaks that case.
struct Moment {
    QString md5;
    void decodeJSON(QMJSONKeyedDecoder& c) { c.decode("md5", md5); }
    void encodeJSON(QMJSONKeyedEncoder& c) const { c.encode("md5", md5); }
};
struct WithMoments {
    QList<Moment> moments;
    void decodeJSON(QMJSONKeyedDecoder& c) { c.decode("moments", moments); }
};

// A path joins keys with dots and puts list positions in brackets, counted from zero: a number in
// the third element's md5 is reported at moments[2].md5. For a missing key the path includes the
// key itself and the type name is empty. An error at the top level has an empty path.
TEST(QMJSONCoding, errors_carry_their_coding_paths)
{
    const struct {
        const char* json;
        QMJSONCodingErrorKind kind;
        const char* path;
        const char* typeName;
    } cases[] = {
        { R"({"moments":[{"md5":"a"},{"md5":"b"},{"md5":4}]})", typeMismatch, "moments[2].md5", "String" },
        { R"({"moments":[{"md5":"a"},{}]})", keyNotFound, "moments[1].md5", "" },
        { R"({"moments":[null]})", valueNotFound, "moments[0]", "Moment" },
        { R"({"moments":{}})", typeMismatch, "moments", "Array" },
        { R"(5)", typeMismatch, "", "Dictionary" },
    };
    for (const auto& c : cases) {
        QMResult<WithMoments> result = QMJSONFromBasaltData<WithMoments>(QByteArray(c.json));
        ASSERT_FALSE(result.ok()) << c.json;
        // Converted back from the general error, so the path and type name must have survived
        // being wrapped in it.
        std::optional<QMJSONCodingError> error = QMJSONCodingError::fromError(result.error());
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, c.kind) << c.json;
        EXPECT_EQ(QMJSONCodingPathText(error->fullPath()), QString::fromUtf8(c.path)) << c.json;
        EXPECT_EQ(error->typeName, QString::fromUtf8(c.typeName)) << c.json;
    }
}

struct AllOptional {
    std::optional<QString> a;
    void decodeJSON(QMJSONKeyedDecoder& c) { c.decode("a", a); }
};
// Differs from the struct above only in that its field is not optional, which decides whether an
// empty dictionary can be decoded.
struct OneRequired {
    QString a;
    void decodeJSON(QMJSONKeyedDecoder& c) { c.decode("a", a); }
};

TEST(QMJSONCoding, dictionaries_decode_through_the_basalt_decoder)
{
    EXPECT_TRUE(QMJSONFromBasaltDict<AllOptional>({}).ok());
    QMResult<OneRequired> missing = QMJSONFromBasaltDict<OneRequired>({});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(kindOf(missing.error()), keyNotFound);

    QMResult<OneRequired> present = QMJSONFromBasaltDict<OneRequired>({ { QStringLiteral("a"), QStringLiteral("x") } });
    ASSERT_TRUE(present.ok());
    EXPECT_EQ(present->a, QStringLiteral("x"));

    // A value that is no JSON fails in the serialiser, before decoding.
    QMResult<AllOptional> notJSON
        = QMJSONFromBasaltDict<AllOptional>({ { QStringLiteral("a"), QDateTime::currentDateTimeUtc() } });
    ASSERT_FALSE(notJSON.ok());
    // The failure must not pass for a coding error, since no record was being read yet when the
    // date was refused.
    EXPECT_FALSE(QMJSONCodingError::fromError(notJSON.error()).has_value());
    EXPECT_EQ(notJSON.error().code(), QMPropertyListWriteInvalidError);
}

TEST(QMJSONCoding, dictionary_form_holds_integer_dates_and_base64_bytes)
{
    Sample sample;
    sample.name = QStringLiteral("n");
    sample.when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    // The length is given explicitly because the first byte is zero; without it the text would end
    // there and the array would be empty.
    sample.bytes = QByteArray("\x00\x01", 2);
    QVariantMap dictionary = QMJSONBasaltDictRepresentation(sample);
    EXPECT_EQ(dictionary.value(QStringLiteral("when")).toLongLong(), 1700000000123);
    // toLongLong would also convert a double or a numeric string, so the stored type is checked
    // separately.
    EXPECT_EQ(dictionary.value(QStringLiteral("when")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(dictionary.value(QStringLiteral("bytes")).toString(), QStringLiteral("AAE="));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("note")));
    EXPECT_EQ(dictionary.value(QStringLiteral("counts")).toList().size(), 0);
    // A record that is no object has no dictionary form.
    EXPECT_TRUE(QMJSONBasaltDictRepresentation(QList<int> { 1 }).isEmpty());
}

struct ReadsCryptoService {
    bool hadEntry = false;
    // Takes the value decoder instead of the keyed one and reads no field. It only records whether
    // the decoder's user info has an entry under the crypto service key.
    void decodeJSON(QMJSONValueDecoder& decoder)
    {
        hadEntry = decoder.userInfo(QMJSONCryptoServiceUserInfoKey).has_value();
    }
};

TEST(QMJSONCoding, presets_keep_the_crypto_service_they_found_when_made)
{
    // Whatever the preset found at its first use stays, whatever is
    // installed later.
    QMResult<ReadsCryptoService> before = QMJSONFromBasaltData<ReadsCryptoService>("{}");
    ASSERT_TRUE(before.ok());
    // The provider is shared by the whole process, so it has to be taken out again before the test
    // ends.
    QMJSONSetCryptoServiceProvider([] { return std::any(42); });
    QMResult<ReadsCryptoService> after = QMJSONFromBasaltData<ReadsCryptoService>("{}");
    ASSERT_TRUE(after.ok());
    // Compared with the first reading and not with a fixed value, because the preset may have been
    // made earlier in the same process.
    EXPECT_EQ(after->hadEntry, before->hadEntry);

    // A decoder made now carries it.
    QMJSONDecodingOptions options;
    // The service is looked up here, while the provider is installed, and put into the options by
    // hand; the new decoder sees it because these options carry it.
    options.userInfo.emplace(QMJSONCryptoServiceUserInfoKey, QMJSONCurrentCryptoService());
    QMResult<ReadsCryptoService> fresh = QMJSONDecoder(options).decode<ReadsCryptoService>(QByteArray("{}"));
    ASSERT_TRUE(fresh.ok());
    EXPECT_TRUE(fresh->hadEntry);
    // An empty provider uninstalls the current one, after which there is no service to report.
    QMJSONSetCryptoServiceProvider({});
    EXPECT_FALSE(QMJSONCurrentCryptoService().has_value());
}

TEST(QMJSONCoding, record_sync_dates_use_the_millisecond_text_pattern)
{
    QMJSONEncodingOptions encoding;
    encoding.dateStrategy = QMJSONDateStrategy::iso8601WithZ;
    QMJSONDecodingOptions decoding;
    decoding.dateStrategy = QMJSONDateStrategy::iso8601WithZ;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1709622489123, Qt::UTC);
    QMResult<QByteArray> encoded = QMJSONEncoder(encoding).encode(Box<QDateTime> { date });
    ASSERT_TRUE(encoded.ok());
    // The offset is written as +0000, although Z is accepted when reading.
    EXPECT_EQ(*encoded, QByteArray(R"({"v":"2024-03-05T07:08:09.123+0000"})"));

    // The first three texts name the same instant: 09:08 at +0200 is 07:08 in UTC. The others must
    // fail because the milliseconds are missing, because 30 February does not exist, and because a
    // number is no date text under this strategy.
    const struct {
        const char* json;
        std::optional<qint64> milliseconds;
    } cases[] = {
        { R"({"v":"2024-03-05T07:08:09.123+0000"})", 1709622489123 },
        { R"({"v":"2024-03-05T09:08:09.123+0200"})", 1709622489123 },
        { R"({"v":"2024-03-05T07:08:09.123Z"})", 1709622489123 },
        { R"({"v":"2024-03-05T07:08:09+0000"})", std::nullopt },
        { R"({"v":"2024-02-30T07:08:09.123+0000"})", std::nullopt },
        { R"({"v":1709622489123})", std::nullopt },
    };
    for (const auto& c : cases) {
        QMResult<Box<QDateTime>> decoded = QMJSONDecoder(decoding).decode<Box<QDateTime>>(QByteArray(c.json));
        // Success has to agree with the presence of an expected value, which covers good and bad
        // cases in one check.
        EXPECT_EQ(decoded.ok(), c.milliseconds.has_value()) << c.json;
        if (decoded.ok() && c.milliseconds) {
            EXPECT_EQ(decoded->v.toMSecsSinceEpoch(), *c.milliseconds) << c.json;
        }
    }
}

TEST(QMJSONCoding, shared_presets_serve_many_threads_at_once)
{
    // The keys stand in the order in which JournalKeys writes them and the absent ones are left
    // out, so encoding the decoded value must give back these very bytes.
    const QByteArray json = R"({"journal_order":[3,1],"journal_id":"j","cursor":"c"})";
    // The threads only count what went wrong; the check itself runs on the main thread after they
    // have ended. Four threads with 300 passes each make 1200 round trips.
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads refer to json and mismatches by reference, so they must be joined before
        // either goes out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                QMResult<JournalKeys> keys = QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<JournalKeys>(json);
                if (!keys.ok() || keys->journalId != QStringLiteral("j")) {
                    ++mismatches;
                    // Without a usable result there is nothing to encode, and the pass is counted
                    // only once.
                    continue;
                }
                QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoderSnakeCase().encode(*keys);
                if (!encoded.ok() || *encoded != json)
                    ++mismatches;
            }
        });
    }
    // Joining first also means that the count is final when it is read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(QMJSONCoding, coding_errors_survive_the_platform_error_form)
{
    // The path given here leads to the element only. The missing key is kept apart from it, and
    // the full path joins the two into moments[3].md5.
    QMJSONCodingError error = QMJSONCodingError::keyNotFound(QMJSONCodingKey::key(QStringLiteral("md5")),
        { QMJSONCodingKey::key(QStringLiteral("moments")), QMJSONCodingKey::index(3) });
    QMError platform = error.toError();
    // The general code speaks of a value not found, but the conversion back must still yield the
    // missing-key kind with its path and key, so more than the code has to travel with the error.
    EXPECT_EQ(platform.code(), QMCoderValueNotFoundError);
    std::optional<QMJSONCodingError> back = QMJSONCodingError::fromError(platform);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, keyNotFound);
    EXPECT_EQ(back->codingPath, error.codingPath);
    EXPECT_EQ(back->missingKey, error.missingKey);
    EXPECT_EQ(QMJSONCodingPathText(back->fullPath()), QStringLiteral("moments[3].md5"));
    // An error from another domain is not taken for a coding error.
    EXPECT_FALSE(QMJSONCodingError::fromError(QMError::fromRecord(QStringLiteral("Other"), 1)).has_value());
}

} // namespace qm_json_coding_test
