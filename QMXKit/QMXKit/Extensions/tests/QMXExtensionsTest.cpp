// The extensions: filters handed down, the keyboardless tab view, menu value columns and word and
// digest helpers.
#include "QMXKit/Extensions/NoKeyboardTabView.h"
#include "QMXKit/Extensions/QMXFoundationAdditions.h"
#include "QMXKit/Extensions/QMXMenuAdditions.h"
#include "QMXKit/Extensions/QMXStringCompare.h"
#include "QMXKit/Extensions/QMXViewController.h"
#include "QMXKit/Extensions/QMXViewHelpers.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "platform/text/TextValues.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include "QMXKit/Controls/QMXColorViews.h"

#include <QAction>
#include <QToolBar>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The filter works on the store's main context, so a test declares its store first: locals are
// destroyed in reverse order and the store goes last.
QMXFilter someFilter(QMTestStore& store)
{
    return QMFilteredEntriesResultsController::create(&store.mainContext());
}

// Records the filter it was handed and does not pass it on, so a test can see exactly how far a
// filter travels.
class TakingController : public platform::ViewController, public QMXFilterReceiver {
public:
    using platform::ViewController::ViewController;
    void setFilter(const QMXFilter& filter) override { received = filter; }
    QMXFilter received;
};

// Answers whatever `owned` holds at the moment of the call; it starts null, so a test can look
// before and after it is filled.
class FilterWindowController : public platform::WindowController, public QMXFilterOwner {
public:
    QMXFilter filter() const override { return owned; }
    QMXFilter owned;
};

} // namespace

TEST(QMXViewController, a_filter_goes_to_children_that_take_one_and_falls_back_to_the_window)
{
    QMTestStore store;
    QMXViewController parent;
    auto* taking = new TakingController(&parent);
    auto* plain = new platform::ViewController(&parent);
    // Its parent is a view controller but no QMXFilterReceiver, so the chain breaks there and
    // `received` keeps its initial null.
    auto* grandchild = new TakingController(plain); // reached only through a child that passes it on
    auto* passing = new QMXViewController(&parent);
    auto* passed = new TakingController(passing);
    const QMXFilter filter = someFilter(store);
    parent.setFilter(filter);
    EXPECT_EQ(parent.filter(), filter);
    EXPECT_EQ(taking->received, filter);
    EXPECT_EQ(grandchild->received, nullptr);
    // `passing` is never put into a window here, so the match can only come from the filter it was
    // handed, not from the fallback.
    EXPECT_EQ(passing->filter(), filter);
    // Two levels down: `passing` ran the same setFilter() for its own children.
    EXPECT_EQ(passed->received, filter);

    // Without one of its own: the window controller's, or none.
    QMXViewController lone;
    // No window yet, so the search ends early with null.
    EXPECT_EQ(lone.filter(), nullptr);
    FilterWindowController windowController;
    auto* window = new platform::Window();
    windowController.setWindow(window);
    window->setContentViewController(&lone);
    // The window and its controller are now there, but the controller owns no filter, so the
    // answer is still null.
    EXPECT_EQ(lone.filter(), nullptr);
    windowController.owned = someFilter(store);
    // Nothing was called on `lone` in between; it sees the new filter because it asks its window
    // each time.
    EXPECT_EQ(lone.filter(), windowController.owned);
    EXPECT_EQ(QMXFilterOfWindowController(nullptr), nullptr);
}

