#pragma once
// How a modal alert of the launch and account code is run: by default the
// alert's own modal loop; tests put a runner in its place that reads the
// alert and answers a button without a screen.

#include "platform/ui/Alert.h"

#include <functional>

using QMXModalAlertRunner = std::function<platform::ModalResponse(platform::Alert&)>;

inline QMXModalAlertRunner QMXDefaultModalAlertRunner()
{
    return [](platform::Alert& alert) { return alert.runModal(); };
}
