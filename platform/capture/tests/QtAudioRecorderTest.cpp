// A machine without a microphone gets an error, not an audio recorder.
#include "platform/capture/QtAudioRecorder.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

// Whatever the machine has: with a microphone a recorder is made, without
// one an error says so and no recorder exists (never a crash).
TEST(QtAudioRecorder, a_machine_without_a_microphone_gets_an_error_not_a_recorder)
{
    platform::QtAudioRecorder::install();
    const bool microphone = !QMediaDevices::audioInputs().isEmpty();
    EXPECT_EQ(platform::AudioRecorder::isAvailable(), microphone);
    auto made = platform::AudioRecorder::make(QUrl::fromLocalFile(QStringLiteral("/tmp/never.flac")), {});
    EXPECT_EQ(made.ok(), microphone);
    if (!microphone) {
        EXPECT_EQ(made.error().code(), 2);
    } else {
        // A recording goes to a file only.
        EXPECT_FALSE(platform::AudioRecorder::make(QUrl(QStringLiteral("https://example.com/a.flac")), {}).ok());
    }
    platform::AudioRecorder::setFactory({});
    platform::AudioRecorder::setAvailability({});
    EXPECT_FALSE(platform::AudioRecorder::isAvailable());
    EXPECT_FALSE(platform::AudioRecorder::make(QUrl::fromLocalFile(QStringLiteral("/tmp/x.flac")), {}).ok());
}
