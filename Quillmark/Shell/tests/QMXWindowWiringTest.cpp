// The process-wide openers the application installs: journal rows of the
// sidebar get the journal context menu for their journals, and the kit's
// requests for the sign-in window reach the sign-in window.

#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"

#include "Quillmark/JournalWindow/QMXContextualJournalMenu.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"

#include "QMXKit/Account/QMXLoginWindowController.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"

#include <memory>

using namespace journalwindowtest;

namespace {

// Installs the window openers and then calls them the way the sidebar and the kit would: the menu
// provider with a set of journals, the sign-in opener through openSignInWindow. Both openers are
// process-wide, so TearDown closes a login window that was opened and empties both before the base
// fixture goes.
class QMXWindowWiringTest : public JournalWindowFixture {
protected:
    void TearDown() override
    {
        if (QMXLoginWindowController* login = QMXLoginWindowController::existingController())
            login->close();
        QMXSideMenuJournalCellView::setJournalMenuProvider({});
        QMXNetServicesDesktop::setSignInWindowOpener({});
        JournalWindowFixture::TearDown();
    }
};

TEST_F(QMXWindowWiringTest, journal_rows_get_the_journal_context_menu_of_their_journals)
{
    QMXWindowWiring::installWindowOpeners();
    const auto& provider = QMXSideMenuJournalCellView::journalMenuProvider();
    ASSERT_TRUE(provider);
    QWidget parent;
    // Declared after the parent widget, so the menu is destroyed first. In the other order a
    // parent that owned the menu would delete it before the unique_ptr did.
    std::unique_ptr<QMenu> menu(provider({ work }, &parent));
    auto* journalMenu = qobject_cast<QMXContextualJournalMenu*>(menu.get());
    ASSERT_NE(journalMenu, nullptr);
    EXPECT_EQ(journalMenu->journals(), QSet<QMJournal*> { work });
    EXPECT_NE(journalMenu->sortMenu(), nullptr) << "one journal: its sort order";
    std::unique_ptr<QMenu> both(provider({ work, home }, &parent));
    EXPECT_EQ(qobject_cast<QMXContextualJournalMenu*>(both.get())->sortMenu(), nullptr);
}

TEST_F(QMXWindowWiringTest, the_kits_sign_in_requests_open_the_sign_in_window)
{
    // A controller left by an earlier test would let the check at the end pass without the opener
    // having done anything.
    EXPECT_EQ(QMXLoginWindowController::existingController(), nullptr);
    QMXWindowWiring::installWindowOpeners();
    ASSERT_TRUE(QMXNetServicesDesktop::openSignInWindow());
    settle();
    QMXLoginWindowController* login = QMXLoginWindowController::existingController();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isWindowLoaded() && login->window()->isVisible());
}

} // namespace
