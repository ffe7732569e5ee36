#pragma once
// A hook through which core code asks the host application to open URLs and
// about its state. The core provides no implementation: the main application
// installs one at launch; in every other process shared() is empty.

#include "qmcoremodel_export.h"
#include <QString>
#include <QUrl>

#include <memory>

class QObject;

class QMCOREMODEL_EXPORT QMAppPlatformSupport {
public:
    virtual ~QMAppPlatformSupport() = default;

    virtual bool canOpenURL(const QUrl& url) const = 0;
    virtual void openURL(const QUrl& url) = 0;
    virtual QObject* sharedApplication() const = 0;
    virtual bool isActive() const = 0;
    virtual bool isBackgrounded() const = 0;
    virtual bool isUserInterfaceRTL() const = 0;
    virtual QString appStateDescription() const = 0;
};

class QMCOREMODEL_EXPORT QMAppPlatform {
public:
    QMAppPlatform() = delete;

    // The process's platform support, or null when no application installed
    // one. Thread-safe; the object stays alive while anyone holds it.
    static std::shared_ptr<QMAppPlatformSupport> shared();

    // Installs (or with null removes) the support of this process; the main
    // application calls it once at launch.
    static void setShared(std::shared_ptr<QMAppPlatformSupport> support);
};
