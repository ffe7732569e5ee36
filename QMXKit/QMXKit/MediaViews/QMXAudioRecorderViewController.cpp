// The microphone recorder of one audio attachment: starting on show, pausing and resuming in one
// file, stopping.
#include "QMXKit/MediaViews/QMXAudioRecorderViewController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXRecordingFolder.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Audio/QMAudioTransciptionRequest.h"
#include "core/entities/EntryContext/QMEntryContextQueue.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/av/AVEngine.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/TemporaryFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Our record mark where the icon theme has none: a red dot.
QIcon recordIcon()
{
    // The circle starts 10 pixels in and is 44 wide, so 10 pixels stay free on each side of the
    // 64. The picture is larger than the buttons' 32-pixel icon size and is scaled down for them.
    QPixmap dot(64, 64);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe0, 0x1b, 0x24));
    painter.drawEllipse(QRectF(10, 10, 44, 44));
    // Painting ends before the icon takes its copy, so no painter is still active on pixels the
    // two share.
    painter.end();
    return QIcon(dot);
}

} // namespace

// Builds the widgets and connects them, but makes no recorder: that waits for the first show. The
// labels and buttons are children of this view and go with it. updateView() comes last because it
// sets the icon, name and enabled state of buttons that must exist by then.
QMXAudioRecorderViewController::QMXAudioRecorderViewController(QWidget* parent)
    : QWidget(parent)
    , m_pauseRecordButton(new QToolButton(this))
    , m_stopButton(new QToolButton(this))
    , m_timeLabel(new QLabel(this))
    , m_unavailableLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("QMXAudioRecorderViewController"));
    auto* layout = new QVBoxLayout(this);
    QFont big = m_timeLabel->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    m_timeLabel->setFont(big);
    m_timeLabel->setAlignment(Qt::AlignCenter);
    m_timeLabel->setText(formattedTime(0));
    m_timeLabel->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Recording time")));
    layout->addWidget(m_timeLabel);
    m_unavailableLabel->setText(QMXKitLocalizedString(QStringLiteral("No microphone is connected.")));
    m_unavailableLabel->setAlignment(Qt::AlignCenter);
    m_unavailableLabel->setWordWrap(true);
    m_unavailableLabel->hide();
    layout->addWidget(m_unavailableLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QToolButton* button : { m_pauseRecordButton, m_stopButton }) {
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_stopButton->setIcon(
        QIcon::fromTheme(QStringLiteral("media-playback-stop"), style()->standardIcon(QStyle::SP_MediaStop)));
    m_stopButton->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Stop")));
    m_stopButton->setToolTip(m_stopButton->accessibleName());
    connect(
        m_pauseRecordButton, &QToolButton::clicked, this, &QMXAudioRecorderViewController::pauseRecordButtonClicked);
    connect(m_stopButton, &QToolButton::clicked, this, &QMXAudioRecorderViewController::stopButtonClicked);
    // The label shows whole seconds, so ten ticks a second let a new second appear at most about
    // 0.1 seconds late.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &QMXAudioRecorderViewController::updateRecorderProgress);
    updateView();
}

QMXAudioRecorderViewController::~QMXAudioRecorderViewController()
{
    m_timer.stop();
}

// Fractions are cut off and a negative time counts as zero: 65.9 becomes 65 and reads "1:05".
// There is no hours part, so 3600 reads "60:00".
QString QMXAudioRecorderViewController::formattedTime(double seconds)
{
    const int total = std::max(0, int(seconds));
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

// The window comes back hidden and without a parent; the caller shows it, and that starts the
// recording. It frees itself, either on close or after finishedImporting, so a caller that keeps
// the pointer must guard it.
QWidget* QMXAudioRecorderViewController::makeWindow(QMAudio* audio, QMXAudioRecorderDelegate* delegate)
{
    auto* controller = new QMXAudioRecorderViewController;
    controller->setAudio(audio);
    controller->setDelegate(delegate);
    controller->setWindowTitle(QMXKitLocalizedString(QStringLiteral("Record Audio")));
    controller->setAttribute(Qt::WA_DeleteOnClose);
    controller->resize(controller->sizeHint().expandedTo(QSize(280, 160)));
    // Once the recording is in the attachment the store keeps it, and the
    // hidden window goes.
    connect(controller, &QMXAudioRecorderViewController::finishedImporting, controller, [controller](bool) {
        // The flag of the signal is ignored: the window goes after a failed import as well. An
        // audio that has no context any more is not saved.
        if (QMAudio* recorded = controller->audio(); recorded && recorded->managedObjectContext())
            saveIfPossible(*recorded->managedObjectContext());
        // The signal is emitted from one of the controller's own callbacks, so deletion waits for
        // the event loop instead of happening under a running method.
        controller->deleteLater();
    });
    return controller;
}

// Showing the view again keeps an existing recorder and starts nothing new; only a view without
// one prepares it here.
void QMXAudioRecorderViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_recorder)
        prepareAudioRecorder();
    updateView();
}

