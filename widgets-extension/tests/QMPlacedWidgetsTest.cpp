// The placed widgets as the host keeps them: round trips through the
// defaults, entries that do not read as a widget left out, and changes
// that last for the next start.

#include "widgets-extension/QMPlacedWidgets.h"

#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace {

TEST(QMPlacedWidgetsTest, widgets_come_back_as_they_were_left)
{
    // The inner block ends the first QMPlacedWidgets before the second is made on the same suite,
    // so what is read back came through the defaults and not from the first object's memory.
    const QString suite = QStringLiteral("placed-widgets-test");
    {
        QMPlacedWidgets placed(*platform::UserDefaults::suite(suite));
        const QMPlacedWidget first = placed.add(QStringLiteral("kind.a"), QMWidgetFamily::systemMedium);
        QMPlacedWidget second = placed.add(QStringLiteral("kind.b"), QMWidgetFamily::systemSmall);
        EXPECT_NE(first.identifier, second.identifier);
        // The returned widget is a copy: setting its place changes nothing stored until update()
        // takes it back, matched by its identifier. A negative coordinate is a valid place.
        second.position = QPoint(40, -20);
        placed.update(second);
        placed.add(QStringLiteral("kind.c"), QMWidgetFamily::systemLarge);
        placed.remove(first.identifier);
    }
    const QMPlacedWidgets reread(*platform::UserDefaults::suite(suite));
    const QList<QMPlacedWidget> all = reread.all();
    // Three were added and the first removed, which leaves kind.b and kind.c in the order they
    // were added.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].kind, QStringLiteral("kind.b"));
    EXPECT_EQ(all[0].position, QPoint(40, -20));
    EXPECT_EQ(all[1].family, QMWidgetFamily::systemLarge);
    EXPECT_FALSE(all[1].position);
    EXPECT_EQ(reread.placed(all[0].identifier), all[0]);
}

TEST(QMPlacedWidgetsTest, entries_that_are_no_widget_are_left_out)
{
    // The x is a number but the y is text, so even this entry reads as a widget without a place.
    const QVariantMap good { { QStringLiteral("identifier"), QStringLiteral("1") },
        { QStringLiteral("kind"), QStringLiteral("k") }, { QStringLiteral("family"), QStringLiteral("systemSmall") },
        { QStringLiteral("x"), 5 }, { QStringLiteral("y"), QStringLiteral("6") } };
    QVariantMap unknownFamily = good;
    unknownFamily.insert(QStringLiteral("family"), QStringLiteral("systemHuge"));
    QVariantMap noKind = good;
    noKind.remove(QStringLiteral("kind"));
    QVariantMap farAway = good;
    // QPoint holds int coordinates, at most 2,147,483,647 with 32 bits, so 5,000,000,000 cannot be
    // narrowed into one without changing its value.
    farAway.insert(QStringLiteral("y"), 5'000'000'000LL);
    const QList<QMPlacedWidget> widgets
        = QMPlacedWidgets::fromArchive({ good, unknownFamily, noKind, QStringLiteral("text"), farAway });
    // Of the five entries, the unknown family, the missing kind and the bare text drop out. A bad
    // coordinate costs an entry only its position, so the first and the last stay.
    ASSERT_EQ(widgets.size(), 2);
    EXPECT_FALSE(widgets[0].position) << "a coordinate given as text is no place";
    EXPECT_FALSE(widgets[1].position) << "nor one beyond any screen";
    EXPECT_EQ(QMPlacedWidgets::fromArchive(QMPlacedWidgets::archived(widgets)), widgets);
}

} // namespace
