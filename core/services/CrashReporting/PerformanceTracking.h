#pragma once
// Whether crash reporting traces performance, and how.

#include "qmcoreservices_export.h"
#include <functional>
#include <optional>

struct QMCORESERVICES_EXPORT PerformanceTracking {
    struct Configuration {
        // Keeps `profilingRate` within 0...1; the sampler's answers are
        // taken as they come.
        Configuration(std::function<double()> sampler, double profilingRate, bool trackCoreData, bool trackFileIO,
            bool trackNetwork, bool trackUserInteraction, bool trackViewControllers);

        // The sample rate of traces, asked anew for every trace decision.
        std::function<double()> sampler;
        bool trackCoreData = false;
        bool trackFileIO = false;
        bool trackNetwork = false;
        bool trackUserInteraction = false;
        bool trackViewControllers = false;
        // The share of traces that are also profiled (0...1).
        double profilingRate = 0;
    };

    // Nothing: tracing disabled.
    std::optional<Configuration> configuration;

    static PerformanceTracking disabled() { return {}; }
    static PerformanceTracking enabled(Configuration configuration) { return { std::move(configuration) }; }
    bool isEnabled() const { return configuration.has_value(); }
};
