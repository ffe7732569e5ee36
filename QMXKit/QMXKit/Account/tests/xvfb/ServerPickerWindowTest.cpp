// The sync server sheet in a real window on an X server: real clicks choose
// the custom option, real keys type its address, Done stores it and hands it
// to the running services. The screenshot goes to
// docs/screenshots/pickers-account/server-picker.png.

#include "QMXKit/Account/PrefsServerPickerViewController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace server_picker_window_test {

// Drives the sheet from opening to Done with real input, then checks both results of Done: the
// address kept in the shared preferences and the one call to the apply callback. Input goes
// through the X server and takes effect only once Qt handles its events, so each step waits for
// the state the next one relies on. The preferences are shared by the whole process, so the server
// URL is emptied before the run and again at its end.
bool clickOn(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

TEST(ServerPickerWindow, a_typed_address_becomes_the_server_the_services_use)
{
    QM_REQUIRE_XVFB();
    QMXPrefs::sharedPrefs().setServerURL(QUrl());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Sync"));
    window.resize(480, 360);
    ASSERT_TRUE(showAndActivate(&window));
    QList<QUrl> applied;
    auto* picker = new PrefsServerPickerViewController(&window, [&](const QUrl& url) { applied.append(url); });
    bool ended = false;
    ASSERT_TRUE(picker->beginSheet(&window, [&](platform::ModalResponse) { ended = true; }));
    // The handle is null until the native window exists, and a click needs a window that is on
    // screen, so both are polled.
    ASSERT_TRUE(waitUntil([&] { return picker->windowHandle() && picker->windowHandle()->isExposed(); }));
    ASSERT_TRUE(clickOn(picker->customServerField()));
    // xdotool types into whatever has the focus; keys sent earlier could land elsewhere.
    ASSERT_TRUE(waitUntil([&] { return picker->customServerField()->hasFocus(); }));
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
            QStringLiteral("https://sync.example.org") })
                    .ok());
    // The tool may finish before Qt has handled the last key, so the whole text is awaited.
    ASSERT_TRUE(
        waitUntil([&] { return picker->customServerField()->text() == QStringLiteral("https://sync.example.org"); }));
    // The radio button itself is never clicked here: using the field has to select it.
    EXPECT_TRUE(picker->customButton()->isChecked());
    const Screenshot shot
        = screenshotOfWindow(picker, QStringLiteral("pickers-account"), QStringLiteral("server-picker"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(clickOn(picker->doneButton()));
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(QMXPrefs::sharedPrefs().serverURL(), QUrl(QStringLiteral("https://sync.example.org")));
    // Comparing the whole list also catches a second call.
    EXPECT_EQ(applied, QList<QUrl> { QUrl(QStringLiteral("https://sync.example.org")) });
    // The callbacks refer to `applied` and `ended`, which are destroyed before `window`; deleting
    // the picker here ends it while both still exist.
    delete picker;
    QMXPrefs::sharedPrefs().setServerURL(QUrl());
}

} // namespace server_picker_window_test
