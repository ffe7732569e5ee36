// What screen readers read of the journal window's columns: every row of
// the sidebar and the timeline has a name (entries their plain title and
// date, never markdown; separators say so), and every button and list is
// named.

#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"

#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

using namespace journalwindowtest;

namespace {

// Shows a real window on one journal with two entries, one written in markdown and one empty, and
// reads the names that assistive tools would get. The timeline is checked first for exact texts,
// then each visible list and button in the window for a name that is not empty. Rows are read
// through the model's accessible text role, and buttons through Qt's accessibility interface. The
// window has to be exposed before the checks, since hidden lists and buttons are skipped.
class AccessibleNamesTest : public JournalWindowFixture { };

TEST_F(AccessibleNamesTest, rows_lists_and_buttons_of_the_columns_have_names)
{
    QMEntry* walk = makeEntry(work, day2024(3, 9), QStringLiteral("# Harbour **walk**\nThe tide was out."));
    makeEntry(work, day2024(3, 10), QString());
    QMTestStore::save(context());
    JournalWindowRootViewController& controller = makeRoot({ work });
    platform::Window window;
    window.setContentViewController(&controller);
    window.resize(1100, 680);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    selection().selectEntry(walk);
    settle();

    auto* timeline = window.findChild<QAbstractItemView*>(QStringLiteral("timelineTable"));
    ASSERT_NE(timeline, nullptr);
    QStringList rows;
    for (int row = 0; row < timeline->model()->rowCount(); ++row)
        rows.append(timeline->model()->index(row, 0).data(Qt::AccessibleTextRole).toString());
    // Formatted with the current locale, as the row is expected to be, so the test does not depend
    // on the machine's language.
    const QString date = QLocale().toString(QDate(2024, 3, 9), QLocale::LongFormat);
    EXPECT_TRUE(rows.contains(
        QStringLiteral("Harbour walk, %1 %2").arg(date, QLocale().toString(QTime(12, 0), QLocale::ShortFormat))))
        << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rows.filter(QStringLiteral("Untitled Entry, ")).size() == 1) << "an empty entry is named too";
    for (const QString& row : rows) {
        EXPECT_FALSE(row.isEmpty());
        EXPECT_FALSE(row.contains(QLatin1Char('#')) || row.contains(QStringLiteral("**"))) << row.toStdString();
    }

    int lists = 0;
    for (QAbstractItemView* list : window.findChildren<QAbstractItemView*>()) {
        if (!list->isVisible())
            continue;
        ++lists;
        EXPECT_FALSE(list->accessibleName().isEmpty()) << list->metaObject()->className();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            EXPECT_FALSE(list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString().isEmpty())
                << list->accessibleName().toStdString() << " row " << row;
        }
    }
    // Guards against a pass with nothing checked, as the loop skips lists that are not visible.
    EXPECT_GE(lists, 2) << "sidebar and timeline";
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        // Asks the interface because a button without an explicit accessible name can still get
        // one from its text.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << button->objectName().toStdString();
    }
    // The window is a local and is destroyed at the end of the test. Its view is detached first,
    // so that the window does not delete it as a child while the controller still refers to it.
    window.setContentViewController(nullptr);
    controller.view()->setParent(nullptr);
}

} // namespace
