// The Preferences window, each of its panes: in a light and a dark palette
// (also switched while it is shown), the toolkit's own and the GTK theme's
// Adwaita-dark its ground is the palette's and every run of text reads at
// 4.5:1; at a 16-point desktop font none of its texts is cut; with a
// pseudo-translation every text it shows went through the translator. The
// toolbar's icons, a theme's symbolic ones (one dark grey) included, stand
// out from the toolbar at 3:1.

#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/tests/SteadyWindow.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMTranslation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/WindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QKeySequence>
#include <QLocale>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// The tests build the Preferences window under a chosen desktop look, step through its panes, and
// judge either the grabbed picture or the texts of the live widgets. A common fixture puts on the
// look, prepares the data model with one journal and installs the window controller, in that
// order, and takes them down in reverse. The toolbar test wraps an icon theme around that fixture,
// and the translation test replaces the controller once a translator is installed. A look with
// `before` set is made in that one and switched to `look` while the first pane is on screen.
struct PrefsLook {
    const char* name;
    platform::uitest::DesktopLook look;
    const platform::uitest::DesktopLook* before = nullptr; // made in this one, switched once shown
};

// The two look scopes are optionals so that each can be opened and closed at a chosen moment
// instead of following the fixture's own lifetime. The raw `controller` is owned here: whoever
// replaces it has to delete the old one, and `TearDown` deletes the last.
class PreferencesAppearanceTest : public testing::TestWithParam<PrefsLook> {
protected:
    void SetUp() override
    {
        const PrefsLook& look = GetParam();
        // The look must be in place before the controller is made, so that the window starts out
        // in it. For "dark_switched_from_light" this is the light look; the dark one is put on
        // later by the test body.
        madeIn.emplace(look.before ? *look.before : look.look);
        kittest::skipKitDataModelBackgroundWork();
        // A failed assertion here ends `SetUp` with `controller` still null. GoogleTest then skips
        // the test body but still runs `TearDown`, which is why that checks the pointer.
        ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
        // Gives the panes a journal to show. Its name is user data, so the translation test has to
        // list "Journal" among the texts it lets pass.
        QMJournal::insertJournalWithBaseName(QStringLiteral("Journal"), QMDataModel::sharedDataModel()->mainContext());
        controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    }
    void TearDown() override
    {
        if (controller) {
            controller->close();
            // The shared pointer is cleared before the delete, so nothing that asks for the shared
            // controller in between or afterwards gets a destroyed one.
            QMXPrefsWC::setShared(nullptr);
            delete controller;
        }
        // Work queued while the window closed runs here, while the data model still exists;
        // releasing the model first would let that work meet a store that is gone.
        settle();
        kittest::releaseKitDataModel();
        // The look switched to was opened inside the one the window was made in, so it is closed
        // first. Where no switch took place this reset does nothing.
        switchedTo.reset();
        madeIn.reset();
    }
    // One pass is not enough: a block from the main queue can post events, and handling those can
    // queue further blocks. It is static so that it can be handed to `waitUntilDrawnSteady` as a
    // plain function.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    QMXPrefsWC* controller = nullptr;
    std::optional<platform::uitest::DesktopLookScope> madeIn;
    std::optional<platform::uitest::DesktopLookScope> switchedTo;
};