// Makes the recorder and starts it at once. Each early return leaves m_recorder null, which is
// what lets the next show, or the next press of the record button, try again.
void QMXAudioRecorderViewController::prepareAudioRecorder()
{
    if (!platform::AudioRecorder::isAvailable()) {
        updateView();
        return;
    }
    platform::AudioRecorderSettings settings;
    settings.format = QStringLiteral("flac");
    settings.sampleRate = 16000;
    settings.channelCount = 1;
    // The URL outlives a failed attempt to make the recorder, so a second try writes to the same
    // folder instead of creating another.
    if (!m_recordingURL) {
        QMResult<QString> folder = platform::TemporaryFiles::createDirectory(QStringLiteral("recording.XXXXXX"));
        if (!folder) {
            QMXLogWarn("Error initializing audio recorder: %@", folder.error().description());
            return;
        }
        m_recordingFolder = *folder;
        m_recordingURL = QUrl::fromLocalFile(*folder + QStringLiteral("/recording.flac"));
    }
    QMResult<std::unique_ptr<platform::AudioRecorder>> made = platform::AudioRecorder::make(*m_recordingURL, settings);
    if (!made) {
        QMXLogWarn("Error initializing audio recorder: %@", made.error().description());
        updateView();
        return;
    }
    m_recorder = std::move(*made);
    // Connected before record(), so an end reported early is not missed.
    connect(m_recorder.get(), &platform::AudioRecorder::didFinishRecording, this, [this] { finishRecording(); });
    record();
}

// Serves the first start and each resume alike, so the delegate hears recorderDidBeginRecording
// again after a pause. The recorder must exist.
void QMXAudioRecorderViewController::record()
{
    m_timer.start();
    m_recorder->record();
    if (m_delegate)
        m_delegate->recorderDidBeginRecording(m_audio);
    updateView();
}

// Without a recorder the press makes one, which also starts it; a running one pauses; a paused one
// goes on through record(). The timer keeps ticking during a pause and just reads the recorder's
// time again.
void QMXAudioRecorderViewController::pauseRecordButtonClicked()
{
    if (!m_recorder)
        prepareAudioRecorder();
    else if (m_recorder->isRecording())
        m_recorder->pause();
    else
        record();
    updateView();
}

// A paused recording does not stop from here: isRecording() is false then, and updateView() has
// the button switched off for the same reason. The import does not start here but in
// finishRecording(), when the recorder reports its end.
void QMXAudioRecorderViewController::stopButtonClicked()
{
    if (!m_recorder || !m_recorder->isRecording())
        return;
    m_recorder->stop();
    updateView();
    // Hidden, not closed: makeWindow() sets Qt::WA_DeleteOnClose, and a close would free the
    // controller that still has to report the import.
    if (QWidget* top = window())
        top->hide();
}

void QMXAudioRecorderViewController::updateRecorderProgress()
{
    if (m_recorder)
        m_timeLabel->setText(formattedTime(m_recorder->currentTime()));
}

