#pragma once
// Whether the crash-reporting front end traces performance, and how.

#include <functional>
#include <optional>

struct PerformanceTracking {
    struct Configuration {
        // The share of transactions traced, asked per transaction (0...1).
        std::function<double()> sampler;
        bool traceCoreData = false;
        bool traceFileIO = false;
        bool traceNetwork = false;
        bool traceUserInteraction = false;
        bool traceViewControllers = false;
        // The share of traced transactions that are also profiled (0...1).
        double profilingRate = 0;
    };

    // Nothing: tracing disabled.
    std::optional<Configuration> configuration;

    static PerformanceTracking disabled() { return {}; }
    static PerformanceTracking enabled(Configuration configuration) { return { std::move(configuration) }; }
    bool isEnabled() const { return configuration.has_value(); }
};
