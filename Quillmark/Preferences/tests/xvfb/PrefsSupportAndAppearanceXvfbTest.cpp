// The Support and Appearance panes in the real preferences window: the
// search index rebuilt with a click on the Support pane finds an entry the
// index had lost, and a switch of the Appearance pane clicked on its box
// changes the stored preference. Both panes are photographed for
// docs/screenshots/preferences/.

#include "Quillmark/Preferences/PrefsAppearanceViewController.h"
#include "Quillmark/Preferences/PrefsSupportViewController.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Search/QMSearchIndex.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace prefs_support_window_test {

using namespace platform::uitest;

template <class Pane> Pane* openPane(QMXPrefsWC& controller)
{
    auto* button = qobject_cast<QToolButton*>(
        controller.toolbar()->widgetForAction(controller.toolbarItemForIdentifier(Pane::prefItemIdentifier())));
    if (!button || !journalwindowtest::clickOn(button))
        return nullptr;
    if (!waitUntil([&] { return qobject_cast<Pane*>(controller.activeVC()) != nullptr; }))
        return nullptr;
    return qobject_cast<Pane*>(controller.activeVC());
}

QStringList indexedEntries(const QString& word)
{
    QMSearchIndex index(QMSearchIndex::defaultSearchIndexURL());
    if (!index.openAndReturnError().ok())
        return { QStringLiteral("<no index>") };
    return index.uuidsForSearchString(word);
}

TEST(PrefsSupportXvfb, the_index_rebuilt_from_the_support_pane_finds_what_it_had_lost)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    // The test's store skips the background services; the index is the one asked for.
    if (!QMDataModel::sharedDataModel()->searchMaintainer())
        QMDataModel::sharedDataModel()->setupSearchMaintainer();
    ASSERT_TRUE(QMDataModel::sharedDataModel()->searchMaintainer());
    // A maintainer made over a missing index rebuilds it from the store in the
    // background; that rebuild would write the entry below, so it ends first.
    auto creationRebuildDone = std::make_shared<std::atomic<bool>>(false);
    QMDataModel::sharedDataModel()->searchMaintainer()->notifyOfRebuildProgress(
        [creationRebuildDone](float, bool finished, const std::optional<QMError>&) {
            if (finished)
                *creationRebuildDone = true;
        });
    ASSERT_TRUE(waitUntil([&] { return creationRebuildDone->load(); }, 30000));
    // The entry never reaches the index, as if the index had lost it.
    QMDataModel::sharedDataModel()->searchMaintainer()->setPaused(true);
    QMJournal* journal = QMJournal::insertJournalWithBaseName(QStringLiteral("Harbour"), store.context());
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setJournal(journal);
    entry->setMarkdownText(QStringLiteral("Lanterns glowed along the harbour wall."));
    ASSERT_TRUE(store.context().save().ok());
    const QString uuid = entry->uuid();
    ASSERT_FALSE(uuid.isEmpty());
    ASSERT_FALSE(indexedEntries(QStringLiteral("lanterns")).contains(uuid));

    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    QMXShowPreferencesWindow();
    ASSERT_TRUE(showAndActivate(controller->window()));
    auto* pane = openPane<PrefsSupportViewController>(*controller);
    ASSERT_TRUE(pane);
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Support"));
    EXPECT_TRUE(journalwindowtest::screenSettles(controller->window()->frameGeometry())) << "the window keeps changing";
    const Screenshot shot
        = screenshotOfWindow(controller->window(), QStringLiteral("preferences"), QStringLiteral("support"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(journalwindowtest::clickOn(pane->rebuildSearchIndexButton()));
    ASSERT_TRUE(waitUntil([&] { return pane->rebuildSearchIndexButton()->isEnabled(); }, 30000))
        << "the rebuild never finished";
    EXPECT_TRUE(pane->searchIndexRebuildProgressField()->isHidden())
        << "the rebuild failed: " << pane->searchIndexRebuildProgressField()->text().toStdString();
    EXPECT_TRUE(indexedEntries(QStringLiteral("lanterns")).contains(uuid)) << "the rebuilt index finds the entry";
    QMDataModel::sharedDataModel()->searchMaintainer()->setPaused(false);

    // The Appearance pane's switches write the stored preferences.
    auto* appearance = openPane<PrefsAppearanceViewController>(*controller);
    ASSERT_TRUE(appearance);
    EXPECT_TRUE(journalwindowtest::screenSettles(controller->window()->frameGeometry())) << "the window keeps changing";
    const Screenshot appearanceShot
        = screenshotOfWindow(controller->window(), QStringLiteral("preferences"), QStringLiteral("appearance"));
    EXPECT_TRUE(appearanceShot.ok()) << appearanceShot.problem.toStdString();
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const bool before = prefs.showWordCount();
    QCheckBox* box = appearance->showWordCountCheckbox();
    ASSERT_TRUE(journalwindowtest::clickAt(box->mapToGlobal(QPoint(8, box->height() / 2))));
    ASSERT_TRUE(waitUntil([&] { return prefs.showWordCount() != before; }));
    prefs.setShowWordCount(before);
    controller->close();
}

} // namespace prefs_support_window_test
