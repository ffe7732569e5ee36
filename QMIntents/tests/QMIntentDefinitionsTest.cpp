// The intent vocabulary: codes and enumerations from raw values, responses'
// defaults, and intents read from their archived form.

#include "QMIntents/QMIntentArchive.h"
#include "QMIntents/QMIntentDefinitions.h"

#include "platform/foundation/Archives/QMBase64.h"

#include <gtest/gtest.h>

namespace {

TEST(QMIntentDefinitionsTest, raw_values_convert_only_inside_their_range)
{
    for (qint64 raw = 0; raw <= 6; ++raw)
        EXPECT_EQ(static_cast<qint64>(QMIntentResponseCodeFromRawValue(raw).value()), raw);
    const qint64 outsideCodes[] = { -1, 7, 100 };
    for (qint64 raw : outsideCodes)
        EXPECT_FALSE(QMIntentResponseCodeFromRawValue(raw).has_value()) << raw;

    EXPECT_FALSE(FindEntriesEntryLimitUnsupportedReasonFromRawValue(0).has_value());
    EXPECT_FALSE(FindEntriesEntryLimitUnsupportedReasonFromRawValue(4).has_value());
    EXPECT_EQ(FindEntriesEntryLimitUnsupportedReasonFromRawValue(2),
        FindEntriesEntryLimitUnsupportedReason::greaterThanMaximumValue);
    EXPECT_EQ(EntryInitialContentFromRawValue(0), EntryInitialContent::unknown);
    EXPECT_FALSE(EntryInitialContentFromRawValue(5).has_value());
    EXPECT_FALSE(MediaTypeFromRawValue(-1).has_value());
}

TEST(QMIntentDefinitionsTest, a_response_made_without_arguments_is_unspecified)
{
    EXPECT_EQ(CreateEntryIntentResponse().code, QMIntentResponseCode::unspecified);
    EXPECT_FALSE(CreateEntryIntentResponse().userActivity.has_value());
    EXPECT_EQ(RecordIntentResponse(QMIntentResponseCode::continueInApp, std::nullopt).code,
        QMIntentResponseCode::continueInApp);
}

TEST(QMIntentDefinitionsTest, every_class_name_reads_back_as_its_intent)
{
    ASSERT_EQ(QMIntentClassNames().size(), 12);
    for (const QString& name : QMIntentClassNames()) {
        const std::unique_ptr<QMIntent> intent = QMIntentFromArchive(name, {});
        ASSERT_TRUE(intent) << name.toStdString();
        EXPECT_EQ(intent->className(), name);
    }
    EXPECT_FALSE(QMIntentFromArchive(QStringLiteral("SendMessageIntent"), {}));
}

TEST(QMIntentDefinitionsTest, create_entry_parameters_are_read_by_kind_and_wrong_kinds_are_dropped)
{
    const QVariantMap parameters {
        { QStringLiteral("journal"),
            QVariantMap { { QStringLiteral("identifier"), QStringLiteral("x-qm://J/1") },
                { QStringLiteral("displayString"), QStringLiteral("Work") } } },
        { QStringLiteral("content"), QStringLiteral("*Hi*") },
        { QStringLiteral("images"),
            QVariantList { QVariantMap { { QStringLiteral("fileName"), QStringLiteral("a.png") },
                               { QStringLiteral("typeIdentifier"), QStringLiteral("public.png") },
                               { QStringLiteral("data"), QMBase64EncodeText("PNGDATA") } },
                QVariantMap { { QStringLiteral("fileURL"), QStringLiteral("file:///tmp/b.jpg") } } } },
        { QStringLiteral("tags"), QVariantList { QStringLiteral("one"), 5, QStringLiteral("two") } },
        { QStringLiteral("date"),
            QVariantMap { { QStringLiteral("year"), 2024 }, { QStringLiteral("month"), 2 },
                { QStringLiteral("day"), 29 }, { QStringLiteral("hour"), 7.5 } } },
        { QStringLiteral("location"),
            QVariantMap { { QStringLiteral("latitude"), 48.2 }, { QStringLiteral("longitude"), 16.37 },
                { QStringLiteral("name"), QStringLiteral("Wien") } } },
        { QStringLiteral("showInApp"), QStringLiteral("yes") }, // not a Boolean
    };
    const std::unique_ptr<QMIntent> read = QMIntentFromArchive(QStringLiteral("CreateEntryIntent"), parameters);
    const auto* intent = dynamic_cast<const CreateEntryIntent*>(read.get());
    ASSERT_TRUE(intent);
    ASSERT_TRUE(intent->journal);
    EXPECT_EQ(intent->journal->identifier, QStringLiteral("x-qm://J/1"));
    EXPECT_EQ(intent->journal->displayString, QStringLiteral("Work"));
    EXPECT_EQ(intent->content, QStringLiteral("*Hi*"));
    ASSERT_TRUE(intent->images);
    ASSERT_EQ(intent->images->size(), 2);
    EXPECT_EQ(intent->images->at(0).data, QByteArray("PNGDATA"));
    EXPECT_EQ(intent->images->at(0).typeIdentifier, QStringLiteral("public.png"));
    EXPECT_EQ(intent->images->at(1).fileURL, QUrl(QStringLiteral("file:///tmp/b.jpg")));
    EXPECT_EQ(intent->tags, (QStringList { QStringLiteral("one"), QStringLiteral("two") }));
    ASSERT_TRUE(intent->date);
    EXPECT_EQ(intent->date->day, 29);
    EXPECT_FALSE(intent->date->hour.has_value()) << "a fraction is no hour";
    ASSERT_TRUE(intent->location);
    EXPECT_DOUBLE_EQ(intent->location->location.coordinate.latitude, 48.2);
    EXPECT_EQ(intent->location->placemark.name, QStringLiteral("Wien"));
    EXPECT_FALSE(intent->showInApp.has_value());
}

TEST(QMIntentDefinitionsTest, a_response_archives_its_code_activity_and_entry)
{
    platform::UserActivity activity(QStringLiteral("com.fernwright.quillmark.viewingentry"));
    activity.setUserInfo(QVariantMap { { QStringLiteral("entryIDs"), QStringList { QStringLiteral("E1") } } });
    CreateEntryIntentResponse response(QMIntentResponseCode::continueInApp, activity);
    response.entry = QMEntryIntent { { QStringLiteral("E1"), QStringLiteral("1 Jan 2024"), std::nullopt } };
    const QVariantMap archive = QMArchivedResponse(response);
    EXPECT_EQ(archive.value(QStringLiteral("code")).toInt(), 2);
    EXPECT_EQ(archive.value(QStringLiteral("entry")).toMap().value(QStringLiteral("identifier")).toString(),
        QStringLiteral("E1"));
    const std::optional<platform::UserActivity> back
        = QMUserActivityFromArchive(archive.value(QStringLiteral("userActivity")).toMap());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, activity);
}

} // namespace
