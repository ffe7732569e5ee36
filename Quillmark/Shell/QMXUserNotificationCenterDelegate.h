#pragma once
// The main application's entry notifications: "Your entry is now
// available." for a link whose entry came late, posted a second later
// through the desktop's notification service with an "Open" action. A click
// opens that entry (looked up in the main context; one deleted meanwhile
// is logged and nothing opens).
//
// Main thread only.

#include "QMXKit/Foundation/QMXDesktopNotificationCenter.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QMXUserNotificationCenterDelegate : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Whether the entry is in the store now.
        std::function<bool(const QString& entryID)> entryExists;
        // Shows the entry.
        std::function<void(const QString& entryID)> openEntry;
        // How long after the asking the notice shows, in milliseconds.
        int delayMilliseconds = 1000;
        static Environment application();
    };

    QMXUserNotificationCenterDelegate(
        Environment environment, QMXDesktopNotificationCenter* center, QObject* parent = nullptr);

    // The application's delegate, made once with the application's centre;
    // entry links that wait for their entry post through it from then on.
    static void install();

    // Posts the notice after the delay.
    void postEntryAvailable(const QString& body, const QString& entryID);
    // What a click on the notice `identifier` does.
    void didReceiveResponse(uint identifier);

    // The entries of the notices shown, by identifier.
    const QHash<uint, QString>& entriesByNotification() const { return m_entries; }

private:
    Environment m_environment;
    QMXDesktopNotificationCenter* m_center;
    QHash<uint, QString> m_entries;
};
