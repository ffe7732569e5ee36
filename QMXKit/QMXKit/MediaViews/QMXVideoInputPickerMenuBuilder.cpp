// The video recorder's device menu: cameras, microphones and preview mirroring, active devices
// checked.
#include "QMXKit/MediaViews/QMXVideoInputPickerMenuBuilder.h"

#include "QMXKit/MediaViews/QMXVideoPreviewView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/text/Mnemonics.h"

#include <QMenu>

namespace {

// A disabled action serves as a caption: it shows its text but cannot be chosen. The title is used
// as the localization key.
QAction* heading(QMenu& menu, const QString& title)
{
    QAction* action = menu.addAction(QMMainLocalizedString(title));
    action->setEnabled(false);
    return action;
}

} // namespace

// The menu is a snapshot: device lists, check marks and the enabled state are read now and do not
// follow later changes, so build a new one each time it is opened.
std::unique_ptr<QMenu> QMXVideoInputPickerMenuBuilder::makeMenu(QWidget* parent)
{
    if (!m_delegate)
        return nullptr;
    platform::VideoRecorder* recorder = m_delegate->recorder();
    // Without a recorder there is no active device and both lists are empty, so each section shows
    // its caption and "No devices".
    const std::optional<platform::CaptureDevice> activeCamera = recorder ? recorder->camera() : std::nullopt;
    const std::optional<platform::CaptureDevice> activeMicrophone = recorder ? recorder->microphone() : std::nullopt;
    const bool changeable = !recorder || !recorder->isRecording();
    auto menu = std::make_unique<QMenu>(parent);
    menu->setObjectName(QStringLiteral("QMXVideoInputPickerMenu"));

    // The actions keep this copy and compare it with `m_delegate` when triggered, so after
    // release() a menu still open does nothing. They read the member through `this`, so the
    // builder itself must exist as long as its menu can be used.
    QMXVideoInputPickerMenuDelegate* delegate = m_delegate;
    const auto section = [&](const QString& title, const QList<platform::CaptureDevice>& devices,
                             const std::optional<platform::CaptureDevice>& active, bool video) {
        heading(*menu, title);
        if (devices.isEmpty()) {
            heading(*menu, QStringLiteral("No devices"));
            return;
        }
        for (const platform::CaptureDevice& device : devices) {
            QAction* item = menu->addAction(platform::titleShowing(device.localizedName));
            item->setCheckable(true);
            // Devices are matched by unique ID, as two devices may share a display name.
            const bool on = active && active->uniqueID == device.uniqueID;
            item->setChecked(on);
            item->setEnabled(changeable);
            item->setData(device.uniqueID);
            // `device` and `on` are captured by value because the lists and the recorder's state
            // may be different by the time the item is chosen. Using the item as context ties the
            // connection to its lifetime.
            QObject::connect(item, &QAction::triggered, item, [this, delegate, device, on, video] {
                if (on || m_delegate != delegate || !delegate)
                    return;
                if (video)
                    delegate->switchVideoDevice(device);
                else
                    delegate->switchAudioDevice(device);
            });
        }
    };
    section(QStringLiteral("Camera"), recorder ? recorder->cameras() : QList<platform::CaptureDevice>(), activeCamera,
        true);
    menu->addSeparator();
    section(QStringLiteral("Microphone"), recorder ? recorder->microphones() : QList<platform::CaptureDevice>(),
        activeMicrophone, false);
    menu->addSeparator();
    heading(*menu, QStringLiteral("Options"));
    QAction* mirroring = menu->addAction(QMMainLocalizedString(QStringLiteral("Mirror preview video")));
    mirroring->setCheckable(true);
    const bool mirrored = !QMXPrefs::sharedPrefs().videoRecorderMirroringDisabled();
    mirroring->setChecked(mirrored);
    // Only `triggered` is connected, which setChecked does not emit, so setting the initial check
    // mark never writes the preference.
    QObject::connect(mirroring, &QAction::triggered, mirroring, [this, delegate, mirrored] {
        if (!delegate || m_delegate != delegate)
            return;
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_video_mirroring_toggle"));
        // The preference stores "disabled" while the item shows "mirrored", so writing the old
        // mirrored value flips it: if the preview was mirrored, true is stored and mirroring goes
        // off. It must be stored before the preview is told to update.
        QMXPrefs::sharedPrefs().setVideoRecorderMirroringDisabled(mirrored);
        if (QMXVideoPreviewView* preview = delegate->previewView())
            preview->updateVideoMirroring();
    });
    return menu;
}