// Derives everything from the recorder's present state and remembers nothing, so it has to be
// called after each change of that state.
void QMXAudioRecorderViewController::updateView()
{
    const bool available = platform::AudioRecorder::isAvailable();
    m_unavailableLabel->setVisible(!available);
    m_pauseRecordButton->setEnabled(available);
    m_stopButton->setEnabled(available && isRecording());
    const bool recording = isRecording();
    m_pauseRecordButton->setIcon(recording
            ? QIcon::fromTheme(QStringLiteral("media-playback-pause"), style()->standardIcon(QStyle::SP_MediaPause))
            : QIcon::fromTheme(QStringLiteral("media-record"), recordIcon()));
    m_pauseRecordButton->setAccessibleName(
        recording ? QMXKitLocalizedString(QStringLiteral("Pause")) : QMXKitLocalizedString(QStringLiteral("Record")));
    m_pauseRecordButton->setToolTip(m_pauseRecordButton->accessibleName());
}

// Starts two independent jobs on the file, transcription and import. finishedImporting reports the
// import alone; the words may come before or after it.
void QMXAudioRecorderViewController::finishRecording()
{
    m_timer.stop();
    // With nothing to import the signal is still sent, since a window from makeWindow() waits for
    // it to delete itself.
    if (!m_audio || !m_recordingURL) {
        emit finishedImporting(false);
        return;
    }
    QPointer<QMXAudioRecorderViewController> self(this);
    const QUrl file = *m_recordingURL;
    // The recording's folder goes once both the import and the
    // transcription are done with it (both end on the main queue).
    auto users = std::make_shared<int>(2);
    // File and folder are captured by value, so the clean-up needs no controller.
    auto release = [users, file, folder = m_recordingFolder] {
        if (--*users == 0)
            QMXRemoveRecordingFolder(file, folder);
    };
    transcribe(m_audio, file, release);
    m_audio->importDataFromURL(file, [self, release](std::optional<QMError> failure) {
        platform::DispatchQueue::main().async([self, failure, release] {
            // Comes before the check of `self`: the folder has to go even when the view is already
            // gone.
            release();
            if (!self)
                return;
            // After a failure the delegate hears nothing; only the signal, with false, tells of
            // it.
            if (failure) {
                QMXLogError(
                    "Error importing audio data from audio recorder. Error: %@", failure->localizedDescription());
            } else if (self->m_delegate) {
                self->m_delegate->recorderDidFinishRecording(self->m_audio);
            }
            emit self->finishedImporting(!failure);
        });
    });
}

// Static, and without any hold on the view, so that it can finish after the window is gone. `done`
// has to run once on each path, or the caller's count never reaches zero.
void QMXAudioRecorderViewController::transcribe(QMAudio* audio, const QUrl& file, std::function<void()> done)
{
    const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(file.toLocalFile());
    platform::ManagedObjectContext* context = audio->managedObjectContext();
    // `done` is queued here too, not called directly, so the caller meets it in the same way as
    // after a request.
    if (!info || !context) {
        // Without a duration there is nothing to choose the request by.
        platform::DispatchQueue::main().async(std::move(done));
        return;
    }
    // The window may be gone when the text comes: the audio is found again
    // in its context, if that still lives.
    const platform::ManagedObjectContext::WeakRef weakContext = context->weakRef();
    const platform::ManagedObjectID audioID = audio->objectID();
    // The second argument is true below one minute: 59.9 seconds gives true, 60 gives false.
    QMAudioTransciptionRequest().startTranscription(
        file, info->durationSeconds < 60, [weakContext, audioID, done = std::move(done)](std::optional<QString> text) {
            if (text) {
                QMPerformOnContextOrElse(
                    weakContext,
                    [weakContext, audioID, text] {
                        // Locked inside the block as well, so the context stays alive through the
                        // lookup and the save.
                        const platform::ManagedObjectContext::WeakRef::Lock context = weakContext.lock();
                        if (!context)
                            return;
                        // The cast also covers an ID that no longer leads to an audio; the words
                        // are then dropped.
                        if (auto* found = dynamic_cast<QMAudio*>(context->objectWithID(audioID))) {
                            found->setTranscription(*text);
                            // Saved here because the words can arrive after makeWindow() has done
                            // its own save.
                            saveIfPossible(*context);
                        }
                    },
                    nullptr);
            }
            // Outside the check of `text`, so the folder is released when no words came as well.
            done();
        });
}
