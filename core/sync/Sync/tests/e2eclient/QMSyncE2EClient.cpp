// The device program of the end-to-end sync test (QMSyncE2EDevice.h lists
// its commands).
//
// Options (before the commands): --ca <PEM file>, and for a device that
// starts signed in --server <url> --user <ID> --token <token>
// [--media-upload <url>]; without a token the device starts signed out and
// signs in with its commands; --dirty-check-interval <seconds> spaces the
// engine's dirty-check runs (default 0.1, see main()).

#include "core/sync/NetServices/QMNetServicesSettings.h"
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EDevice.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace {

struct Arguments {
    e2eclient::DeviceOptions options;
    double dirtyCheckInterval = 0.1;
    QStringList commands;
};

std::optional<Arguments> parseArguments(const QStringList& arguments)
{
    Arguments parsed;
    e2eclient::DeviceOptions& options = parsed.options;
    int index = 1;
    for (; index + 1 < arguments.size() && arguments[index].startsWith(QStringLiteral("--")); index += 2) {
        const QString& name = arguments[index];
        const QString& value = arguments[index + 1];
        if (name == QStringLiteral("--server"))
            options.server = QUrl(value);
        else if (name == QStringLiteral("--ca"))
            options.caFile = value;
        else if (name == QStringLiteral("--user"))
            options.userID = value;
        else if (name == QStringLiteral("--token"))
            options.token = value;
        else if (name == QStringLiteral("--dirty-check-interval")) {
            bool number = false;
            parsed.dirtyCheckInterval = value.toDouble(&number);
            if (!number)
                return std::nullopt;
        } else if (name == QStringLiteral("--media-upload"))
            options.mediaUpload = QUrl(value);
        else
            return std::nullopt;
    }
    parsed.commands = arguments.mid(index);
    if (options.caFile.isEmpty())
        return std::nullopt;
    const bool seeded = !options.token.isEmpty();
    if (seeded != !options.userID.isEmpty() || (seeded && !options.server.isValid()))
        return std::nullopt;
    return parsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Arguments> arguments = parseArguments(app.arguments());
    if (!arguments) {
        std::fputs("usage: QMSyncE2EClient --ca FILE [--server URL --user ID --token TOKEN] command...\n", stderr);
        return 2;
    }
    // A device edits a few entries and then waits for its engine to go
    // idle: the engine's 10-second spacing of dirty-check runs (which keeps
    // a large import from flooding its queue) would be most of each run's
    // time, so runs shorten it unless told otherwise. The spacing itself is
    // the unit tests' to check.
    QMNetServicesSettings::s().setDirtyCheckInterval(arguments->dirtyCheckInterval);
    e2eclient::Device device(arguments->options);
    device.open();
    device.run(arguments->commands);
    device.close();
    return 0;
}
