// A test's own session bus: two at once each start the accessibility bus with its socket in their
// own runtime folder (mode 0700), which is what programs and probes on the bus are given.
#include "platform/testsupport/PrivateSessionBus.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The accessibility bus's address as a client on `bus` asks for it (the
// bus starts its launcher on the first question).
QString accessibilityBusAddress(const testsupport::PrivateSessionBus& bus)
{
    QProcess ask;
    ask.setProcessEnvironment(bus.environment());
    ask.start(QStringLiteral("dbus-send"),
        { QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress") });
    if (!ask.waitForFinished(60000) || ask.exitCode() != 0)
        return QStringLiteral("(no answer: %1)").arg(QString::fromUtf8(ask.readAllStandardError()));
    const QRegularExpressionMatch found = QRegularExpression(QStringLiteral("string \"([^\"]*)\""))
                                              .match(QString::fromUtf8(ask.readAllStandardOutput()));
    return found.hasMatch() ? found.captured(1) : QString();
}

TEST(PrivateSessionBus, buses_side_by_side_keep_their_accessibility_sockets_in_runtime_folders_of_their_own)
{
    const std::unique_ptr<testsupport::PrivateSessionBus> buses[]
        = { std::make_unique<testsupport::PrivateSessionBus>(), std::make_unique<testsupport::PrivateSessionBus>() };
    QStringList sockets;
    for (const auto& bus : buses) {
        ASSERT_FALSE(bus->address.isEmpty()) << "no bus";
        const QFileInfo runtime(bus->runtimeFolder());
        ASSERT_TRUE(runtime.isDir());
        EXPECT_EQ(runtime.permissions()
                & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                    | QFile::ExeOther),
            QFile::Permissions())
            << "others may enter " << runtime.filePath().toStdString();
        EXPECT_EQ(bus->variables().value(QStringLiteral("XDG_RUNTIME_DIR")), runtime.filePath());
        EXPECT_EQ(bus->environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), bus->address);

        const QString address = accessibilityBusAddress(*bus);
        const QString inside = QStringLiteral("unix:path=") + runtime.filePath() + QStringLiteral("/at-spi/");
        EXPECT_TRUE(address.startsWith(inside)) << address.toStdString() << " is not in " << inside.toStdString();
        sockets.append(address.section(QLatin1Char(','), 0, 0));
    }
    EXPECT_NE(sockets.value(0), sockets.value(1));
}

} // namespace
