#pragma once
// The device facts the analytics batches carry (the "device_info_" keys),
// read afresh each time they are asked for, as this Linux machine states
// them. Only the two network flags are stored; the service sets them from
// the network path and any thread may read them.

#include "qmcoreservices_export.h"
#include <QString>

#include <atomic>
#include <optional>

class QMCORESERVICES_EXPORT PathlogDeviceInformation {
public:
    // The DMI system vendor, else "Unknown".
    QString brand() const;
    QString manufacturer() const { return brand(); }
    // "Linux".
    QString os() const;
    // The distribution's version as "major.minor.patch", missing parts 0;
    // "0.0.0" when unknown.
    QString version() const;
    // The DMI product name; none when unknown.
    std::optional<QString> model() const;
    // The current locale's identifier ("en_GB").
    QString deviceLanguage() const;
    // The product's name, short version and build number; none when empty.
    std::optional<QString> appName() const;
    std::optional<QString> appVersion() const;
    std::optional<QString> appBuild() const;
    // "Beta" for a pre-release version (one with a "-" suffix, "2.3.0-beta.1"),
    // else "Production".
    QString appBuildConfiguration() const;
    static QString buildConfigurationForVersion(const QString& version);
    QString currentNetworkOperator() const { return QStringLiteral("Not Applicable"); }
    QString currentNetworkRadioType() const { return QStringLiteral("Unknown"); }
    QString orientation() const { return QStringLiteral("Unknown"); }
    std::optional<QString> preferredContentSizeCategory() const { return std::nullopt; }
    bool isAccessibilityCategory() const { return false; }
    double statusBarHeight() const { return 0; }
    bool isAppleWatchConnected() const { return false; }
    // No screen-reader state is readable without the session bus: false.
    bool isVoiceOverEnabled() const { return false; }
    // The primary screen's size in points; 0 without a screen.
    double displayWidth() const;
    double displayHeight() const;

    bool isWiFiConnected() const { return m_wifi.load(); }
    void setIsWiFiConnected(bool value) { m_wifi.store(value); }
    bool isOnline() const { return m_online.load(); }
    void setIsOnline(bool value) { m_online.store(value); }

    // "major.minor.patch" of a dotted version text ("12.8" gives "12.8.0").
    static QString threePartVersion(const QString& dotted);

private:
    std::atomic<bool> m_wifi { false };
    std::atomic<bool> m_online { false };
};
