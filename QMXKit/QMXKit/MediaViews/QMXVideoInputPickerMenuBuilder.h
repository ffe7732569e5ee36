#pragma once
// The video recorder's device menu: the cameras, the microphones and the
// preview-mirroring option, the active devices checked. Choosing another
// device calls back into the recorder; choosing the active one does
// nothing; no device can be changed during a recording.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/capture/VideoRecorder.h"

#include <memory>

class QMenu;
class QMXVideoPreviewView;
class QWidget;

class QMXKIT_EXPORT QMXVideoInputPickerMenuDelegate {
public:
    virtual ~QMXVideoInputPickerMenuDelegate() = default;
    // The recorder with its devices and inputs; none before the session.
    virtual platform::VideoRecorder* recorder() const = 0;
    virtual QMXVideoPreviewView* previewView() const = 0;
    virtual void switchVideoDevice(const platform::CaptureDevice& device) = 0;
    virtual void switchAudioDevice(const platform::CaptureDevice& device) = 0;
};

class QMXKIT_EXPORT QMXVideoInputPickerMenuBuilder {
public:
    // `delegate` must outlive the builder or be released with release().
    explicit QMXVideoInputPickerMenuBuilder(QMXVideoInputPickerMenuDelegate* delegate)
        : m_delegate(delegate)
    {
    }
    void release() { m_delegate = nullptr; }

    // None once the delegate is gone. The menu is the caller's.
    std::unique_ptr<QMenu> makeMenu(QWidget* parent = nullptr);

private:
    QMXVideoInputPickerMenuDelegate* m_delegate;
};
