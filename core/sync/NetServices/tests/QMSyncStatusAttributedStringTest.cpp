// Sync status text: each status, the dot and its spacing, and the summary with and without net
// services.
#include "core/sync/NetServices/Status/QMSyncStatusAttributedString.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include "platform/text/TextValues.h"

#include <gtest/gtest.h>

namespace {

using Status = QMNetServicesStatusValue;
using Kind = QMNetServicesStatusValue::Kind;

// The code goes into an error of QMSyncErrorDomain, so the text functions get a status of the
// error kind and can tell a fatal case from a harmless one only by looking at the error inside it.
Status syncError(QMSyncError code)
{
    return Status::error(QMError(QMSyncErrorDomain, code));
}

// What the text shows: "<dot><gap>" as "● " and then the word.
QString picture(const platform::AttributedString& text)
{
    // Each attachment takes up one position in the string, so walking by index meets it exactly
    // once. The gap comes out as an underscore, not a blank, which keeps it visible in a failed
    // comparison: dot, gap and "Error" are seven positions and give "●_Error".
    QString result;
    for (qsizetype i = 0; i < text.length(); ++i) {
        const QVariant attachment = text.attribute(platform::AttributeName::attachment, i);
        if (!attachment.isValid()) {
            result.append(text.string().at(i));
            continue;
        }
        const auto value = attachment.value<platform::TextAttachment>();
        // Dot and gap are both attachments; only the image tells them apart. One with a null image
        // is pure spacing.
        result.append(value.image.isNull() ? QStringLiteral("_") : QStringLiteral("●"));
    }
    return result;
}

} // namespace

TEST(QMSyncStatusAttributedString, each_status_as_text)
{
    // An actionRequired of nullopt means that no action text may come back at all, which is a
    // stricter demand than an empty text.
    struct Case {
        const char* name;
        Status status;
        QString shown;
        std::optional<QString> actionRequired;
    };
    // Fatality alone does not decide the dot: credentialsProblem and notSignedIn both ask for
    // action, but only the first is drawn with dot and gap. An error that is not fatal reads "On"
    // like the working states and asks for nothing. The pause ends a day from now, so it is still
    // running when the row is checked.
    const QList<Case> cases {
        { "idle", Status::idle(), QStringLiteral("On"), std::nullopt },
        { "uploading", Status::uploading(3), QStringLiteral("On"), std::nullopt },
        { "checking", Status::of(Kind::checking), QStringLiteral("On"), std::nullopt },
        { "active", Status::of(Kind::active), QStringLiteral("On"), std::nullopt },
        { "pending", Status::of(Kind::pending), QStringLiteral("On"), std::nullopt },
        { "unknown", Status::of(Kind::unknown), QStringLiteral("On"), std::nullopt },
        { "paused: no dot, still the user's to undo", Status::paused(QDateTime::currentDateTimeUtc().addDays(1)),
            QStringLiteral("Paused"), QStringLiteral("Paused") },
        { "disabled: no dot, still the user's to undo", Status::of(Kind::disabled), QStringLiteral("Off"),
            QStringLiteral("Off") },
        { "a fatal error: the dot and the gap", syncError(QMSyncError::credentialsProblem), QStringLiteral("●_Error"),
            QStringLiteral("●_Error") },
        { "nobody signed in: fatal, but no dot", syncError(QMSyncError::notSignedIn), QStringLiteral("Paused"),
            QStringLiteral("Paused") },
        { "an error that is not fatal", syncError(QMSyncError::photoDataNotFound), QStringLiteral("On"), std::nullopt },
    };
    for (const Case& c : cases) {
        const platform::AttributedString text = QMSyncStatusAttributedStringForStatus(c.status);
        EXPECT_EQ(picture(text), c.shown) << c.name;
        const std::optional<platform::AttributedString> action
            = QMSyncStatusActionRequiredOnlyAttributedString(c.status);
        // Presence is compared first and the words only when both sides have a value, so a row
        // that disagrees is reported by name and the loop goes on, without reading an empty
        // optional.
        EXPECT_EQ(action.has_value(), c.actionRequired.has_value()) << c.name;
        if (action && c.actionRequired) {
            EXPECT_EQ(picture(*action), *c.actionRequired) << c.name;
        }
    }
}

