// The helper as a program on a real X server without a tray: started with
// "--toggle" it shows its quick entry in a window of its own, an entry
// typed with real keys and saved with a click on Save lands in the shared
// store, a second start with "--toggle" brings the quick entry back, and
// the global shortcut hides and shows it. With a panel's tray host on the
// bus the helper registers a tray icon there (also when the panel comes
// after the helper started), and a click on it (the
// host's Activate) shows the quick entry. Hiding the quick entry gives the
// focus back to the other program's window that had it before, unless that
// window has gone. Escape closes the quick entry and keeps what was typed;
// keys alone reach its pickers and Save.

#include "FakeTrayHost.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/PrivateSessionBus.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAbstractNativeEventFilter>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

using platform::uitest::runTool;
using platform::uitest::waitUntil;

QStringList visibleWindowsOf(qint64 pid)
{
    const auto run = runTool(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid) });
    return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect geometryOf(const QString& window)
{
    return platform::uitest::windowAreaOnScreen(window);
}

// The texts of the entries in the store, read through a fresh coordinator
// as another process of the system would.
QStringList entryTexts()
{
    QStringList texts;
    auto opened = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(QMXDataModel::dataStoreURL());
    if (!opened)
        return texts;
    const std::shared_ptr<QMDataModel> model = *opened;
    {
        auto reader = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        reader->performAndWait([&] {
            const auto fetched = reader->executeFetchRequest(QMEntry::fetchRequest());
            for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>())
                if (auto* entry = dynamic_cast<QMEntry*>(object))
                    texts.append(entry->markdownText());
        });
    }
    model->tearDown();
    return texts;
}

// A session bus of the test's own, for the programs it starts: the helper
// keeps to one copy by its name there.
using testsupport::PrivateSessionBus;

class AgentProgram {
public:
    AgentProgram(const QStringList& arguments, const PrivateSessionBus& bus)
    {
        QProcessEnvironment environment = bus.environment();
        environment.remove(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QM_AGENT_PROGRAM), arguments);
    }
    ~AgentProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(20000))
                process.kill();
            process.waitForFinished();
        }
    }
    QProcess process;
};