TEST(NoKeyboardTabView, keys_and_arrow_commands_go_to_whoever_is_behind_it)
{
    // Stands behind the tab view as its parent, noting the actions and counting the key presses
    // that reach it. It answers only actions whose name begins with "move".
    class Behind : public QWidget, public platform::Responder {
    public:
        QStringList performed;
        int keys = 0;
        bool respondsToAction(const QString& action) const override { return action.startsWith(QLatin1String("move")); }
        bool performAction(const QString& action, const platform::ActionSender&) override
        {
            performed.append(action);
            return true;
        }

    protected:
        // Does not call the base class, which would ignore the event; it stays accepted and goes
        // no further up.
        void keyPressEvent(QKeyEvent*) override { ++keys; }
    };
    Behind behind;
    auto* tabs = new NoKeyboardTabView(&behind);
    tabs->addTab(new QWidget, QStringLiteral("one"));
    // The second tab matters: with a single one the index would stay 0 whatever the keys did.
    tabs->addTab(new QWidget, QStringLiteral("two"));
    behind.show();
    // Each action starts at the tab view, and true only says that somebody performed it; the list
    // compared afterwards shows that it was `behind`, once each and in order.
    for (const char* action : { "moveLeft:", "moveRight:", "moveUp:", "moveDown:" })
        EXPECT_TRUE(platform::ResponderChain::tryToPerform(tabs, QString::fromLatin1(action), {}));
    EXPECT_EQ(behind.performed, (QStringList { "moveLeft:", "moveRight:", "moveUp:", "moveDown:" }));
    // A plain QTabWidget answers Ctrl+Tab by turning to the next page, so this would show in the
    // index if the tab view kept its usual keys.
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(tabs, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0) << "the keyboard never switches tabs";
    // A lower bound, because QTest::keyClick with a modifier also sends a press of the Control key
    // itself, which may be counted too.
    EXPECT_GE(behind.keys, 2) << "both keys reached the view behind";
}

