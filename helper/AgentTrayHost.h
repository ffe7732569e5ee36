#pragma once
// Whether the session has a tray for the helper's icon, and when a panel's
// tray host turns up after the helper started.
//
// Qt asks the session bus for the StatusNotifierWatcher only once per
// process (at the first tray icon made or the first availability query)
// and keeps that answer; a helper started before the panel would never get
// its icon. So the helper asks here first, makes its QSystemTrayIcon only
// once a tray is there, and otherwise follows the watcher's arrival on the
// bus: `available` is emitted once, when a watcher with a registered host
// is there (the watcher may come up before its host).
//
// Main thread only.

#include <QDBusConnection>
#include <QObject>

#include <functional>

class QDBusServiceWatcher;

class AgentTrayHost : public QObject {
    Q_OBJECT
public:
    static const QString watcherService; // "org.kde.StatusNotifierWatcher"

    // `xembedTray` tells whether an X11 system tray (the older protocol)
    // owns its selection now; by default the X server is asked.
    explicit AgentTrayHost(QDBusConnection bus, std::function<bool()> xembedTray = {}, QObject* parent = nullptr);
    ~AgentTrayHost() override;

    // A watcher with a registered host is on the bus (asked with a blocking
    // call of at most two seconds: for the start only).
    bool hasStatusNotifierHost() const;
    // Either kind of tray is there now.
    bool isAvailable() const;

    // Starts following the bus; `available` comes at most once.
    void follow();
    bool isFollowing() const { return m_serviceWatcher != nullptr; }

    // The X server's "_NET_SYSTEM_TRAY_S<n>" selection of the first screen
    // has an owner; false outside X11.
    static bool x11TrayOwned();

signals:
    void available();

private slots:
    void check();

private:
    QDBusConnection m_bus;
    std::function<bool()> m_xembedTray;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;
    bool m_announced = false;
};
