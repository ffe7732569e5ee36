// The audio recorder's installed factory and availability, and making a recorder through them.
#include "platform/capture/AudioRecorder.h"

namespace platform {

namespace {

AudioRecorder::Factory& installedFactory()
{
    // Built empty on first use, so setFactory() works even from another file's static
    // initialisation, and make() can tell that nothing is installed.
    static AudioRecorder::Factory factory;
    return factory;
}

AudioRecorder::Availability& installedAvailability()
{
    static AudioRecorder::Availability availability;
    return availability;
}

} // namespace

void AudioRecorder::setFactory(Factory factory)
{
    // Replaces the earlier factory; passing an empty one uninstalls it.
    installedFactory() = std::move(factory);
}

QMResult<std::unique_ptr<AudioRecorder>> AudioRecorder::make(const QUrl& url, const AudioRecorderSettings& settings)
{
    // Calling an empty std::function throws std::bad_function_call, hence this test first.
    if (!installedFactory())
        return QMError::withDescription(AudioRecorderErrorDomain, AudioRecorderUnavailableError,
            QStringLiteral("This program cannot record sound."));
    return installedFactory()(url, settings);
}

void AudioRecorder::setAvailability(Availability availability)
{
    installedAvailability() = std::move(availability);
}

bool AudioRecorder::isAvailable()
{
    // Without an availability test, a factory alone counts as available; without a factory the
    // test is not run.
    return installedFactory() && (!installedAvailability() || installedAvailability()());
}

} // namespace platform
