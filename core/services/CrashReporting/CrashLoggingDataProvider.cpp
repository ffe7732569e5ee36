// The crash-reporting data provider's defaults: performance tracking configuration and the release
// name from the main bundle.
#include "core/services/CrashReporting/CrashLoggingDataProvider.h"

#include "platform/foundation/Process/Bundle.h"

#include <algorithm>

namespace {

double clampedTrackingRate(double value)
{
    return value <= 0 ? 0 : std::min(value, 1.0);
}

// The configuration's value, or `disabled` while tracing is off.
template <typename Value, typename Read>
Value fromTrackingConfiguration(const CrashLoggingDataProvider& provider, Read read, Value disabled)
{
    // Asks the provider once and keeps the answer, so the test for a configuration and the read
    // from it see the same one even if the provider changes its answer meanwhile.
    const PerformanceTracking tracking = provider.performanceTracking();
    return tracking.configuration ? read(*tracking.configuration) : disabled;
}

} // namespace

// The profiling rate is clamped here, once, so profilingRate() can hand it out as stored. The
// sampler is stored as given; its answers are clamped in tracesSampleRate().
PerformanceTracking::Configuration::Configuration(std::function<double()> sampler, double profilingRate,
    bool trackCoreData, bool trackFileIO, bool trackNetwork, bool trackUserInteraction, bool trackViewControllers)
    : sampler(std::move(sampler))
    , trackCoreData(trackCoreData)
    , trackFileIO(trackFileIO)
    , trackNetwork(trackNetwork)
    , trackUserInteraction(trackUserInteraction)
    , trackViewControllers(trackViewControllers)
    , profilingRate(clampedTrackingRate(profilingRate))
{
}

QString CrashLoggingDataProvider::releaseName() const
{
    return platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
}

bool enableAutoPerformanceTracking(const CrashLoggingDataProvider& provider)
{
    return provider.performanceTracking().isEnabled();
}

// The function returned holds its own copy of the sampler. It doesn't ask the provider again, so a
// caller that keeps it won't notice tracing being switched off later.
std::function<double()> tracesSampler(const CrashLoggingDataProvider& provider)
{
    const PerformanceTracking tracking = provider.performanceTracking();
    // An empty std::function throws when called, so a configuration without a sampler gets the
    // constant 0 as well, and callers can invoke the result unchecked.
    if (tracking.configuration && tracking.configuration->sampler)
        return tracking.configuration->sampler;
    return [] { return 0.0; };
}

double profilingRate(const CrashLoggingDataProvider& provider)
{
    return fromTrackingConfiguration(
        provider, [](const auto& c) { return c.profilingRate; }, 0.0);
}

bool enableNetworkTracking(const CrashLoggingDataProvider& provider)
{
    return fromTrackingConfiguration(
        provider, [](const auto& c) { return c.trackNetwork; }, false);
}

bool enableFileIOTracking(const CrashLoggingDataProvider& provider)
{
    return fromTrackingConfiguration(
        provider, [](const auto& c) { return c.trackFileIO; }, false);
}

bool enableCoreDataTracking(const CrashLoggingDataProvider& provider)
{
    return fromTrackingConfiguration(
        provider, [](const auto& c) { return c.trackCoreData; }, false);
}

// Runs the sampler on each call while tracking is enabled. The provider is asked twice, and if
// tracking goes off in between, tracesSampler() falls back to 0.
double tracesSampleRate(const CrashLoggingDataProvider& provider)
{
    if (!provider.performanceTracking().isEnabled())
        return 0;
    return clampedTrackingRate(tracesSampler(provider)());
}

bool enableUIViewControllerTracking(const CrashLoggingDataProvider& provider)
{
    return fromTrackingConfiguration(
        provider, [](const auto& c) { return c.trackViewControllers; }, false);
}

bool enableUserInteractionTracing(const CrashLoggingDataProvider& provider)
{
    return fromTrackingConfiguration(
        provider, [](const auto& c) { return c.trackUserInteraction; }, false);
}
