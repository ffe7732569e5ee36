#pragma once
// The name of this computer, written into entries as the name of the device
// that last edited them. Read from the system on first use (once per
// process, thread-safe); a write replaces it for the rest of the process.
// Nothing is stored on disk.

#include "qmcoreentities_export.h"
#include <QString>

#include <functional>
#include <optional>

class QMCOREENTITIES_EXPORT QMDeviceName {
public:
    QMDeviceName() = default;

    // The computer's name as the system gives it, or the last value
    // written; none when the system gives none.
    static std::optional<QString> current();
    static void setCurrent(const std::optional<QString>& name);

    // Where the first use reads the name from (the system's computer name
    // by default). Takes effect only before the first use.
    using Source = std::function<std::optional<QString>()>;
    static void setSourceForFirstUse(Source source);
};
