#pragma once
// The desktop's widget host: it shows every placed widget in a window of
// its own, runs each one's timeline, rebuilds the widgets of a kind when
// the main application's saves ask for it (the distributed notification
// "com.fernwright.quillmark.widgets.reloadTimelines") and every widget when
// any other process saved to the store (followStore), keeps where each
// widget is, and opens what a widget links to in the application.
//
// While widgets are placed the host starts at login; the last one removed
// ends that. Main thread only.

#include "widgets-extension/QMPlacedWidgets.h"

#include "widgets/QMWidgetConfiguration.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QMDesktopWidgetWindow;
class QMWidgetStoreAccess;
class QMWidgetGalleryDialog;
class QMWidgetTimelineRunner;

namespace platform {
class UserDefaults;
}

class QMWidgetHost : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Hands a widget's link (a quillmark link, as text) to the desktop.
        std::function<void(const QString& link)> openLink;
        // Opens the application without a link.
        std::function<void()> openApplication;
        // Whether the host starts at login.
        std::function<void(bool)> setStartsAtLogin;
        QMWidgetClock clock = QMSystemWidgetClock();
    };
    // Links through xdg-open, the application from beside this program,
    // the login item in the user's autostart folder.
    static Environment desktopEnvironment();

    QMWidgetHost(QList<QMWidgetConfiguration> configurations, platform::UserDefaults& defaults, Environment environment,
        QObject* parent = nullptr);
    ~QMWidgetHost() override;

    // Windows for the widgets placed before; follows reload requests.
    void start();

    const QList<QMWidgetConfiguration>& configurations() const { return m_configurations; }
    const QMWidgetConfiguration* configuration(const QString& kind) const;
    QList<QMDesktopWidgetWindow*> windows() const;
    QMDesktopWidgetWindow* window(const QString& identifier) const;
    QMPlacedWidgets& placedWidgets() { return m_placed; }

    // A new widget shown at a free place; null for an unknown kind or a
    // family the widget does not come in.
    QMDesktopWidgetWindow* addWidget(const QString& kind, QMWidgetFamily family);
    void removeWidget(const QString& identifier);
    // The widget in another size, at the same place.
    void setFamily(const QString& identifier, QMWidgetFamily family);
    // New timelines for the widgets of `kind` (none: of every kind).
    void reloadTimelines(const std::optional<QString>& kind);
    // Follows the store the widgets read: every widget says what is wrong
    // with it, and all take new timelines once it opens or fails, and
    // whenever another process saved to it.
    void followStore(QMWidgetStoreAccess* access);

    // The gallery ("Add Widget…"), or the settings of one widget; one at a time.
    QMWidgetGalleryDialog* showGallery();
    QMWidgetGalleryDialog* showSettings(const QString& identifier);
    QMWidgetGalleryDialog* openDialog() const;
    // No widget placed and no dialog open.
    bool isIdle() const;

signals:
    // No widget is placed and no dialog is open: the host has nothing to do.
    void idle();

private:
    QMDesktopWidgetWindow* show(const QMPlacedWidget& placed);
    // Shows the dialog as the host's one dialog.
    QMWidgetGalleryDialog* present(QMWidgetGalleryDialog* dialog);
    QPoint freePlace(QSize size) const;
    void widgetsChanged();

    QList<QMWidgetConfiguration> m_configurations;
    QMPlacedWidgets m_placed;
    Environment m_environment;
    QHash<QString, QMDesktopWidgetWindow*> m_windows;
    QPointer<QMWidgetGalleryDialog> m_dialog;
    QString m_storeProblem;
    platform::ObserverToken m_reloadObserver;
};
