#pragma once
// A platform that opens nothing: it notes every URL it is asked to open
// (mail links, web pages) for a test to read.

#include "core/model/Model/QMAppPlatform.h"

#include <QList>
#include <QUrl>

class QMRecordingAppPlatform : public QMAppPlatformSupport {
public:
    bool canOpenURL(const QUrl&) const override { return true; }
    void openURL(const QUrl& url) override { opened.append(url); }
    QObject* sharedApplication() const override { return nullptr; }
    bool isActive() const override { return true; }
    bool isBackgrounded() const override { return false; }
    bool isUserInterfaceRTL() const override { return false; }
    QString appStateDescription() const override { return {}; }

    QList<QUrl> opened;
};
