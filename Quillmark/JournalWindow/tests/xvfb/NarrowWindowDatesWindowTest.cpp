// On an X server, a journal window as narrow as a first window may open
// (800 px) reading an entry with a long date: the date in the toolbar and
// in the entry's bar shorten themselves with an ellipsis where they lack
// room and are never cut; at a wide window they read whole.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/QMXElidingLabel.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace narrow_window_dates_test {

// One saved entry with a long date is opened in a real window, and the same two labels, the
// toolbar's and the bar's, are measured at two window widths. The test first waits until both
// labels carry the year, then for each width resizes, lets the screen settle and compares what a
// label paints with the text it holds. The default locale and the stored window frame outlive the
// window, so the last lines put them back.
TEST(NarrowWindowDates, the_dates_shorten_with_an_ellipsis_and_are_never_cut)
{
    QM_REQUIRE_XVFB();
    // A default-constructed QLocale copies the current default, so this has to be taken before
    // setDefault() for the last line to restore it.
    const QLocale before;
    // A fixed locale keeps the wording, and so the length, of the date independent of the machine
    // the test runs on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    journalwindowtest::SharedStore store;
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setJournal(QMJournal::defaultJournalInContext(store.context()));
    entry->setCreationDate(QDateTime(QDate(2024, 9, 18), QTime(15, 45), QTimeZone::utc()), QTimeZone::utc());
    entry->setMarkdownText(QStringLiteral("# Late lunch\nSoup by the window."));
    ASSERT_TRUE(store.context().save().ok());

    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    controller.rootViewController()->selection()->selectEntry(entry);
    QToolButton* toolbarDate = controller.toolbar()->buttonWithIdentifier(QMXMainToolbar::metadataLabelIdentifier);
    ASSERT_NE(toolbarDate, nullptr);
    auto* toolbarText = toolbarDate->findChild<QMXElidingLabel*>();
    QMXElidingLabel* barText = controller.rootViewController()->entryDisplayController()->dateField();
    ASSERT_TRUE(toolbarText && barText);
    // The labels are filled some time after the selection changes. Without this wait an empty
    // label would pass below as whole, because its shown text equals its empty text.
    ASSERT_TRUE(waitUntil([&] {
        return toolbarText->text().contains(QStringLiteral("2024")) && barText->text().contains(QStringLiteral("2024"));
    })) << toolbarText->text().toStdString()
        << " / " << barText->text().toStdString();

    // At 800 px at least one of the two dates has to be shortened; at 1600 px neither may be.
    const struct {
        int width;
        bool shortened;
    } widths[] = { { 800, true }, { 1600, false } };
    for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        controller.window()->resize(w.width, 600);
        // The X server carries out a resize later, so the labels are read only once the new width
        // has arrived and the picture has stopped changing.
        ASSERT_TRUE(waitUntil([&] { return controller.window()->width() == w.width; }));
        EXPECT_TRUE(journalwindowtest::screenSettles(controller.window()->frameGeometry()))
            << "the window keeps changing";
        bool anyShortened = false;
        for (QMXElidingLabel* label : { toolbarText, barText }) {
            const QString shown = label->shownText();
            // The ellipsis is a single character, so chopped(1) removes just that: a shown "Wed,
            // Sep…" leaves "Wed, Sep", which has to be the start of the full text.
            const bool whole = shown == label->text();
            anyShortened = anyShortened || !whole;
            // Whole, or the start of the date and an ellipsis, within the label.
            EXPECT_TRUE(whole || (shown.endsWith(QStringLiteral("…")) && label->text().startsWith(shown.chopped(1))))
                << shown.toStdString();
            // Measured in the label's own font; a text exactly as wide as the contents still fits.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
                << shown.toStdString();
            if (!whole) {
                EXPECT_EQ(label->toolTip(), label->text()) << "the whole date is a tooltip away";
            }
        }
        EXPECT_EQ(anyShortened, w.shortened);
        QStringList cutDates;
        // The search covers the whole window, but only cut texts that contain one of the two dates
        // count here.
        for (const QString& cut : cutTextsIn(controller.window())) {
            if (cut.contains(toolbarText->text()) || cut.contains(barText->text()))
                cutDates.append(cut);
        }
        EXPECT_TRUE(cutDates.isEmpty()) << cutDates.join(u'\n').toStdString();
    }
    controller.close();
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
    QLocale::setDefault(before);
}

} // namespace narrow_window_dates_test