QString activeWindow()
{
    const auto run = runTool(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") });
    return QString::fromUtf8(run.output).trimmed();
}

// What the screen shows in `area` once it has changed from `before` and
// then stays the same over several looks in a row.
QImage changedAndSettled(const QRect& area, const QImage& before)
{
    QImage last = before;
    int alike = 0;
    waitUntil(
        [&] {
            const QImage now = platform::uitest::grabScreenImage(area);
            alike = now != before && now == last ? alike + 1 : 0;
            last = now;
            return alike >= 4;
        },
        20000);
    return last;
}

TEST(AgentQuickEntryXvfb, the_quick_entry_window_saves_a_typed_entry_into_the_shared_store)
{
    QM_REQUIRE_XVFB();
    // The store the main application would have made, in this test's home,
    // which the program shares.
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true));
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";

    AgentProgram agent({ QStringLiteral("--toggle") }, bus);
    QString window;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList windows = visibleWindowsOf(agent.process.processId());
            window = windows.isEmpty() ? QString() : windows.first();
            return !window.isEmpty() && geometryOf(window).height() > 150;
        },
        60000))
        << "no quick-entry window";
    const QRect frame = geometryOf(window);

    runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; }, 10000)) << "the quick entry does not take the keys";
    const QImage empty = platform::uitest::grabScreenImage(frame);
    runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
            QStringLiteral("Tea on the balcony") });
    const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(
        changedAndSettled(frame, empty), QStringLiteral("prefs-helper"), QStringLiteral("helper-quick-entry"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // A real click on Save, the window's lower right button (Ctrl+Return is
    // the view's own test).
    runTool(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(frame.right() - 50), QString::number(frame.bottom() - 27),
            QStringLiteral("click"), QStringLiteral("1") });
    EXPECT_TRUE(waitUntil([&] { return visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000))
        << "the window closes after saving";
    QStringList texts;
    EXPECT_TRUE(waitUntil(
        [&] {
            texts = entryTexts();
            return texts.size() == 1;
        },
        20000));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("Tea on the balcony"))) << texts.first().toStdString();

    // A second start hands the toggle to the running copy and ends.
    AgentProgram second({ QStringLiteral("--toggle") }, bus);
    ASSERT_TRUE(platform::uitest::processEnds(second.process, 60000));
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000))
        << "the running copy shows the quick entry again";
    EXPECT_EQ(agent.process.state(), QProcess::Running);

    // The stored shortcut (by default Ctrl+Shift+D) is grabbed on the root
    // window: it hides the quick entry and shows it again.
    for (const bool shown : { false, true }) {
        runTool(QStringLiteral("xdotool"),
            { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+shift+d") });
        EXPECT_TRUE(waitUntil([&] { return visibleWindowsOf(agent.process.processId()).isEmpty() != shown; }, 20000))
            << (shown ? "the shortcut did not show the quick entry" : "the shortcut did not hide the quick entry");
    }
}

TEST(AgentQuickEntryXvfb, escape_closes_the_quick_entry_and_keys_alone_reach_its_pickers_and_save)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true));
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";
    AgentProgram agent({ QStringLiteral("--toggle") }, bus);
    const qint64 pid = agent.process.processId();
    const auto keys = [](const QString& combination) {
        runTool(QStringLiteral("xdotool"),
            { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                QStringLiteral("80"), combination });
    };
    // The quick entry shown (again), active, with the text taking the keys.
    const auto shownAndActive = [&] {
        QString window;
        const bool shown = waitUntil(
            [&] {
                const QStringList windows = visibleWindowsOf(pid);
                window = windows.size() == 1 ? windows.first() : QString();
                return !window.isEmpty() && geometryOf(window).height() > 150;
            },
            60000);
        if (!shown)
            return false;
        runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
        return waitUntil([&] { return activeWindow() == window; }, 10000);
    };
    const auto toggle = [&] {
        AgentProgram again({ QStringLiteral("--toggle") }, bus);
        return platform::uitest::processEnds(again.process, 60000);
    };
    ASSERT_TRUE(shownAndActive()) << "no quick-entry window";
    runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
            QStringLiteral("Kept over Escape") });
    keys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(pid).isEmpty(); }, 20000))
        << "Escape left the quick entry open";

    // From the text, Ctrl+Shift+Tab leads back to the tag picker and on to
    // the journal picker; Space opens each.
    const struct {
        const char* name;
        QStringList path;
    } pickers[] = {
        { "tag picker", { QStringLiteral("ctrl+shift+Tab") } },
        { "journal picker", { QStringLiteral("ctrl+shift+Tab"), QStringLiteral("shift+Tab") } },
    };
    for (const auto& picker : pickers) {
        SCOPED_TRACE(picker.name);
        ASSERT_TRUE(toggle());
        ASSERT_TRUE(shownAndActive()) << "the quick entry did not come back";
        for (const QString& step : picker.path)
            keys(step);
        keys(QStringLiteral("space"));
        EXPECT_TRUE(waitUntil([&] { return visibleWindowsOf(pid).size() >= 2; }, 20000)) << "the picker did not open";
        keys(QStringLiteral("Escape"));
        EXPECT_TRUE(waitUntil([&] { return visibleWindowsOf(pid).size() == 1; }, 20000)) << "the picker stayed open";
        keys(QStringLiteral("Escape"));
        ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(pid).isEmpty(); }, 20000));
    }

    // From the text, Ctrl+Tab leads on to Open, Tab to Save, and Space saves
    // what was typed before Escape.
    ASSERT_TRUE(toggle());
    ASSERT_TRUE(shownAndActive());
    keys(QStringLiteral("ctrl+Tab"));
    keys(QStringLiteral("Tab"));
    keys(QStringLiteral("space"));
    EXPECT_TRUE(waitUntil([&] { return visibleWindowsOf(pid).isEmpty(); }, 20000)) << "the window closes after saving";
    EXPECT_TRUE(waitUntil([&] { return entryTexts().filter(QStringLiteral("Kept over Escape")).size() == 1; }, 20000))
        << entryTexts().join(QStringLiteral(" | ")).toStdString();
}

