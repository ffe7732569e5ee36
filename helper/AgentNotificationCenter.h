#pragma once
// The helper's user notifications: the kit's desktop notification centre
// under the helper's desktop entry.
//
// Main thread only.

#include "QMXKit/Foundation/QMXDesktopNotificationCenter.h"

class AgentNotificationCenter : public QMXDesktopNotificationCenter {
public:
    explicit AgentNotificationCenter(
        QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr)
        : QMXDesktopNotificationCenter(QStringLiteral("quillmark-agent"), std::move(connection), parent)
    {
    }
};
