// Media validation records: required and optional fields, replies keyed by moment, and one bad
// record failing all.
#include "core/sync/WebRecords/Moments/QMWebMediaValidationInfo.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

#include <gtest/gtest.h>

namespace media_validation_info_test {

// Decodes media validation records from JSON with the plain record decoder, first one at a time
// and then as a reply that maps moment ids to records. The table runs each text through the
// helper, compares success, and looks at the fields only when decoding was expected to work. The
// second test decodes the map type directly and shows that an error in one record is an error for
// the whole reply.
QMResult<QMWebMediaValidationInfo> decoded(const char* json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<QMWebMediaValidationInfo>(QByteArray(json));
}

TEST(QMWebMediaValidationInfo, reads_the_three_required_fields_and_the_optional_digest_and_sample)
{
    // For a row that must fail, the last three values are placeholders: the loop moves on before
    // reading them.
    struct Case {
        const char* json;
        bool decodes;
        std::optional<QString> remoteMD5;
        bool isEncrypted;
        std::optional<QByteArray> bytes;
    };
    // Null counts as absent for the digest and the bytes but is an error for the required moment
    // id. Unknown keys such as "x" are ignored. The bytes are base64, so "AAEC" gives 00 01 02,
    // and the explicit length 3 is needed because the expected value starts with a zero byte. Text
    // that is not base64 fails the record instead of leaving the bytes unset, and 0 is not taken
    // for false.
    const QList<Case> cases = {
        { R"({"momentId":"m1","isEncrypted":false,"type":"t"})", true, std::nullopt, false, std::nullopt },
        { R"({"momentId":"m1","isEncrypted":false,"type":"t","originalMd5":null,"bytes":null})", true, std::nullopt,
            false, std::nullopt },
        { R"({"momentId":"m1","isEncrypted":true,"type":"t","originalMd5":"ABCD","bytes":"AAEC","x":[1]})", true,
            QStringLiteral("ABCD"), true, QByteArray("\x00\x01\x02", 3) },
        // The field comes from "originalMd5" alone.
        { R"({"momentId":"m1","isEncrypted":false,"type":"t","remoteMD5":"ab"})", true, std::nullopt, false,
            std::nullopt },
        { R"({"momentId":"m1","isEncrypted":false,"type":"t","originalMd5":5})", false, {}, false, {} },
        { R"({"momentId":"m1","isEncrypted":false})", false, {}, false, {} },
        { R"({"isEncrypted":false,"type":"t"})", false, {}, false, {} },
        { R"({"momentId":null,"isEncrypted":false,"type":"t"})", false, {}, false, {} },
        { R"({"momentId":"m1","isEncrypted":"no","type":"t"})", false, {}, false, {} },
        { R"({"momentId":"m1","isEncrypted":0,"type":"t"})", false, {}, false, {} },
        { R"({"momentId":"m1","isEncrypted":true,"type":"t","bytes":"A*EC"})", false, {}, false, {} },
        { R"({"momentId":"m1","isEncrypted":true,"type":"t","bytes":[0,1]})", false, {}, false, {} },
        { R"(["m1"])", false, {}, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QMResult<QMWebMediaValidationInfo> info = decoded(c.json);
        // This must stop the test on a mismatch, because the checks below dereference the result.
        ASSERT_EQ(info.ok(), c.decodes);
        if (!c.decodes)
            continue;
        EXPECT_EQ(info->momentID, QStringLiteral("m1"));
        EXPECT_EQ(info->type, QStringLiteral("t"));
        EXPECT_EQ(info->remoteMD5, c.remoteMD5);
        EXPECT_EQ(info->isEncrypted, c.isEncrypted);
        EXPECT_EQ(info->bytes, c.bytes);
    }
}

TEST(QMWebMediaValidationInfo, the_reply_is_keyed_by_moment_and_one_bad_record_fails_it_whole)
{
    // The names of the outer object become the keys, and each inner record still carries its own
    // momentId.
    const auto good = QMJSONDecoder::basaltRecordDecoder().decode<QMWebMediaValidationInfoByMoment>(QByteArray(
        R"({"A":{"momentId":"A","isEncrypted":false,"type":"image"},"B":{"momentId":"B","isEncrypted":true,"type":"video","originalMd5":"ff"}})"));
    ASSERT_TRUE(good.ok()) << good.error().description().toStdString();
    ASSERT_EQ(good->size(), 2);
    EXPECT_FALSE(good->value(QStringLiteral("A")).isEncrypted);
    EXPECT_EQ(good->value(QStringLiteral("B")).remoteMD5, QStringLiteral("ff"));

    // Record A is complete and B lacks only its type, yet nothing of the reply is returned, not
    // even A.
    const auto bad = QMJSONDecoder::basaltRecordDecoder().decode<QMWebMediaValidationInfoByMoment>(QByteArray(
        R"({"A":{"momentId":"A","isEncrypted":false,"type":"image"},"B":{"momentId":"B","isEncrypted":true}})"));
    EXPECT_FALSE(bad.ok());
}

} // namespace media_validation_info_test