// The activation requests sent to the window manager (client messages
// _NET_ACTIVE_WINDOW on the root window), as any client may see them.
class ActivationRequests : public QAbstractNativeEventFilter {
public:
    ActivationRequests()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* atom
            = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, strlen(name), name), nullptr);
        m_atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        // Added to what the toolkit selects on the root window already.
        xcb_get_window_attributes_reply_t* attributes
            = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr);
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        free(attributes);
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        qGuiApp->installNativeEventFilter(this);
    }
    ~ActivationRequests() override { qGuiApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type == m_atom)
            requests.append({ client->window, client->data.data32[0] });
        return false;
    }
    struct Request {
        quint32 window;
        quint32 source;
    };
    QList<Request> requests;
    bool activatedOnTheUsersBehalf(quint32 window) const
    {
        for (const Request& request : requests) {
            if (request.window == window && request.source == 2)
                return true;
        }
        return false;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

TEST(AgentQuickEntryXvfb, hiding_the_quick_entry_gives_the_focus_back_to_the_program_used_before)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true));
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";

    // Another program's window, the one the user works in.
    QProcess other;
    other.start(QStringLiteral("xmessage"),
        { QStringLiteral("-title"), QStringLiteral("previous-program"), QStringLiteral("Writing elsewhere") });
    ASSERT_TRUE(other.waitForStarted(10000));
    QString otherWindow;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto run = runTool(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^previous-program$") });
            otherWindow = QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
            return !otherWindow.isEmpty();
        },
        20000))
        << "the other program shows no window";
    runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherWindow });
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == otherWindow; }, 10000));

    // The quick entry opens and the user works in it.
    AgentProgram agent({ QStringLiteral("--toggle") }, bus);
    QString window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = visibleWindowsOf(agent.process.processId()).value(0);
            return !window.isEmpty() && geometryOf(window).height() > 150;
        },
        60000))
        << "no quick-entry window";
    runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; }, 10000));

    // Hidden again: the helper asks for the other window on the user's behalf.
    ActivationRequests seen;
    AgentProgram toggle({ QStringLiteral("--toggle") }, bus);
    ASSERT_TRUE(platform::uitest::processEnds(toggle.process, 60000));
    ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return seen.activatedOnTheUsersBehalf(otherWindow.toUInt()); }, 10000))
        << "no activation of the window used before";
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == otherWindow; }, 10000)) << "the focus is not back";

    // Shown again, and the other program quits meanwhile: nothing is asked for.
    AgentProgram show({ QStringLiteral("--toggle") }, bus);
    ASSERT_TRUE(platform::uitest::processEnds(show.process, 60000));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000));
    other.terminate();
    ASSERT_TRUE(platform::uitest::processEnds(other, 10000));
    seen.requests.clear();
    AgentProgram hide({ QStringLiteral("--toggle") }, bus);
    ASSERT_TRUE(platform::uitest::processEnds(hide.process, 60000));
    ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000));
    // A request for the gone window would follow the hiding unmarked.
    testsupport::letTimePass(std::chrono::milliseconds(500));
    EXPECT_FALSE(seen.activatedOnTheUsersBehalf(otherWindow.toUInt())) << "a gone window was asked for";
}

