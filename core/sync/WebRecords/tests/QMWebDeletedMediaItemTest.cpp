// Deleted media items: digests when present, the required encryption flag, and one bad item failing
// the report.
#include "core/sync/WebRecords/Moments/QMWebDeletedMediaItem.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

#include <gtest/gtest.h>

namespace {

// Decodes deleted media items from JSON and checks that each text gives either the expected fields
// or an error. The table takes one item per row, and the last test decodes lists, where the error
// of one element becomes the error of the whole list. Digests may be absent or null, but the
// encryption flag must be there.
TEST(QMWebDeletedMediaItem, reads_the_digests_when_present_and_requires_the_encryption_flag)
{
    struct Case {
        const char* json;
        bool decodes;
        std::optional<QString> thumb;
        std::optional<QString> full;
        bool encrypted;
    };
    // Unknown keys are ignored, but values are not converted: the number 7 is no digest and "yes"
    // is no flag.
    const QList<Case> cases = {
        { R"({"thumbMd5":"aa","fullMd5":"bb","encrypted":true,"other":1})", true, "aa", "bb", true },
        { R"({"encrypted":false})", true, std::nullopt, std::nullopt, false },
        { R"({"thumbMd5":null,"fullMd5":"bb","encrypted":false})", true, std::nullopt, "bb", false },
        { R"({"thumbMd5":"aa","fullMd5":"bb"})", false, {}, {}, false },
        { R"({"thumbMd5":7,"encrypted":true})", false, {}, {}, false },
        { R"({"fullMd5":["bb"],"encrypted":true})", false, {}, {}, false },
        { R"({"encrypted":"yes"})", false, {}, {}, false },
        { R"(["aa"])", false, {}, {}, false },
    };
    for (const Case& c : cases) {
        const QMResult<QMWebDeletedMediaItem> item
            = QMJSONDecoder::basaltRecordDecoder().decode<QMWebDeletedMediaItem>(QByteArray(c.json));
        // This has to be an ASSERT: the fields below may be read only from a successful result.
        ASSERT_EQ(item.ok(), c.decodes) << c.json;
        if (!c.decodes)
            continue;
        EXPECT_EQ(item->thumbMd5, c.thumb) << c.json;
        EXPECT_EQ(item->fullMd5, c.full) << c.json;
        EXPECT_EQ(item->encrypted, c.encrypted) << c.json;
    }
}

TEST(QMWebDeletedMediaItem, one_bad_item_fails_the_whole_report)
{
    const auto decoded = QMJSONDecoder::basaltRecordDecoder().decode<QList<QMWebDeletedMediaItem>>(
        QByteArray(R"([{"thumbMd5":"aa","encrypted":true},{"thumbMd5":"bb"}])"));
    // The second item lacks its flag, so the valid first one is not delivered either.
    EXPECT_FALSE(decoded.ok());
    const auto good = QMJSONDecoder::basaltRecordDecoder().decode<QList<QMWebDeletedMediaItem>>(
        QByteArray(R"([{"thumbMd5":"aa","encrypted":true},{"fullMd5":"cc","encrypted":false}])"));
    ASSERT_TRUE(good.ok());
    ASSERT_EQ(good->size(), 2);
    EXPECT_EQ(good->at(1).fullMd5, QStringLiteral("cc"));
}

} // namespace
