// The search popover's entry rows at the desktop's font: at a large font
// the excerpt is drawn larger, by about as much as the font grew, and its
// two lines and the date below them stay whole, apart, inside the row.

#include "SearchPopoverFixture.h"

#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Search/QMSearchIndex.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimeZone>

#include <optional>

namespace {

class SearchPopoverFontTest : public SearchPopoverFixture {
protected:
    void SetUp() override
    {
        SearchPopoverFixture::SetUp();
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setUuid(QStringLiteral("E5"));
        entry->setCreationDate(QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
        const QString text = QStringLiteral("heron by the harbour wall at low tide, then along the mudflats to the old "
                                            "ferry steps and back by the lane");
        // Excerpts are made from the store's text, the one the index is written with.
        entry->setMarkdownText(text);
        QMTestStore::save(context());
        indexQueue->inSearchIndex([&](QMSearchIndex* index) {
            ASSERT_TRUE(index->updateEntryWithID(QStringLiteral("E5"), text, QString(), std::nullopt));
        });
    }

    // The text lines of the heron entry's row as the popover draws it in `look`.
    QList<QRect> linesOfTheRow(const platform::uitest::DesktopLook& look, QRect* rowBox)
    {
        const platform::uitest::DesktopLookScope scope(look);
        const std::unique_ptr<SearchPopoverViewController> controller = makeController();
        QWidget* view = controller->view();
        view->resize(440, 420);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        view->findChild<QLineEdit*>()->setText(QStringLiteral("heron"));
        waitForSearches(*controller);
        EXPECT_EQ(
            rows(*controller), (QStringList { QStringLiteral("group:All Entries:1:one"), QStringLiteral("entry:E5") }));
        QListView* list = controller->tableView();
        QCoreApplication::processEvents();
        const QRect row = list->visualRect(list->model()->index(1, 0));
        QImage picture = list->viewport()->grab(row).toImage();
        const platform::uitest::Screenshot shot
            = platform::uitest::saveScreenshot(picture, QStringLiteral("main-window"),
                QStringLiteral("search-popover-excerpt") + platform::uitest::lookSuffix(look));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        picture.setDevicePixelRatio(1);
        *rowBox = QRect(QPoint(0, 0), row.size());
        // Below the rule along the row's top edge.
        return platform::uitest::textLinesOf(platform::uitest::textRunsIn(picture, rowBox->adjusted(0, 2, 0, 0)));
    }
};

TEST_F(SearchPopoverFontTest, the_excerpt_grows_with_the_font_and_its_lines_stay_whole)
{
    QRect normalRow;
    QRect largeRow;
    const QList<QRect> normal = linesOfTheRow(platform::uitest::lightLook, &normalRow);
    const QList<QRect> large = linesOfTheRow(platform::uitest::otherLooks[2], &largeRow);
    // Two lines of the excerpt and the date.
    ASSERT_EQ(normal.size(), 3);
    ASSERT_EQ(large.size(), 3) << "lines drawn into each other or cut off";
    // The font grew from the design's 10 points (or less) to 16.
    for (int line = 0; line < 3; ++line)
        EXPECT_GE(large[line].height(), normal[line].height() * 1.3) << "line " << line;
    for (const auto& [lines, row] : { std::pair { normal, normalRow }, std::pair { large, largeRow } }) {
        for (int line = 0; line < lines.size(); ++line) {
            EXPECT_TRUE(row.adjusted(0, 2, 0, -1).contains(lines[line])) << "line " << line << " is cut";
            if (line > 0) {
                EXPECT_GT(lines[line].top(), lines[line - 1].bottom() + 1)
                    << "line " << line << " touches the one above";
            }
        }
    }
}

} // namespace
