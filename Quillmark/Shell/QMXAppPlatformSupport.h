#pragma once
// The application's answers to the core's questions about the running
// program (QMAppPlatformSupport): always active while it runs, the layout
// direction of its texts, and URLs opened through the desktop, our own
// scheme through the handler the program gives (the running copy's
// dispatcher, not a second start).

#include "core/model/Model/QMAppPlatform.h"

#include <functional>

class QMXAppPlatformSupport final : public QMAppPlatformSupport {
public:
    using OwnURLHandler = std::function<void(const QUrl& url)>;
    explicit QMXAppPlatformSupport(OwnURLHandler openOwnURL);

    bool canOpenURL(const QUrl& url) const override;
    void openURL(const QUrl& url) override;
    QObject* sharedApplication() const override;
    bool isActive() const override;
    bool isBackgrounded() const override;
    bool isUserInterfaceRTL() const override;
    // Always "active".
    QString appStateDescription() const override;

private:
    OwnURLHandler m_openOwnURL;
};
