// The timeline's rows at the desktop's font: a row's title and excerpt are
// drawn larger at a large font, by about as much as the font grew, and
// every line stays whole inside its row.

#include "TimelineFixture.h"

#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"

#include <QTest>

namespace {

class QMXTimelineRowFontTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        QMXPrefs::sharedPrefs().setTimelineScrollPosition(0);
        QMXPrefs::sharedPrefs().setOpenEntryIDs(std::nullopt);
        entries.value(QStringLiteral("MAR15"))
            ->setMarkdownText(QStringLiteral("# Harbour walk\nThe tide was out and the boats lay on the mud."));
        save();
    }

    struct Drawn {
        QList<QRect> lines; // in the row
        QRect row;
    };
    // The MAR15 row as a new timeline draws it in `look`.
    Drawn draw(const platform::uitest::DesktopLook& look)
    {
        const platform::uitest::DesktopLookScope scope(look);
        std::unique_ptr<QMXTimeLineViewController> timeline(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(620, 700);
        timeline->view()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(timeline->view()));
        drainMainQueue();
        QWidget* viewport = timeline->table()->viewport();
        const QModelIndex index
            = timeline->model()->index(timeline->model()->rowOfEntry(entries.value(QStringLiteral("MAR15"))));
        const QRect row = timeline->table()->visualRect(index);
        const QImage picture = viewport->grab(row).toImage();
        const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(picture, QStringLiteral("timeline"),
            QStringLiteral("row-with-a-title") + platform::uitest::lookSuffix(look));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        QImage flat = picture;
        flat.setDevicePixelRatio(1);
        // The title and excerpt column: right of the date column, short of
        // the focus frame at the edge.
        const QRect text(row.width() / 8, 0, row.width() - row.width() / 8 - 8, row.height());
        return { platform::uitest::textLinesOf(platform::uitest::textRunsIn(flat, text)),
            QRect(QPoint(0, 0), row.size()) };
    }
};

TEST_F(QMXTimelineRowFontTest, the_title_and_the_excerpt_grow_with_the_font_and_stay_whole)
{
    const Drawn normal = draw(platform::uitest::lightLook);
    const Drawn large = draw(platform::uitest::otherLooks[2]);
    // Title, excerpt, metadata line.
    ASSERT_GE(normal.lines.size(), 3);
    ASSERT_GE(large.lines.size(), 3);
    // The font grew from the design's 10 points (or less) to 16.
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line == 0 ? "the title" : "the excerpt");
        EXPECT_GE(large.lines[line].height(), normal.lines[line].height() * 1.3)
            << normal.lines[line].height() << " px at the default font";
    }
    for (const Drawn* drawn : { &normal, &large }) {
        for (int line = 0; line < drawn->lines.size(); ++line) {
            EXPECT_TRUE(drawn->row.adjusted(0, 1, 0, -1).contains(drawn->lines[line])) << "line " << line << " is cut";
            if (line > 0) {
                EXPECT_GT(drawn->lines[line].top(), drawn->lines[line - 1].bottom()) << "lines overlap";
            }
        }
    }
}

} // namespace
