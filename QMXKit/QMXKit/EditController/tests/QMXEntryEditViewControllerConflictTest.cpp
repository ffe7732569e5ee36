// The version-conflict notice of the edit controller: a version that sync
// stores while the user edits shows it above the editor, and its buttons
// keep one version or the other.

#include "QMXKit/EditController/tests/ConflictEditorFixture.h"

#include "QMXKit/Alerts/QMEntryVersionConflictHeaderView.h"
#include "QMXKit/Alerts/QMEntryVersionConflictView.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace conflicteditortest {

// Two conditions must hold together: the stored version names another device, and the editor has
// unsaved text. Each of the two negative cases drops just one of them, so a failure tells which
// check was lost.
TEST(QMXEntryEditViewControllerConflict, only_another_devices_version_during_unsaved_edits_shows_the_notice)
{
    const struct {
        const char* label;
        bool typeFirst;
        QString device;
        bool shown;
    } cases[] = {
        { "other device, unsaved edits", true, otherDevice, true },
        { "other device, nothing unsaved", false, otherDevice, false },
        { "this device's own save", true, thisDevice, false },
    };
    for (const auto& c : cases) {
        // A new clock, store and window for each case, so a notice or unsaved text from one case
        // cannot reach the next.
        platform::uitest::FakeUiClock clock;
        ConflictEditor w(clock);
        ASSERT_NE(w.controller->conflictController(), nullptr) << c.label;
        if (c.typeFirst)
            w.typeAtEnd(QStringLiteral(" mine"));
        w.syncStoresVersion(QStringLiteral("Title\nFrom elsewhere"), c.device);
        EXPECT_EQ(w.presenter().isPresenting(), c.shown) << c.label;
        EXPECT_EQ(w.controller->isConflictAlertPresenting(), c.shown) << c.label;
        if (c.shown) {
            // The presenter's state alone would not prove that the notice is on screen, so its
            // place in the editor's stack is checked too.
            EXPECT_EQ(w.firstStackView(), w.presenter().viewToPresent()) << "the notice heads the editor's stack";
            EXPECT_EQ(w.presenter().alertView()->restoreButton()->text(), QStringLiteral("Use Version from Other Mac"));
            EXPECT_TRUE(w.presenter().alertView()->descriptionLabel()->text().contains(otherDevice));
            EXPECT_EQ(w.presenter().alertView()->width(), QMXEntryConflictAlertPresenter::maxAlertWidth);
        } else {
            EXPECT_NE(w.firstStackView(), nullptr);
            // Without a notice the stack still has a first view, but no conflict view is found
            // inside it.
            EXPECT_EQ(w.firstStackView()->findChild<QMEntryVersionConflictView*>(), nullptr) << c.label;
        }
    }
}

// At a large desktop font the notice widens with its texts: the question,
// the description and the button's title are shown whole.
TEST(QMXEntryEditViewControllerConflict, at_a_large_font_the_notice_shows_its_texts_whole)
{
    // Set before the fixture is built, so the window and the notice are laid out under this look
    // from the start. Being declared first, it is also undone last, after the window is gone.
    const platform::uitest::DesktopLookScope largeFont(platform::uitest::otherLooks[2]);
    platform::uitest::FakeUiClock clock;
    ConflictEditor w(clock);
    ASSERT_TRUE(w.showNotice());
    QMEntryVersionConflictView* notice = w.presenter().alertView();
    // The same limit that the notice's width equals in the first test is exceeded here, so it is
    // not a hard cap at every font size.
    EXPECT_GT(notice->width(), QMXEntryConflictAlertPresenter::maxAlertWidth) << "the notice grows with the font";
    QPushButton* restore = notice->restoreButton();
    EXPECT_GE(restore->width(), restore->sizeHint().width()) << "the button's title is cut";
    // heightForWidth() gives the height that the wrapped text needs at the label's actual width; a
    // smaller label would cut off its last lines.
    for (const QLabel* label : { notice->header()->messageLabel(), notice->descriptionLabel() })
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
}

