// The entry pane's record button: a menu to record audio or video into the entry.
#include "Quillmark/EntryDisplay/QMXEntryRecordButton.h"

#include "QMXKit/Extensions/QMXSymbolicIcon.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXAudioRecorderViewController.h"
#include "QMXKit/MediaViews/QMXEntryBodyRefusalAlert.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/commands/BodyEditing.h"

#include <QMenu>
#include <QStyle>

namespace {

void bringForward(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

QMXEntryRecordButton::QMXEntryRecordButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("recordButton"));
    // The theme's symbolic shape in the palette's text colour: its coloured
    // record icon (a light red dot) does not stand out from a toolbar.
    const QIcon shape = QIcon::fromTheme(QStringLiteral("media-record-symbolic"));
    setIcon(shape.isNull()
            ? QIcon::fromTheme(QStringLiteral("media-record"), style()->standardIcon(QStyle::SP_MediaPlay))
            : QMXSymbolicIcon(shape));
    setAccessibleName(QMXKitLocalizedString(QStringLiteral("Record")));
    setToolTip(QMXKitLocalizedString(QStringLiteral("Record audio or video into the entry")));
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recordMenu"));
    // A recording lands in the entry's body.
    platform::editingEntryBody(menu->addAction(QMXKitLocalizedString(QStringLiteral("Record Audio…")), this,
                                   &QMXEntryRecordButton::recordAudio))
        ->setObjectName(QStringLiteral("recordAudioAction"));
    platform::editingEntryBody(menu->addAction(QMXKitLocalizedString(QStringLiteral("Record Video…")), this,
                                   &QMXEntryRecordButton::recordVideo))
        ->setObjectName(QStringLiteral("recordVideoAction"));
    setMenu(menu);
    setEnabled(false);
}

QMXEntryRecordButton::~QMXEntryRecordButton()
{
    // A recorder that outlives the pane tells no one.
    if (m_videoRecorder)
        m_videoRecorder->setDelegate(nullptr);
}

void QMXEntryRecordButton::setEntry(QMEntry* entry)
{
    m_entry = entry;
    setEnabled(entry != nullptr);
}

void QMXEntryRecordButton::recordAudio()
{
    platform::ManagedObjectContext* context = m_entry ? m_entry->managedObjectContext() : nullptr;
    if (!context || QMXEntryBodyRefusalAlert::refusesAdditions(m_entry, window()))
        return;
    QMAudio* audio = QMAudio::insertInManagedObjectContext(context);
    if (!audio) {
        QMXLogError("Error creating audio instance for the entry's recording");
        return;
    }
    audio->setEntry(m_entry);
    saveIfPossible(*context);
    if (audioWasCreated)
        audioWasCreated(audio);
    QWidget* recorder = QMXAudioRecorderViewController::makeWindow(audio);
    m_audioRecorder = recorder;
    bringForward(recorder);
}

QMEntry* QMXEntryRecordButton::entryForRecordedVideo(QMEntry* entry)
{
    if (entry && videoWillBeAdded)
        videoWillBeAdded(entry);
    return entry;
}

void QMXEntryRecordButton::recordVideo()
{
    if (!m_entry || QMXEntryBodyRefusalAlert::refusesAdditions(m_entry, window()))
        return;
    if (!m_videoRecorder) {
        m_videoRecorder = QMXVideoRecorderViewController::makeWindow(this, m_entry);
        QMXVideoRecorderViewController* recorder = m_videoRecorder;
        connect(recorder, &QMXVideoRecorderViewController::videoInserted, this, [this, recorder](bool kept) {
            if (kept && videoWasAdded)
                videoWasAdded(recorder->entry());
        });
        bringForward(m_videoRecorder);
        m_videoRecorder->startSession();
        return;
    }
    bringForward(m_videoRecorder);
}
