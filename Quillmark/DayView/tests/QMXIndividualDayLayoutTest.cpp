// The day page's measures: section insets and header, the columns' width,
// and the item heights built from measured text plus the cells' fixed
// parts.

#include "Quillmark/DayView/QMXIndividualDayLayout.h"

#include <gtest/gtest.h>

namespace {

namespace L = QMXIndividualDayLayout;
using S = QMXIndividualDaySections::SectionType;
using P = QMXIndividualDaySections::PermissionsType;

TEST(QMXIndividualDayLayoutTest, only_permissions_are_set_off_and_only_the_last_section_keeps_a_bottom_margin)
{
    // QMargins takes left, top, right, bottom, so 60 is the gap above the permissions section and
    // the last 12 is the bottom margin that depends on the section being last.
    const struct {
        S type;
        bool last;
        QMargins insets;
        bool header;
    } cases[] = {
        { S::entries, false, QMargins(12, 0, 12, 0), true },
        { S::entries, true, QMargins(12, 0, 12, 12), true },
        { S::activityFeed, false, QMargins(12, 0, 12, 0), false },
        { S::activityFeed, true, QMargins(12, 0, 12, 12), false },
        { S::permissions, true, QMargins(12, 60, 12, 12), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(L::sectionInsets(c.type, c.last), c.insets) << int(c.type) << " last " << c.last;
        EXPECT_EQ(L::sectionHasHeader(c.type), c.header) << int(c.type);
    }
    EXPECT_EQ(L::entriesHeaderHeight, 46);
}

TEST(QMXIndividualDayLayoutTest, the_columns_share_the_container_less_both_insets)
{
    // 12 comes off each side: 624 - 24 = 600, and a container of 24 leaves exactly 0.
    EXPECT_DOUBLE_EQ(L::usableWidth(624), 600);
    EXPECT_DOUBLE_EQ(L::usableWidth(24), 0);
}

TEST(QMXIndividualDayLayoutTest, places_without_usable_coordinates_are_eight_points)
{
    // Without coordinates the header and the map are left out too, so the result is a bare 8.
    EXPECT_DOUBLE_EQ(L::placesItemHeight(280, false, 0), 8);
    // A map adds its header and area; located visits add their rows.
    const double header = L::headerHeight(QMXDayItemKind::places, 280);
    EXPECT_DOUBLE_EQ(L::placesItemHeight(280, true, 0), header + 147 + 8);
    const double rows = L::rowsHeight(2, 0, 280);
    // With rows the fixed tail is 26 instead of 8, so two visits add their rows plus 18 to the
    // map-only height.
    EXPECT_DOUBLE_EQ(L::placesItemHeight(280, true, 2), header + 147 + rows + 26);
    EXPECT_GT(rows, 0);
}

TEST(QMXIndividualDayLayoutTest, events_without_a_summary_are_zero_and_grow_by_rows)
{
    // No summary and a summary of zero events differ: the first takes no height, the second still
    // has its header and 18 points.
    EXPECT_DOUBLE_EQ(L::eventsItemHeight(280, std::nullopt), 0);
    const double header = L::headerHeight(QMXDayItemKind::events, 280);
    const double row = L::rowsHeight(1, 0, 280);
    // Stops here on a zero row height, since the sum below would then say nothing about rows.
    ASSERT_GT(row, 0);
    // Each row brings 4 points of its own: three rows give header + 3 * row + 12 + 18.
    EXPECT_DOUBLE_EQ(L::eventsItemHeight(280, 3), header + 3 * (row + 4) + 18);
    EXPECT_DOUBLE_EQ(L::eventsItemHeight(280, 0), header + 18);
}

TEST(QMXIndividualDayLayoutTest, headers_include_their_margins_and_media_its_photo_area)
{
    const double header = L::headerHeight(QMXDayItemKind::media, 280);
    EXPECT_GT(header, 16);
    EXPECT_DOUBLE_EQ(L::mediaItemHeight(280), header + 177 + 8);
}

TEST(QMXIndividualDayLayoutTest, wrapped_descriptions_make_narrow_items_taller)
{
    for (const P type : { P::media, P::visits, P::events }) {
        // At 600 the text gets 572 points. The expected sum uses the media header for all three
        // types, so header height must not differ between these kinds.
        const double wide = L::permissionItemHeight(600, type);
        const double narrow = L::permissionItemHeight(90, type);
        EXPECT_GT(narrow, wide) << int(type);
        // The description wraps inside the row's margins (12 and 16).
        EXPECT_DOUBLE_EQ(wide,
            L::textHeight(QMXDayPermissionDescription(type), 600 - 28) + L::headerHeight(QMXDayItemKind::media, 600)
                + 18);
    }
    const QString text = QStringLiteral("You have 4 entries on June 3 (2019–2023)");
    // The two widths are compared with each other, because the wrapped height depends on the font
    // in use.
    EXPECT_GT(L::onThisDayItemHeight(60, text), L::onThisDayItemHeight(600, text));
}

} // namespace