TEST(QMXEntryEditViewControllerConflict, using_the_other_version_shows_it_in_the_editor_and_stores_it_as_newest)
{
    platform::uitest::FakeUiClock clock;
    ConflictEditor w(clock);
    ASSERT_TRUE(w.showNotice());
    // Read after the sync save and before the click. The stored text is already the other version
    // by then, so only a changed ID can show that the choice was written again as a new edit.
    const QString syncedChangeID = w.storedChangeID();

    QTest::mouseClick(w.presenter().alertView()->restoreButton(), Qt::LeftButton);
    ConflictEditor::settle();

    EXPECT_FALSE(w.presenter().isPresenting());
    EXPECT_FALSE(w.controller->isConflictAlertPresenting());
    // The editor is the stack's first view again, which it can be only once the notice has been
    // taken out.
    EXPECT_EQ(w.firstStackView(), static_cast<QWidget*>(&w.editor())) << "the notice left the stack";
    EXPECT_TRUE(w.editor().attributedString().string().contains(QStringLiteral("From elsewhere")));
    EXPECT_FALSE(w.editor().attributedString().string().contains(QStringLiteral("mine")));
    EXPECT_EQ(w.storedMarkdown(), QStringLiteral("Title\nFrom elsewhere"));
    EXPECT_NE(w.storedChangeID(), syncedChangeID) << "goes up again as the newest edit";
}

// Closing is a choice too: it settles the conflict in favour of the typed text, which must replace
// the version that sync stored.
TEST(QMXEntryEditViewControllerConflict, closing_the_notice_keeps_and_saves_this_devices_version)
{
    platform::uitest::FakeUiClock clock;
    ConflictEditor w(clock);
    ASSERT_TRUE(w.showNotice());

    QTest::mouseClick(w.presenter().alertView()->header()->closeButton(), Qt::LeftButton);
    ConflictEditor::settle();

    EXPECT_FALSE(w.presenter().isPresenting());
    EXPECT_FALSE(w.controller->isConflictAlertPresenting());
    EXPECT_TRUE(w.editor().attributedString().string().contains(QStringLiteral("mine")));
    // Reads the rich text because that is the form the editor writes. It comes through a fresh
    // context, so text that was merely kept in the editor's own context would not pass.
    EXPECT_TRUE(w.storedRichText().contains(QStringLiteral("mine"))) << w.storedRichText().toStdString();
}

// Leaving the entry with the notice still open must act like closing it: the typed text is saved,
// and the conflict does not follow to the next entry.
TEST(QMXEntryEditViewControllerConflict, showing_another_entry_takes_the_notice_away_and_keeps_the_local_version)
{
    platform::uitest::FakeUiClock clock;
    ConflictEditor w(clock);
    ASSERT_TRUE(w.showNotice());

    QMEntry* other = QMEntry::insertInManagedObjectContext(&w.context());
    other->setMarkdownText(QStringLiteral("Another"));
    QMTestStore::save(w.context());
    w.controller->setEntry(other);
    ConflictEditor::settle();

    EXPECT_FALSE(w.presenter().isPresenting());
    EXPECT_EQ(w.controller->conflictController()->localEntry(), other);
    // The fixture's `entry` still points to the first entry, so this reads the one that was left,
    // not the one now shown.
    EXPECT_TRUE(w.storedRichText().contains(QStringLiteral("mine")));
}

// Nothing is settled between a call and its check, so the limit itself must change within the
// call. The smaller value wins: a container of 300 gives 300, while one of 800 gives
// maxAlertWidth.
TEST(QMXEntryEditViewControllerConflict, a_narrow_editor_narrows_the_notice_at_once)
{
    platform::uitest::FakeUiClock clock;
    ConflictEditor w(clock);
    ASSERT_TRUE(w.showNotice());
    w.presenter().setMaxContainerWidth(300);
    EXPECT_EQ(w.presenter().alertView()->maximumWidth(), 300);
    w.presenter().setMaxContainerWidth(800);
    EXPECT_EQ(w.presenter().alertView()->maximumWidth(), QMXEntryConflictAlertPresenter::maxAlertWidth);
}

} // namespace conflicteditortest
