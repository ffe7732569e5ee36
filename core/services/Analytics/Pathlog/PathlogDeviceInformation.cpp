// The device facts of analytics batches: brand, system, version, model and language read from this
// machine, plus the two network flags.
#include "core/services/Analytics/Pathlog/PathlogDeviceInformation.h"

#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStringList>

namespace {

// Collects facts about the machine, the product and the screen for analytics batches, from DMI
// files, Qt and the product and system helpers. Empty text becomes none for the optional facts,
// while the vendor and the version fall back to fixed texts. The small helpers in front do the
// reading, and each public method wraps one of them or one outside call.
std::optional<QString> presentOrNone(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QString dmiValue(const char* name)
{
    QFile file(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(name));
    // A missing or unreadable entry gives empty text, which brand() turns into "Unknown". The
    // trimming below takes off the line feed that ends a sysfs value.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QSizeF screenSize()
{
    // Screens exist only under a QGuiApplication. A process with a plain QCoreApplication, or with
    // none yet, gets 0 by 0.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QSizeF(0, 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->geometry().size()) : QSizeF(0, 0);
}

} // namespace

QString PathlogDeviceInformation::brand() const
{
    // Unlike the other facts, the vendor is read once per process and kept, an empty answer
    // included.
    static const QString vendor = dmiValue("sys_vendor");
    return vendor.isEmpty() ? QStringLiteral("Unknown") : vendor;
}

QString PathlogDeviceInformation::os() const
{
    return QStringLiteral("Linux");
}

QString PathlogDeviceInformation::threePartVersion(const QString& dotted)
{
    const QStringList parts = dotted.split(QLatin1Char('.'));
    long numbers[3] = { 0, 0, 0 };
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const long number = parts[i].toLong(&ok);
        if (!ok)
            return QStringLiteral("0.0.0");
        numbers[i] = number;
    }
    return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

QString PathlogDeviceInformation::version() const
{
    return threePartVersion(QMOpSystemVersion());
}

std::optional<QString> PathlogDeviceInformation::model() const
{
    return presentOrNone(QMDeviceModel());
}

QString PathlogDeviceInformation::deviceLanguage() const
{
    return QLocale::system().name();
}

std::optional<QString> PathlogDeviceInformation::appName() const
{
    return presentOrNone(QMProductName());
}
std::optional<QString> PathlogDeviceInformation::appVersion() const
{
    return presentOrNone(QMProductVersion());
}
std::optional<QString> PathlogDeviceInformation::appBuild() const
{
    return presentOrNone(QMProductBuildNumber());
}

// A dash anywhere in the text decides, so a version without one, even an empty version, counts as
// "Production".
QString PathlogDeviceInformation::buildConfigurationForVersion(const QString& version)
{
    return version.contains(QLatin1Char('-')) ? QStringLiteral("Beta") : QStringLiteral("Production");
}

QString PathlogDeviceInformation::appBuildConfiguration() const
{
    return buildConfigurationForVersion(QMProductVersion());
}

double PathlogDeviceInformation::displayWidth() const
{
    return screenSize().width();
}
double PathlogDeviceInformation::displayHeight() const
{
    return screenSize().height();
}
