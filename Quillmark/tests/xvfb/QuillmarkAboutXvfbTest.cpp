// Help > About Quillmark in the running program, chosen with real keys, and
// the developer setting it switches with a held key and a triple click on the logo
// (which lists the Developer pane in the preferences window), lasting after
// the program has quit.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "platform/defaults/DomainFile.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QTest>

#include <QDir>

using platform::uitest::Screenshot;
using platform::uitest::waitUntil;
using runningcopies::RunningCopies;

namespace aboutwindowtest {

class AboutWindowCopies : public RunningCopies {
protected:
    static QString windowNamed(const QProcess* process, const QString& name)
    {
        for (const QString& window : RunningCopies::windowsOf(process)) {
            if (RunningCopies::windowName(window) == name)
                return window;
        }
        return {};
    }

    static std::optional<QVariant> suiteValue(const QString& home, const QString& key)
    {
        platform::detail::DomainFile suite(QDir(home).filePath(
            QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
        return suite.value(key);
    }

    // Ctrl held over three clicks on the logo, which sits centred at the top of
    // the About window's content (the window manager keeps Alt and a click for
    // moving windows).
    static bool heldTripleClickLogo(const QString& about)
    {
        const QRect area = RunningCopies::windowGeometry(about);
        const QPoint logo(area.x() + area.width() / 2, area.y() + 24 + 48);
        using journalwindowtest::xdotool;
        if (!xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(logo.x()),
                QString::number(logo.y()) }))
            return false;
        xdotool({ QStringLiteral("keydown"), QStringLiteral("ctrl") });
        const bool clicked = xdotool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
            QStringLiteral("--delay"), QStringLiteral("90"), QStringLiteral("1") });
        xdotool({ QStringLiteral("keyup"), QStringLiteral("ctrl") });
        return clicked;
    }
};

TEST_F(AboutWindowCopies, about_opens_from_the_help_menu_and_its_logo_turns_the_developer_pane_on_for_good)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";

    // Help is the last menu and About Quillmark its last item.
    ASSERT_TRUE(keysTo(window, { QStringLiteral("alt+h") }));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Up")));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    QString about;
    ASSERT_TRUE(
        waitUntil([&] { return !(about = windowNamed(running, QStringLiteral("About Quillmark"))).isEmpty(); }, 20000))
        << "Help > About Quillmark opened no window";

    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(about))) << "the window keeps changing";
    const Screenshot shot = platform::uitest::saveScreenshot(platform::uitest::grabScreenImage(windowGeometry(about)),
        QStringLiteral("shell"), QStringLiteral("about-program"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(heldTripleClickLogo(about));
    ASSERT_TRUE(waitUntil(
        [&] { return suiteValue(home, QStringLiteral("QMIsDeveloperDevice")).value_or(false).toBool(); }, 20000))
        << "Ctrl and a triple click on the logo did not switch the developer setting on";

    // Quit, then read what the program left in its preferences.
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitCode(), 0);
    const std::optional<QVariant> developer = suiteValue(home, QStringLiteral("QMIsDeveloperDevice"));
    ASSERT_TRUE(developer) << "the setting was not stored";
    EXPECT_TRUE(developer->toBool());
}

} // namespace aboutwindowtest
