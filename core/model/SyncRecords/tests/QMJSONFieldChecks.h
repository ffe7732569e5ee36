/*
 * Builds a sample record from its jsonFields() declaration, then encodes and decodes it with two
 * coder pairs and compares the results. The first encoding is parsed into a JSON object; the
 * per-field checks copy that object, spoil one key in the copy and decode it again. The Sample
 * templates call each other by type, so lists, optionals, lenient values and nested declared
 * records are filled down to their plain values.
 */
#pragma once
// Checks of a record that declares its fields once (QMJSONCoding.h), driven
// through that same declaration: the record with every field set survives
// encoding and decoding under both coder families, a missing key is refused
// exactly when its field is required, and a value of the wrong JSON type is
// refused unless the field is lenient. A test adds Sample specialisations
// for the field types of its own records before it calls checkRecord.

#include "core/model/SyncRecords/Coding/Lenient.h"
#include "core/model/SyncRecords/Coding/QMWebRecordCoders.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <tuple>
#include <type_traits>

namespace qm_json_field_checks {

// A value of every plain field type, each one that survives both coder
// families exactly (dates to the millisecond, bytes outside ASCII).
template <typename T> struct Sample;

// True, because a value-initialised bool is false and a lost value would then look like a kept
// one.
template <> struct Sample<bool> {
    static bool make() { return true; }
};
// This is 2^53 + 1, which a double cannot hold: a coder that passed integers through double would
// give back 9007199254740992.
template <> struct Sample<qint64> {
    static qint64 make() { return 9007199254740993LL; }
};
template <> struct Sample<double> {
    static double make() { return -2.5; }
};
template <> struct Sample<QString> {
    static QString make() { return QStringLiteral("t\u00e9xt"); }
};
// The length 4 is passed explicitly because the first byte is zero; measured as a C string the
// array would be empty.
template <> struct Sample<QByteArray> {
    static QByteArray make() { return QByteArray("\x00\x01\xfe\xff", 4); }
};
// The last three digits are milliseconds: a coder that kept whole seconds would give back
// 1600000000000 and fail the comparison.
template <> struct Sample<QDateTime> {
    static QDateTime make() { return QDateTime::fromMSecsSinceEpoch(1600000000123LL, Qt::UTC); }
};
template <typename T> struct Sample<Lenient<T>> {
    static Lenient<T> make() { return Lenient<T>(Sample<T>::make()); }
};
// The optional holds a value, since checkRecord expects a written key for every declared field.
template <typename T> struct Sample<std::optional<T>> {
    static std::optional<T> make() { return Sample<T>::make(); }
};
// Two elements, so that a coder keeping just one of them changes the result.
template <typename T> struct Sample<QList<T>> {
    static QList<T> make() { return QList<T> { Sample<T>::make(), Sample<T>::make() }; }
};
// Chosen for types that satisfy FieldDeclared, which lets a record contain other declared records.
// A member type without a Sample specialisation stops the build, because the primary template has
// no definition.
template <qm_json_detail::FieldDeclared T> struct Sample<T> {
    static T make()
    {
        T record {};
        // The fold assigns the members one by one. The type of record.*member is a reference, so
        // remove_cvref_t is needed to reach the Sample of the plain type.
        std::apply(
            [&](const auto&... field) {
                ((record.*(field.member) = Sample<std::remove_cvref_t<decltype(record.*(field.member))>>::make()), ...);
            },
            T::jsonFields());
        return record;
    }
};

template <typename T> inline constexpr bool isLenient = false;
template <typename T> inline constexpr bool isLenient<Lenient<T>> = true;

inline const QMJSONDecoder& recordDecoder()
{
    // A static object, so the reference that checkRecord keeps in its coder table stays valid.
    static const QMJSONDecoder decoder = QMJuniperRecordJSONDecoder();
    return decoder;
}

// A JSON value of another kind than `value`, for every kind a field holds.
inline nlohmann::json wrongKind(const nlohmann::json& value)
{
    // A string is replaced by true, and a number, boolean, array, object or null by the string
    // "wrong", so the kind differs whichever way a coder writes a date or bytes.
    if (value.is_string())
        return true;
    return "wrong";
}

// Record needs operator== besides its declaration. ASSERT macros leave by a plain return, so this
// function and checkField both return void; inside checkField a failure ends the check of that one
// field and the fold goes on to the next.
template <typename Record> void checkRecord(const char* recordName)
{
    const Record sample = Sample<Record>::make();
    const struct {
        const char* name;
        const QMJSONEncoder& encoder;
        const QMJSONDecoder& decoder;
    } coders[] = {
        { "basalt", QMJSONEncoder::basaltRecordEncoder(), QMJSONDecoder::basaltRecordDecoder() },
        { "record sync", QMWebRecordJSONEncoder(), recordDecoder() },
    };
    for (const auto& coder : coders) {
        SCOPED_TRACE(std::string(recordName) + " / " + coder.name);
        const QMResult<QByteArray> data = coder.encoder.encode(sample);
        ASSERT_TRUE(data) << data.error().description().toStdString();
        const nlohmann::json written = nlohmann::json::parse(data->toStdString());
        ASSERT_TRUE(written.is_object());
        // One key for each declared field. Two fields sharing a key would show here: three fields
        // with one key in common parse to an object of two keys.
        EXPECT_EQ(written.size(), std::tuple_size_v<decltype(Record::jsonFields())>) << data->toStdString();

        const QMResult<Record> decoded = coder.decoder.template decode<Record>(*data);
        ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
        EXPECT_TRUE(*decoded == sample) << data->toStdString();
        // Encoding the decoded record again must give the same bytes, which also covers
        // differences that the record's operator== might not look at.
        const QMResult<QByteArray> again = coder.encoder.encode(*decoded);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->toStdString(), data->toStdString());

        std::apply(
            [&](const auto&... field) {
                const auto checkField = [&](const auto& declared) {
                    using Member = std::remove_cvref_t<decltype(sample.*(declared.member))>;
                    SCOPED_TRACE(declared.key);
                    ASSERT_TRUE(written.contains(declared.key));

                    // Each field starts from a fresh copy of the full object, so exactly one key
                    // is missing at a time.
                    nlohmann::json missing = written;
                    missing.erase(declared.key);
                    const QMResult<Record> withoutKey = coder.decoder.template decode<Record>(missing);
                    if constexpr (QMJSONAbsentAllowed<Member>) {
                        ASSERT_TRUE(withoutKey) << withoutKey.error().description().toStdString();
                        Record expected = sample;
                        // The other fields keep their sample values; just this one takes the value
                        // that setAbsent gives it.
                        QMJSONCoding<Member>::setAbsent(expected.*(declared.member));
                        EXPECT_TRUE(*withoutKey == expected);
                    } else {
                        ASSERT_FALSE(withoutKey);
                        const std::optional<QMJSONCodingError> error = QMJSONCodingError::fromError(withoutKey.error());
                        ASSERT_TRUE(error);
                        EXPECT_EQ(error->kind, QMJSONCodingErrorKind::keyNotFound);
                        // Has to hold before the next line dereferences the optional key.
                        ASSERT_TRUE(error->missingKey);
                        EXPECT_EQ(error->missingKey->stringValue, QString::fromUtf8(declared.key));
                    }

                    nlohmann::json mistyped = written;
                    mistyped[declared.key] = wrongKind(written[declared.key]);
                    const QMResult<Record> withWrongType = coder.decoder.template decode<Record>(mistyped);
                    // A lenient field swallows the bad value: the record still decodes, with this
                    // field emptied and the rest unchanged.
                    if constexpr (isLenient<Member>) {
                        ASSERT_TRUE(withWrongType) << withWrongType.error().description().toStdString();
                        Record expected = sample;
                        (expected.*(declared.member)).value.reset();
                        EXPECT_TRUE(*withWrongType == expected);
                    } else {
                        ASSERT_FALSE(withWrongType);
                        const std::optional<QMJSONCodingError> error
                            = QMJSONCodingError::fromError(withWrongType.error());
                        ASSERT_TRUE(error);
                        EXPECT_EQ(error->kind, QMJSONCodingErrorKind::typeMismatch)
                            << error->debugDescription.toStdString();
                        // Checked before first(), which needs a non-empty path. The outermost
                        // entry must be the record's own key.
                        ASSERT_FALSE(error->codingPath.isEmpty());
                        EXPECT_EQ(error->codingPath.first().stringValue, QString::fromUtf8(declared.key));
                    }
                };
                (checkField(field), ...);
            },
            Record::jsonFields());
    }
}

} // namespace qm_json_field_checks
