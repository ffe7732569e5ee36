#pragma once
// The quick-entry shortcut through the desktop portal's global shortcuts
// (org.freedesktop.portal.GlobalShortcuts), the way a program may have a
// system-wide key where it cannot grab keys itself (Wayland). It opens one
// session, binds the one shortcut "quick-entry" with the stored key as the
// preferred trigger (the desktop may ask the user and choose another), and
// runs `action` on each activation of it in that session.
//
// Binding answers false when the portal or its interface is missing, or it
// refuses; the caller then grabs the key itself where it can (X11).
//
// Main thread only.

#include "AgentGlobalShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class AgentPortalShortcut : public QObject {
    Q_OBJECT
public:
    static inline const QString shortcutID = QStringLiteral("quick-entry");

    explicit AgentPortalShortcut(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~AgentPortalShortcut() override;

    // Runs when the bound shortcut is pressed.
    std::function<void()> action;

    // Binds the shortcut (opening the session first when there is none);
    // `done` gets whether the portal took it. A later call replaces the
    // trigger asked for.
    void bind(const AgentShortcut& shortcut, std::function<void(bool)> done);
    // Closes the session: no more activations.
    void close();
    bool hasSession() const { return !m_session.isEmpty(); }
    // The trigger the portal reports for the shortcut once bound (may differ
    // from the one asked for); empty until then.
    QString boundTrigger() const { return m_boundTrigger; }

    // The trigger in the shortcuts' own notation: "CTRL+SHIFT+q".
    static QString preferredTrigger(const AgentShortcut& shortcut);

private slots:
    void requestAnswered(const QDBusMessage& message);
    void shortcutActivated(const QDBusMessage& message);

private:
    // Calls `method` and routes the request's answer to `answered`; a call
    // the portal does not take runs `failed` instead.
    void callWithRequest(const QString& method, QList<QVariant> arguments, QVariantMap options,
        std::function<void(uint, const QVariantMap&)> answered, std::function<void()> failed);
    void bindInSession(const AgentShortcut& shortcut, std::function<void(bool)> done);
    QString nextToken();

    QDBusConnection m_bus;
    QString m_session;
    QString m_boundTrigger;
    QString m_pendingRequest;
    std::function<void(uint, const QVariantMap&)> m_pendingAnswer;
    int m_tokenCounter = 0;
    bool m_listening = false;
};
