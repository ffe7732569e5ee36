#pragma once
// The framework bundle this library was loaded from: the folder that holds
// libShellwork.so, its Info.plist and Resources/.

#include <QString>
#include <QVariantMap>

namespace shellwork {

QString shellworkBundlePath();
// Empty when the Info.plist is missing or unreadable.
QVariantMap shellworkInfoDictionary();
QString shellworkResourcePath(const QString& fileName);

} // namespace shellwork
