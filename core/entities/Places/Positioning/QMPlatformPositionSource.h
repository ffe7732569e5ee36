#pragma once
// The position service of the platform (QtPositioning's default source),
// as the location manager sees it.

#include "core/entities/Places/Positioning/QMLocationManager.h"

#include <memory>

// Null when the platform offers no position source (or the build has no
// positioning module).
std::shared_ptr<QMPositionSource> QMMakePlatformPositionSource();