TEST(QMXMenuAdditions, handler_items_and_formatted_value_columns)
{
    QMenu menu;
    // A menu without items has width 0.
    EXPECT_EQ(QMXMinMenuTextWidth(&menu), 0);
    QAction* chosen = nullptr;
    // The tab in the title separates the label from its value column. The handler writes to
    // `chosen` by reference and gets the item that was triggered.
    QAction* words = QMXAddMenuItemWithBlock(
        &menu, QStringLiteral("Words\t1,024"), QStringLiteral("w"), [&](QAction* item) { chosen = item; });
    QAction* characters = QMXAddMenuItemWithBlock(&menu, QStringLiteral("Characters\t6,000"), QString(), nullptr);
    // The lower-case key "w" becomes a shortcut with Control; the empty key of the other item
    // gives no shortcut at all.
    EXPECT_EQ(words->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    EXPECT_TRUE(characters->shortcut().isEmpty());
    words->trigger();
    EXPECT_EQ(chosen, words);
    characters->trigger(); // no handler: nothing happens

    const double width = QMXMinMenuTextWidth(&menu);
    // The menu's width is that of its widest item, which lets all items share one tab stop.
    EXPECT_EQ(width, std::max(QMXMenuItemTitleTextWidth(words), QMXMenuItemTitleTextWidth(characters)));
    EXPECT_GT(QMXMenuItemTitleTextWidth(characters), QMXMenuItemTitleTextWidth(words));

    // An item that was never formatted answers an empty string, not its plain title.
    EXPECT_EQ(QMXFormattedMenuItemTitle(words).length(), 0);
    QMXFormatMenuItemTitle(words, width, QColor(Qt::red));
    const platform::AttributedString title = QMXFormattedMenuItemTitle(words);
    EXPECT_EQ(title.string(), QStringLiteral("Words\t1,024"));
    EXPECT_EQ(title.attribute(platform::AttributeName::foregroundColor, 0).value<QColor>(), QColor(Qt::red));
    const auto style = title.attribute(platform::AttributeName::paragraphStyle, 0).value<platform::ParagraphStyle>();
    ASSERT_EQ(style.tabStops.size(), 1);
    // A right-aligned stop at the common width makes the values of all items end at the same x,
    // however long their labels are.
    EXPECT_EQ(style.tabStops.first().location, width);
    EXPECT_EQ(style.tabStops.first().alignment, platform::TextAlignment::Right);
    // Without a colour argument a valid default colour must still be set.
    QMXFormatMenuItemTitle(characters, width);
    EXPECT_TRUE(QMXFormattedMenuItemTitle(characters)
                    .attribute(platform::AttributeName::foregroundColor, 0)
                    .value<QColor>()
                    .isValid());
}

TEST(QMXFoundationAdditions, words_digests_homes_keys_and_url_containment)
{
    // "it's a well-known 3 pm" counts as it's, a, well, known, 3, pm: the apostrophe joins, the
    // hyphen splits and a number is a word. Spaces or punctuation alone give 0.
    const struct {
        const char* text;
        unsigned long words;
    } counts[] = { { "", 0 }, { "    ", 0 }, { "hello, world", 2 }, { "it's a well-known 3 pm", 6 }, { "...!?", 0 } };
    for (const auto& c : counts)
        EXPECT_EQ(QMXWordCount(QString::fromUtf8(c.text)), c.words) << c.text;

    // The well-known SHA-1 digest of "abc", expected as lower-case hex.
    EXPECT_EQ(QMXSHA1Hash(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(QMXFullRange(QStringLiteral("four")), platform::TextRange(0, 4));
    const platform::AttributedString styled
        = QMXAttributedStringWithFont(QStringLiteral("x"), QFont(QStringLiteral("DejaVu Sans")), Qt::red);
    EXPECT_EQ(styled.attribute(platform::AttributeName::foregroundColor, 0).value<QColor>(), QColor(Qt::red));

    const QString home = QMXUserHomeDirectory();
    EXPECT_FALSE(home.isEmpty());
    EXPECT_EQ(QMXExpandingTildeToActualUserHomeDirectory(QStringLiteral("~/Notes")), home + QStringLiteral("/Notes"));
    // A tilde is expanded only at the start of a path, so this one comes back unchanged.
    EXPECT_EQ(QMXExpandingTildeToActualUserHomeDirectory(QStringLiteral("/tmp/~x")), QStringLiteral("/tmp/~x"));

    EXPECT_EQ(QMXKeyForCalendarUnit(2), QStringLiteral("era"));
    EXPECT_EQ(QMXKeyForCalendarUnit(1024), QStringLiteral("weekdayOrdinal"));
    EXPECT_EQ(QMXKeyForCalendarUnit(8192), QStringLiteral("weekOfYear"));
    // 6 is 2 + 4, two bits at once, so it names no single unit; 1 is a single bit but has no key.
    EXPECT_EQ(QMXKeyForCalendarUnit(6), std::nullopt);
    EXPECT_EQ(QMXKeyForCalendarUnit(1), std::nullopt);

    const QUrl base = QUrl::fromLocalFile(QStringLiteral("/data/Journal"));
    // The base counts as its own subpath, and "x/../y" is resolved before comparing.
    // "/data/JournalOld" begins with the same characters but is another folder, so a bare prefix
    // test would fail here; case matters as well.
    const struct {
        const char* path;
        bool under;
    } urls[] = { { "/data/Journal", true }, { "/data/Journal/photos/a.jpg", true }, { "/data/Journal/x/../y", true },
        { "/data", false }, { "/data/JournalOld/a", false }, { "/data/journal/a", false } };
    for (const auto& u : urls)
        EXPECT_EQ(QMXIsSubpathOfURL(QUrl::fromLocalFile(QString::fromLatin1(u.path)), base), u.under) << u.path;
    // Without a base nothing is contained.
    EXPECT_FALSE(QMXIsSubpathOfURL(base, std::nullopt));

    // Even without a window there is some target to send the action to.
    EXPECT_NE(QMXFullScreenTargetForWindow(nullptr), nullptr);
    platform::Window window;
    window.setCentralWidget(new QWidget);
    window.addToolBar(QStringLiteral("tools"))->addAction(QStringLiteral("A"));
    window.resize(300, 200);
    window.show();
    // Lets the show and layout events run; before that the heights measured below are not settled.
    QApplication::processEvents();
    EXPECT_GT(QMXToolbarHeight(&window), 0);
    // The height is all of the frame that the central widget leaves over, so a title bar counts
    // along with the tool bar.
    EXPECT_EQ(QMXToolbarHeight(&window), window.frameGeometry().height() - window.centralWidget()->height());
}

TEST(QMXViewHelpers, children_go_to_the_back_or_the_front_and_ancestry_lists_the_outermost_first)
{
    QWidget parent;
    parent.setObjectName(QStringLiteral("root"));
    auto* a = new QWidget(&parent);
    auto* b = new QWidget(&parent);
    auto* c = new QWidget(&parent);
    // Made without a parent, so the call below has to adopt it as well as lower it.
    auto* back = new QWidget;
    QMXAddSubviewToBack(&parent, back);
    // Qt keeps child widgets in children() in stacking order, the backmost first, and raise() and
    // lower() move them there. The list is read anew at each call.
    const auto order = [&] {
        QList<QObject*> out;
        for (QObject* child : parent.children())
            if (child->isWidgetType())
                out.append(child);
        return out;
    };
    EXPECT_EQ(order(), (QList<QObject*> { back, a, b, c }));
    QWidget stranger;
    // `stranger` is no child of `parent`, so the order must stay as it was.
    QMXMoveSubviewToFront(&parent, &stranger);
    EXPECT_EQ(order(), (QList<QObject*> { back, a, b, c }));
    // Only `a` moves, from second place to the end; the others keep their order.
    QMXMoveSubviewToFront(&parent, a);
    EXPECT_EQ(order(), (QList<QObject*> { back, b, c, a }));

    // The context is `a`, then `b`, then neither of the two, giving −1, 1 and 0; towards the front
    // the signs are swapped.
    EXPECT_EQ(QMXSortSubviewToBack(a, b, a), -1);
    EXPECT_EQ(QMXSortSubviewToBack(a, b, b), 1);
    EXPECT_EQ(QMXSortSubviewToBack(a, b, c), 0);
    EXPECT_EQ(QMXSortSubviewToFront(a, b, a), 1);
    EXPECT_EQ(QMXSortSubviewToFront(a, b, b), -1);

    b->setObjectName(QStringLiteral("leaf"));
    // Hidden explicitly, which is what the "(hidden)" mark depends on; it must not rest on the
    // parent never being shown.
    b->hide();
    // Every line ends in a line break, so the split leaves an empty last part, which is skipped.
    const QStringList lines = QMXViewAncestry(b).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // No closing bracket in the expected text: the name is padded with blanks to 15 characters
    // before it.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("- (root")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("- (leaf")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("(hidden)")));

    QWidget host;
    host.resize(400, 300);
    host.show();
    auto* cover = QMXDropImageCoverView(QRect(0, 0, 300, 200), &host);
    EXPECT_EQ(cover->color()->alpha(), qRound(0.75 * 255));
    EXPECT_EQ(cover->cornerRadius(), 5);
    EXPECT_TRUE(cover->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* image = cover->findChild<QWidget*>(QStringLiteral("image-drop"));
    ASSERT_NE(image, nullptr);
    // Centred in 300 × 200: (300 − 110) ÷ 2 = 95 and (200 − 110) ÷ 2 = 45.
    EXPECT_EQ(image->geometry(), QRect(95, 45, 110, 110));
}

TEST(QMXStringCompare, names_order_by_digit_value_ignoring_case_and_accents_then_by_code_point)
{
    // "café 9" folds to "cafe 9", and 9 before 10 decides. "tag07" and "tag7" have equal values,
    // so the code points compare 0 with 7; "Tag" precedes "tag" because capitals have the lower
    // code points.
    const struct {
        const char16_t* a;
        const char16_t* b;
        int order; // sign only
    } cases[] = {
        { u"tag2", u"tag10", -1 },
        { u"Tag2", u"tag10", -1 },
        { u"caf\u00e9 9", u"Cafe 10", -1 },
        { u"B", u"a", 1 },
        // Equal when folded: the code points decide, so the order is total.
        { u"Tag", u"tag", -1 },
        { u"tag07", u"tag7", -1 },
        { u"same", u"same", 0 },
    };
    // Only the sign of the result is promised, so it is reduced to −1, 0 or 1 before comparing.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(sign(QMXLocalizedStandardCompare(a, b)), c.order) << a.toStdString() << " vs " << b.toStdString();
        // Swapping the names must flip the sign, as sorting relies on it; for equal names it stays
        // 0.
        EXPECT_EQ(sign(QMXLocalizedStandardCompare(b, a)), -c.order) << b.toStdString() << " vs " << a.toStdString();
    }
}
