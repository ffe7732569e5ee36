#pragma once
// Programs that tests start run on scratch homes, where the first journal
// window of a launch would bring up the one-time offer to run the menu-bar
// helper: a modal alert nobody answers. A home made with this helper starts
// with the offer answered ("No"), as on any machine after the first launch,
// so the program behaves exactly as the product does.

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "platform/defaults/DomainFile.h"

#include <QDir>
#include <QString>
#include <QVariant>

namespace testsupport {

// Writes the answered offer into the shared defaults of the home (the group's
// suite, as the kit's preferences keep haveAskedToStartAgentAtLogin); false
// when the file could not be written.
inline bool presetHelperOfferAnswered(const QString& home)
{
    const QString directory = QDir(home).filePath(QStringLiteral("Preferences"));
    if (!QDir().mkpath(directory))
        return false;
    platform::detail::DomainFile suite(
        QDir(directory).filePath(QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
    QMStatus written;
    suite.apply({ { QStringLiteral("QMHaveAskedToStartAgentAtLogin"), QVariant(true) },
                    { QStringLiteral("QMStartAgentAtLogin"), QVariant(false) } },
        &written);
    return static_cast<bool>(written);
}

} // namespace testsupport