TEST(AgentQuickEntryXvfb, the_tray_icon_registers_with_the_panel_and_its_click_shows_the_quick_entry)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true));
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";
    agenttest::FakeTrayHost host(bus.address);
    ASSERT_TRUE(host.isRunning());

    AgentProgram agent({}, bus);
    ASSERT_TRUE(waitUntil([&] { return !host.watcher.items.isEmpty(); }, 60000))
        << "no tray icon registered with the panel";
    EXPECT_TRUE(visibleWindowsOf(agent.process.processId()).isEmpty()) << "nothing shows before the click";

    // The item as the panel reads it: active, named, with the settings menu.
    QString service = host.watcher.items.first();
    QString path = QStringLiteral("/StatusNotifierItem");
    if (service.contains(QLatin1Char('/'))) {
        path = service.mid(service.indexOf(QLatin1Char('/')));
        service = service.left(service.indexOf(QLatin1Char('/')));
    }
    const auto property = [&](const char* name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QString::fromLatin1(name);
        QDBusMessage reply = host.bus().call(get, QDBus::Block, 10000);
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    };
    EXPECT_EQ(property("Status").toString(), QStringLiteral("Active"));
    EXPECT_EQ(property("Category").toString(), QStringLiteral("ApplicationStatus"));
    const QString menu = property("Menu").value<QDBusObjectPath>().path();
    EXPECT_FALSE(menu.isEmpty() || menu == QLatin1String("/NO_DBUSMENU")) << "the settings menu is offered";

    // The panel passes a click on: the quick entry shows, a second hides it.
    QDBusMessage activate = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    activate << 1200 << 10;
    host.bus().call(activate, QDBus::Block, 10000);
    EXPECT_TRUE(waitUntil(
        [&] {
            const QString window = visibleWindowsOf(agent.process.processId()).value(0);
            return !window.isEmpty() && geometryOf(window).height() > 150;
        },
        20000))
        << "the click showed no quick entry";
    host.bus().call(activate, QDBus::Block, 10000);
    EXPECT_TRUE(waitUntil([&] { return visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000))
        << "a second click did not hide the quick entry";
}

TEST(AgentQuickEntryXvfb, a_panel_that_comes_after_the_helper_started_gets_its_tray_icon)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true));
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";

    // The quick entry on screen means the helper is up and has looked for a
    // tray, finding none.
    AgentProgram agent({ QStringLiteral("--toggle") }, bus);
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString window = visibleWindowsOf(agent.process.processId()).value(0);
            return !window.isEmpty() && geometryOf(window).height() > 150;
        },
        60000))
        << "no quick-entry window";
    AgentProgram hide({ QStringLiteral("--toggle") }, bus);
    ASSERT_TRUE(platform::uitest::processEnds(hide.process, 60000));
    ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000));

    agenttest::FakeTrayHost host(bus.address);
    ASSERT_TRUE(host.isRunning());
    ASSERT_TRUE(waitUntil([&] { return !host.watcher.items.isEmpty(); }, 30000))
        << "the helper never registered its icon with the panel that came later";
    QString service = host.watcher.items.first();
    QString path = QStringLiteral("/StatusNotifierItem");
    if (service.contains(QLatin1Char('/'))) {
        path = service.mid(service.indexOf(QLatin1Char('/')));
        service = service.left(service.indexOf(QLatin1Char('/')));
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage menu = host.bus().call(get, QDBus::Block, 10000);
    ASSERT_FALSE(menu.arguments().isEmpty());
    const QString menuPath = menu.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    EXPECT_FALSE(menuPath.isEmpty() || menuPath == QLatin1String("/NO_DBUSMENU")) << "the settings menu is offered";

    // A click the panel passes on shows the quick entry.
    QDBusMessage activate = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    activate << 1200 << 10;
    host.bus().call(activate, QDBus::Block, 10000);
    EXPECT_TRUE(waitUntil(
        [&] {
            const QString window = visibleWindowsOf(agent.process.processId()).value(0);
            return !window.isEmpty() && geometryOf(window).height() > 150;
        },
        20000))
        << "the click on the late icon showed no quick entry";
}

} // namespace
