// The computer's name for entries: read once from the system per process, or replaced for the rest
// of it.
#include "core/entities/ModelExtensions/QMDeviceName.h"

#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include <mutex>

namespace {

struct DeviceNameState {
    std::once_flag once;
    std::optional<QString> name;
    QMDeviceName::Source source;
};

DeviceNameState& state()
{
    static DeviceNameState shared;
    return shared;
}

std::optional<QString> systemComputerName()
{
    const QString name = QMHostName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void initialiseOnce()
{
    DeviceNameState& s = state();
    std::call_once(s.once, [&s] { s.name = s.source ? s.source() : systemComputerName(); });
}

} // namespace

std::optional<QString> QMDeviceName::current()
{
    initialiseOnce();
    return state().name;
}

void QMDeviceName::setCurrent(const std::optional<QString>& name)
{
    initialiseOnce();
    state().name = name;
}

void QMDeviceName::setSourceForFirstUse(Source source)
{
    state().source = std::move(source);
}
