// The video recorder's devices are the system's, and a missing one is refused.
#include "platform/capture/QtVideoRecorder.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Whatever the machine has: the lists are QtMultimedia's, a device that is
// not there is refused with the input left as it was, and the session
// starts without any device (never a crash).
TEST(QtVideoRecorder, devices_are_the_systems_and_a_missing_one_is_refused)
{
    platform::QtVideoRecorder::install();
    QMResult<std::unique_ptr<platform::VideoRecorder>> made = platform::VideoRecorder::make();
    ASSERT_TRUE(made.ok());
    platform::VideoRecorder& recorder = **made;
    EXPECT_EQ(recorder.cameras().size(), QMediaDevices::videoInputs().size());
    EXPECT_EQ(recorder.microphones().size(), QMediaDevices::audioInputs().size());
    EXPECT_EQ(recorder.defaultCamera().has_value(), !QMediaDevices::defaultVideoInput().isNull());

    const platform::CaptureDevice missing { QStringLiteral("no-such-device"), QStringLiteral("Nothing") };
    const QMStatus camera = recorder.setCamera(missing);
    ASSERT_FALSE(camera.ok());
    EXPECT_EQ(camera.error().code(), 2);
    EXPECT_FALSE(recorder.camera());
    EXPECT_FALSE(recorder.setMicrophone(missing).ok());
    EXPECT_FALSE(recorder.microphone());

    QSignalSpy started(&recorder, &platform::VideoRecorder::sessionDidStart);
    recorder.startSession();
    recorder.startSession();
    EXPECT_EQ(started.count(), 1) << "a running session is not started again";
    EXPECT_TRUE(recorder.isSessionRunning());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.recordedDuration(), 0.0);

    platform::VideoRecorder::setFactory({});
    EXPECT_FALSE(platform::VideoRecorder::make().ok());
}