TEST(QMSyncStatusAttributedString, the_dot_is_twelve_points_then_eight_points_of_space)
{
    const platform::AttributedString text = QMSyncStatusAttributedStringForStatus(syncError(QMSyncError::unavailable));
    // One position for the dot, one for the gap and five for the word make seven. The test stops
    // here if that is wrong, because the fixed indexes 0, 1 and 2 below rely on this layout.
    ASSERT_EQ(text.length(), 2 + QStringLiteral("Error").size());
    const auto dot = text.attribute(platform::AttributeName::attachment, 0).value<platform::TextAttachment>();
    EXPECT_EQ(dot.bounds, QRectF(0, 0, 12, 12)) << "standing on the baseline";
    ASSERT_FALSE(dot.image.isNull());
    // The size is taken in device-independent units, so it holds on a dense screen too: an image
    // of 24 pixels at a ratio of 2 still measures 12. The centre below is worked out from width()
    // and height() in real pixels, the units pixelColor expects.
    EXPECT_EQ(dot.image.deviceIndependentSize(), QSizeF(12, 12));
    const QColor centre = dot.image.pixelColor(dot.image.width() / 2, dot.image.height() / 2);
    EXPECT_EQ(centre, QColor(Qt::red));
    EXPECT_EQ(text.attribute(platform::AttributeName::toolTip, 0).toString(), QStringLiteral("Action Required"));
    const auto gap = text.attribute(platform::AttributeName::attachment, 1).value<platform::TextAttachment>();
    // The gap has width but no height, so it takes up room along the line only.
    EXPECT_EQ(gap.bounds, QRectF(0, 0, 8, 0));
    EXPECT_TRUE(gap.image.isNull());
    // The word: the sync-status colour and nothing else, no font.
    const platform::TextAttributes word = text.attributesAt(2);
    // Counting the attributes is what catches an extra one, such as a font; checking the colour
    // alone would let it pass.
    EXPECT_EQ(word.size(), 1);
    EXPECT_EQ(word.value(platform::AttributeName::foregroundColor).value<QColor>(), QMSyncStatusColor());
    EXPECT_EQ(QMSyncStatusColor(), qm_detailTextColor());
}

TEST(QMSyncStatusAttributedString, without_net_services_the_summary_is_unknown)
{
    // The shared instance is global to the process, so the old one is kept and put back for the
    // tests that run later. Only EXPECT checks stand in between, so a failed one still reaches the
    // restoring line.
    const std::shared_ptr<QMBaseNetServices> previous = QMBaseNetServices::sharedNetServices();
    QMBaseNetServices::setSharedNetServices(nullptr);
    EXPECT_EQ(QMSyncStatusSummaryStatus().kind(), Kind::unknown);
    EXPECT_EQ(picture(QMSyncStatusSummaryAttributedString()), QStringLiteral("On"));
    EXPECT_FALSE(QMSyncStatusSummaryActionRequiredOnlyAttributedString().has_value());
    QMBaseNetServices::setSharedNetServices(previous);
}

TEST(QMSyncStatusAttributedString, the_summary_reads_the_shared_status_board)
{
    // Declared before the services that are built on its coordinator, so it is destroyed after the
    // local pointer to them.
    QMTestStore store;
    const std::shared_ptr<QMBaseNetServices> previous = QMBaseNetServices::sharedNetServices();
    const std::shared_ptr<QMBaseNetServices> services
        = QMBaseNetServices::create(store.coordinator(), QUrl(QStringLiteral("http://127.0.0.1:9")));
    QMBaseNetServices::setSharedNetServices(services);
    // With every service disabled, a summary that looked only at the services would read "Off".
    // Getting notSignedIn and "Paused" instead shows that the missing account outranks them.
    services->status().markAllServicesDisabled();
    // Nobody is signed in, which the board puts first: a fatal error shown as
    // paused, without the dot, yet still the user's to act on.
    const Status summary = QMSyncStatusSummaryStatus();
    EXPECT_EQ(summary.kind(), Kind::error);
    EXPECT_EQ(QMSyncErrorFromError(*summary.errorValue()), QMSyncError::notSignedIn);
    EXPECT_EQ(picture(QMSyncStatusSummaryAttributedString()), QStringLiteral("Paused"));
    const std::optional<platform::AttributedString> action = QMSyncStatusSummaryActionRequiredOnlyAttributedString();
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(picture(*action), QStringLiteral("Paused"));
    QMBaseNetServices::setSharedNetServices(previous);
}