TEST_P(PreferencesAppearanceTest, every_pane_reads_in_the_palette_and_fits_its_texts)
{
    const PrefsLook& look = GetParam();
    const QStringList panes = controller->itemIdentifiers();
    // Guards the loop below, which would pass without checking anything if the controller listed
    // no panes.
    ASSERT_GE(panes.size(), 3);
    bool switched = false;
    for (const QString& identifier : panes) {
        controller->showForPrefPaneIdentifier(identifier);
        platform::Window* window = controller->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(quillmarktest::waitUntilDrawnSteady(window, settle));
        // The switch happens once, with the first pane already drawn, so that pane has to repaint
        // itself. The remaining panes are first shown after the switch, in a window that was made
        // under the earlier look.
        if (look.before && !switched) {
            switchedTo.emplace(look.look);
            switched = true;
            ASSERT_TRUE(quillmarktest::waitUntilDrawnSteady(window, settle));
        }
        ASSERT_EQ(controller->selectedItemIdentifier(), identifier);
        const QImage picture = window->grab().toImage();
        const Screenshot shot = saveScreenshot(picture, QStringLiteral("preferences"),
            QStringLiteral("pane-%1-%2").arg(identifier, QLatin1String(look.name)));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        // Keeps an extra copy of each picture when the variable names a folder; unset or empty,
        // nothing more is written. Pane "x" in the look "dark" becomes prefs-x-dark.png.
        if (const QByteArray folder = qgetenv("QM_CONTRAST_DUMP"); !folder.isEmpty())
            picture.save(
                QDir(QString::fromLocal8Bit(folder))
                    .filePath(QStringLiteral("prefs-%1-%2.png").arg(identifier, QString::fromLatin1(look.name))));
        QWidget* pane = controller->activeVC() ? controller->activeVC()->view() : nullptr;
        ASSERT_NE(pane, nullptr) << identifier.toStdString();
        // Both the pane's area and the rectangles collected below are in window coordinates, the
        // same as the grabbed picture, so they can be compared directly. The toolbar lies outside
        // this area.
        const QRect area(pane->mapTo(window, QPoint(0, 0)), pane->size());
        // The most frequent colour stands for the background, since text and controls cover less
        // of a pane. Comparing it with the palette's text colour catches a pane that kept a light
        // ground under a dark palette: white text on white gives 1:1, far below 4.5.
        const QColor ground = mostCommonColourIn(picture, area);
        EXPECT_GE(contrastRatio(ground, QApplication::palette().color(QPalette::WindowText)), 4.5)
            << identifier.toStdString() << " ground " << ground.name().toStdString();
        // A control switched off is drawn faint on purpose; its texts are
        // exempt, as contrast guidelines have it.
        QList<QRect> disabled;
        // The search goes through all descendants. A child of a disabled group reports itself
        // disabled too, so its rectangle is collected even if it was never switched off itself.
        for (const QWidget* widget : pane->findChildren<const QWidget*>()) {
            if (widget->isVisible() && !widget->isEnabled())
                disabled.append(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
        }
        QStringList weak;
        const QList<TextRun> runs = textRunsIn(picture, area);
        // Without this, a pane in which no text was found would count as readable, because the
        // loop below would have nothing to reject.
        EXPECT_GE(runs.size(), 1) << identifier.toStdString();
        for (const TextRun& run : runs) {
            // The centre of the run decides, so a text box reaching a pixel beyond its disabled
            // widget is still exempt.
            const bool faintOnPurpose = std::any_of(
                disabled.cbegin(), disabled.cend(), [&](const QRect& rect) { return rect.contains(run.box.center()); });
            if (run.ratio < 4.5 && !faintOnPurpose)
                weak.append(describeRun(run));
        }
        EXPECT_TRUE(weak.isEmpty()) << identifier.toStdString() << "\n" << weak.join(QLatin1Char('\n')).toStdString();
        const QStringList cut = cutTextsIn(window);
        EXPECT_TRUE(cut.isEmpty()) << identifier.toStdString() << "\n" << cut.join(QLatin1Char('\n')).toStdString();
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// within the suite. The same names end up in the screenshot names, so renaming a look also renames
// its pictures.
INSTANTIATE_TEST_SUITE_P(Looks, PreferencesAppearanceTest,
    testing::Values(PrefsLook { "light", lightLook }, PrefsLook { "dark", otherLooks[0] },
        PrefsLook { "dark_switched_from_light", otherLooks[0], &lightLook }, PrefsLook { "points_16", otherLooks[2] },
        PrefsLook { "toolkit", toolkitLook }, PrefsLook { "adwaita_dark", adwaitaDarkLook }),
    [](const testing::TestParamInfo<PrefsLook>& info) { return std::string(info.param.name); });

// An icon theme with the panes' symbolic icons as themes ship them: one
// dark grey (#2E3436) that the desktop is meant to recolour.
class SymbolicIconTheme {
public:
    // The current search paths and theme name are stored by the initialisers, before the body
    // changes them, and the destructor puts them back. The theme's files live in the temporary
    // folder, which is removed only after the destructor's body has run.
    SymbolicIconTheme()
        : m_paths(QIcon::themeSearchPaths())
        , m_name(QIcon::themeName())
    {
        const QDir theme(m_folder.filePath(QStringLiteral("symbolic-grey")));
        QDir().mkpath(theme.filePath(QStringLiteral("32x32/status")));
        QFile index(theme.filePath(QStringLiteral("index.theme")));
        index.open(QIODevice::WriteOnly);
        // Qt finds the icons only through this index: the directory has to be listed, and its
        // section gives the fixed size that matches the 32-pixel images drawn below.
        index.write("[Icon Theme]\nName=symbolic-grey\nDirectories=32x32/status\n\n"
                    "[32x32/status]\nSize=32\nType=Fixed\n");
        index.close();
        for (const char* name : { "alarm-symbolic", "view-list-symbolic" }) {
            QImage shape(32, 32, QImage::Format_ARGB32_Premultiplied);
            shape.fill(Qt::transparent);
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x2E, 0x34, 0x36));
            // A disc 24 pixels across covers about 452 pixels (3.14 × 12 × 12), well above the 40
            // strong pixels the toolbar test asks for at a device pixel ratio of 1.
            painter.drawEllipse(QRectF(4, 4, 24, 24));
            painter.end();
            shape.save(theme.filePath(QStringLiteral("32x32/status/%1.png").arg(QLatin1String(name))));
        }
        // The paths are replaced, not extended, so a theme installed on the machine's usual paths
        // does not supply these icons instead.
        QIcon::setThemeSearchPaths({ m_folder.path() });
        QIcon::setThemeName(QStringLiteral("symbolic-grey"));
    }
    ~SymbolicIconTheme()
    {
        QIcon::setThemeName(m_name);
        QIcon::setThemeSearchPaths(m_paths);
    }

private:
    QTemporaryDir m_folder;
    QStringList m_paths;
    QString m_name;
};

class PreferencesToolbarIconsTest : public PreferencesAppearanceTest {
protected:
    // The panes take their icons when the window is made.
    void SetUp() override
    {
        theme.emplace();
        PreferencesAppearanceTest::SetUp();
    }
    void TearDown() override
    {
        // The window goes first, while the theme its icons came from is still set; only then are
        // the former theme settings restored.
        PreferencesAppearanceTest::TearDown();
        theme.reset();
    }
    std::optional<SymbolicIconTheme> theme;
};

TEST_P(PreferencesToolbarIconsTest, every_panes_icon_stands_out_from_the_toolbar)
{
    controller->showForPrefPaneIdentifier(controller->itemIdentifiers().first());
    platform::Window* window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(quillmarktest::waitUntilDrawnSteady(window, settle));
    QToolBar* toolbar = controller->toolbar();
    ASSERT_NE(toolbar, nullptr);
    const QImage picture = window->grab().toImage();
    // The grabbed picture is in device pixels while widget geometry is in logical ones, so every
    // rectangle is multiplied by this before it is used on the picture. At a ratio of 2, a button
    // at x = 50 begins at pixel column 100.
    const qreal ratio = picture.devicePixelRatio();
    const Screenshot shot = saveScreenshot(
        picture, QStringLiteral("preferences"), QStringLiteral("toolbar-icons-") + QLatin1String(GetParam().name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    const QColor ground
        = mostCommonColourIn(picture, QRect(toolbar->mapTo(window, QPoint(0, 0)) * ratio, toolbar->size() * ratio));
    int symbolic = 0;
    for (QAction* item : toolbar->actions()) {
        QWidget* button = toolbar->widgetForAction(item);
        // Actions without a widget, and buttons the toolbar does not show at its present width,
        // have no pixels to judge.
        if (!button || !button->isVisible())
            continue;
        SCOPED_TRACE(item->text().toStdString());
        symbolic += item->icon().name().endsWith(QLatin1String("-symbolic")) ? 1 : 0;
        // The icon sits above the title: the button's rows above the text.
        const int textHeight = button->fontMetrics().height();
        // The text's height and a 2-pixel gap are cut from the bottom so that a readable title
        // cannot pass for a visible icon. A button 60 high with a font height of 17 leaves 41
        // rows.
        const QRect iconRows(
            button->mapTo(window, QPoint(0, 0)), QSize(button->width(), button->height() - textHeight - 2));
        const QRect area(iconRows.topLeft() * ratio, iconRows.size() * ratio);
        // Counts device pixels, so the number required below grows with the square of the ratio:
        // 40 at 1, 160 at 2. `best` serves only the failure message and starts at 1, the lowest
        // contrast there can be.
        int strong = 0;
        double best = 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const double ratioHere = contrastRatio(picture.pixelColor(x, y), ground);
                best = std::max(best, ratioHere);
                strong += ratioHere >= 3.0 ? 1 : 0;
            }
        }
        // A mark, not a stray pixel: a good part of a 32-pixel icon.
        EXPECT_GE(strong, int(40 * ratio * ratio)) << "strongest " << best << ":1 on " << ground.name().toStdString();
    }
    // Shows that the theme made by the fixture was really in use; with other icons in its place,
    // the contrast checks above would say nothing about symbolic ones.
    EXPECT_EQ(symbolic, 2) << "Reminders and Templates take the theme's symbolic icons";
}

INSTANTIATE_TEST_SUITE_P(Looks, PreferencesToolbarIconsTest,
    testing::Values(PrefsLook { "light", lightLook }, PrefsLook { "dark", otherLooks[0] },
        PrefsLook { "adwaita_dark", adwaitaDarkLook }),
    [](const testing::TestParamInfo<PrefsLook>& info) { return std::string(info.param.name); });

// A suite of its own, so that it can be instantiated with a single look instead of running under
// all those of the base fixture.
class PreferencesTranslationTest : public PreferencesAppearanceTest { };

TEST_P(PreferencesTranslationTest, a_translation_reaches_every_text_of_every_pane)
{
    const std::unique_ptr<QTranslator> pseudo
        = QMLoadTranslations(QStringLiteral(QM_PSEUDO_TRANSLATION_DIR), QLocale(QLocale::Esperanto));
    ASSERT_NE(pseudo, nullptr);
    QCoreApplication::installTranslator(pseudo.get());
    // Made again under the translation: texts are picked when a pane is made.
    controller->close();
    // The controller made by `SetUp` is given up just as `TearDown` would do it, and the new one
    // takes its place in the field, so `TearDown` frees that one.
    QMXPrefsWC::setShared(nullptr);
    delete controller;
    controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    // The user's journal, the names of fonts, and what the locale and Qt's
    // catalogue give: weekday names, key names, sizes.
    QStringList allowed { "Journal", "Quillmark", "Anonymous Pro", "Lato", "Lato Light", "Open Sans", "Roboto",
        "San Francisco", QKeySequence(QStringLiteral("Ctrl+Shift+D")).toString(QKeySequence::NativeText),
        QLocale().formattedDataSize(0) };
    // Qt numbers weekdays from 1 for Monday to 7 for Sunday.
    for (int day = 1; day <= 7; ++day)
        allowed.append(QLocale().dayName(day, QLocale::ShortFormat));
    QStringList untranslated;
    for (const QString& identifier : controller->itemIdentifiers()) {
        controller->showForPrefPaneIdentifier(identifier);
        ASSERT_TRUE(quillmarktest::waitUntilDrawnSteady(controller->window(), settle));
        // The whole window is passed, not just the pane, so each finding is prefixed with the pane
        // that was showing at the time.
        for (const QString& text : untranslatedTextsOf(controller->window(), QChar(0x27e6), allowed))
            untranslated.append(identifier + QStringLiteral(": ") + text);
    }
    // Removed before the result is checked, so the translator is gone before the window is taken
    // down and before its owner goes out of scope.
    QCoreApplication::removeTranslator(pseudo.get());
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts pass no translator:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Light, PreferencesTranslationTest, testing::Values(PrefsLook { "light", lightLook }),
    [](const testing::TestParamInfo<PrefsLook>& info) { return std::string(info.param.name); });

} // namespace
