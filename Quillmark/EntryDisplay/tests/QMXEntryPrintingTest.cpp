// Print Preview with nothing selected says so on the window and renders
// nothing; Print with nothing selected does nothing at all.

#include "Quillmark/EntryDisplay/QMXEntryPrinting.h"

#include "QMXKit/EntryActions/QMXPresswickPDFExporter.h"

#include "platform/ui/Alert.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Goes through all widgets of the application, as an alert may be a window of its own or a child
// of one. Hidden alerts are left out, so one that was dismissed but not yet deleted does not
// count.
QList<platform::Alert*> shownAlerts()
{
    QList<platform::Alert*> alerts;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* alert = qobject_cast<platform::Alert*>(widget); alert && alert->isVisible())
            alerts.append(alert);
    }
    return alerts;
}

TEST(QMXEntryPrinting, a_preview_of_no_entries_says_none_are_selected_and_printing_none_does_nothing)
{
    QWidget window;
    window.resize(500, 300);
    window.show();
    window.activateWindow();
    // Both calls below are made with an active window in place, as they would be from the running
    // program.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Printing goes first on purpose: anything it wrongly showed later would still be found beside
    // the preview's alert.
    QMXEntryPrinting::printEntries({});
    EXPECT_TRUE(shownAlerts().isEmpty());
    EXPECT_EQ(QMXEntryPrinting::currentExporter(), nullptr);

    QMXEntryPrinting::previewEntries({});
    ASSERT_TRUE(QTest::qWaitFor([] { return !shownAlerts().isEmpty(); }, 5000));
    // Whatever printing had queued came before the preview's alert.
    EXPECT_EQ(shownAlerts().size(), 1) << "printing no entries showed something";
    platform::Alert* alert = shownAlerts().front();
    EXPECT_EQ(alert->objectName(), QStringLiteral("NoEntriesSelectedAlert"));
    EXPECT_EQ(alert->messageText(), QStringLiteral("No entries selected"));
    EXPECT_EQ(QMXEntryPrinting::currentExporter(), nullptr) << "nothing is rendered";
    // Pressing the button must close the alert, and waiting for that keeps it from outliving the
    // window, which is destroyed at the end of the test.
    alert->buttons().front()->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownAlerts().isEmpty(); }, 5000));
}

} // namespace
