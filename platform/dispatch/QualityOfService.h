#pragma once
// Quality of service of queued work. The shared thread pool always takes the
// waiting job of the highest class first; classes do not preempt running work.

namespace platform {

enum class QualityOfService {
    UserInteractive,
    UserInitiated,
    Default,
    Utility,
    Background,
};

inline constexpr int QualityOfServiceCount = 5;

// 0 for UserInteractive up to 4 for Background: lower runs first.
constexpr int priorityIndex(QualityOfService qos)
{
    return static_cast<int>(qos);
}

} // namespace platform
