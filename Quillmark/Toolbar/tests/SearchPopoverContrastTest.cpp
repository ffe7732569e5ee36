// The search popover's results as drawn in the looks desktops give (the
// toolkit's own light palette, a light and a dark desktop palette, the GTK
// theme's Adwaita-dark and a large font): the group headers, their "Apply Filter" links, the
// tag row's count and the entry row's date, each row also while selected,
// read at 4.5:1 on the rendered pixels.

#include "SearchPopoverFixture.h"

#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

class SearchPopoverContrastTest : public SearchPopoverFixture,
                                  public testing::WithParamInterface<platform::uitest::DesktopLook> {
protected:
    void SetUp() override
    {
        m_look.emplace(GetParam());
        // As every window of the program does.
        platform::keepSecondaryTextReadable();
        SearchPopoverFixture::SetUp();
    }
    void TearDown() override
    {
        SearchPopoverFixture::TearDown();
        m_look.reset();
    }

private:
    std::optional<platform::uitest::DesktopLookScope> m_look;
};

TEST_P(SearchPopoverContrastTest, headers_links_counts_and_dates_read_on_their_rows_also_when_selected)
{
    const std::shared_ptr<QMFilteredEntriesCriteria> criteria
        = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    criteria->setJournals(QSet<QMJournal*> { journals.value(QStringLiteral("Home")) });
    const std::unique_ptr<SearchPopoverViewController> controller = makeController();
    controller->setCriteria(criteria);
    QWidget* view = controller->view();
    view->resize(440, 420);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    auto* field = view->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    waitForSearches(*controller);
    field->setText(QStringLiteral("travel"));
    waitForSearches(*controller);
    ASSERT_EQ(rows(*controller),
        (QStringList { QStringLiteral("tag:travel"), QStringLiteral("group:Home Entries:1:one"),
            QStringLiteral("entry:E2"), QStringLiteral("group:All Entries:1:all") }));
    QListView* list = controller->tableView();
    view->resize(440, list->mapTo(view, QPoint(0, 0)).y() + controller->tableHeight() + 4);
    QCoreApplication::processEvents();

    // Each row unselected, then each row that can be selected while it is.
    const int count = list->model()->rowCount();
    for (int selected = -1; selected < count; ++selected) {
        if (selected == 1 || selected == 3)
            continue; // headers are never selected
        if (selected >= 0)
            list->selectionModel()->setCurrentIndex(
                list->model()->index(selected, 0), QItemSelectionModel::ClearAndSelect);
        else
            list->selectionModel()->clearSelection();
        list->viewport()->update();
        QCoreApplication::processEvents();
        const QImage picture = view->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        if (selected < 0) {
            const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(picture,
                QStringLiteral("main-window"), QStringLiteral("search-popover-") + QLatin1String(GetParam().name));
            EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        }
        for (int row = 0; row < count; ++row) {
            if (selected >= 0 && row != selected)
                continue;
            SCOPED_TRACE(QStringLiteral("row %1 of %2, row %3 selected")
                             .arg(row)
                             .arg(rows(*controller).join(QLatin1Char(' ')))
                             .arg(selected)
                             .toStdString());
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            const QRect area(list->viewport()->mapTo(view, rect.topLeft()), rect.size());
            const QList<platform::uitest::TextRun> runs
                = platform::uitest::textRunsIn(picture, QRect(area.topLeft() * ratio, area.size() * ratio));
            // A tag's name and count, a header's title and link, an entry's
            // text and date (a lone "1" fills its box like a rule, so a
            // selected tag row may show one run).
            EXPECT_GE(runs.size(), selected < 0 ? 2 : 1) << "the row shows its texts";
            for (const platform::uitest::TextRun& run : runs)
                EXPECT_GE(run.ratio, 4.5) << platform::uitest::describeRun(run).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, SearchPopoverContrastTest,
    testing::Values(platform::uitest::toolkitLook, platform::uitest::lightLook, platform::uitest::otherLooks[0],
        platform::uitest::adwaitaDarkLook, platform::uitest::otherLooks[2]),
    [](const testing::TestParamInfo<platform::uitest::DesktopLook>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
