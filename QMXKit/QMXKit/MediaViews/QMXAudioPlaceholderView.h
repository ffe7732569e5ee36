#pragma once
// One audio recording of an entry, inline: a button with the recording's
// state colour (recording, selected, resting, missing), a duration line
// (the recording's times, or its length) and an information line (title,
// length, transcription word count, device, place), a download indicator
// in place of the icon, and a menu (Copy, Share, Transcription, Delete).
// A click opens the recording in the preview panel; it can be dragged
// out. The view changes nothing of the entry itself: its three handlers do.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXEmbeddedContentView.h"
#include "QMXKit/MediaViews/QMMQuickLookProvider.h"

#include "core/entities/Entries/Media/QMAttachmentDataObserver.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/QuickLookPanel.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMPieProgressView;
class QMenu;
class QToolButton;
class QMAudio;
namespace platform {
class ManagedObjectContext;
}

enum class QMXAudioPlaceholderState { recording, selected, unselected, missingAudioData };

class QMXKIT_TESTING_EXPORT QMXAudioPlaceholderView : public QMXEmbeddedContentView,
                                                      public platform::QuickLookPanelController {
    Q_OBJECT
public:
    static constexpr double defaultHeight = 68;

    static QMXAudioPlaceholderView* instantiateWithContext(platform::ManagedObjectContext* context, double scaleFactor);
    ~QMXAudioPlaceholderView() override;

    std::function<void()> audioSelectionHandler = [] {};
    std::function<void()> transcriptionSelectionHandler = [] {};
    std::function<void()> deletionHandler = [] {};

    QMXAudioPlaceholderState viewState() const { return m_state; }
    void setViewState(QMXAudioPlaceholderState state);
    // The colour behind the icon in the current state.
    QColor stateColor() const;
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double factor);
    QMAudio* audio() const { return m_audio; }
    void setAudio(QMAudio* audio);
    void setMediaDownloadProgress(std::shared_ptr<QMNSProgress> progress);

    // ---- QMEmbeddedContentHandler (the rest in QMXEmbeddedContentView) ----
    // Always raises needsUpdateStyle, also for the same width.
    void setPreferredMaxLayoutWidth(double width) override;
    void updateStyle() override;

    void updateFromAudio();
    void updateLabels();
    QString durationText() const;
    QString infoText() const;
    bool isInfoLabelVisible() const;
    // The fraction shown; none while the icon shows.
    std::optional<double> progressShown() const;
    double durationFontSize() const;
    double infoFontSize() const;
    int iconInset() const;

    // User actions.
    void clickedAudioButton();
    QMenu* makeMenu();
    void copyAudio();
    void deleteSelf();
    void addTranscriptionToEntry() { transcriptionSelectionHandler(); }
    void copyTranscription();
    void deleteTranscription();
    void presentQuickLook();

    bool acceptsPreviewPanelControl(platform::QuickLookPanel*) override { return true; }
    void beginPreviewPanelControl(platform::QuickLookPanel* panel) override;
    void endPreviewPanelControl(platform::QuickLookPanel*) override
    {
        setViewState(QMXAudioPlaceholderState::unselected);
    }

    // "2:05", "1:00:01" (more than an hour), or spelled out ("1 minute,
    // 30 seconds") for `full`.
    static QString formattedDuration(double seconds, bool full);
    // The words of a transcription.
    static int wordCount(const QString& text);

    QToolButton* audioButton() const { return m_button; }
    // What a drag of the card carries: the recording's own forms, then the
    // embedded content's (its file as text for other programs, its archive
    // for another entry).
    platform::PasteboardItem dragItem() const;
    void startDrag();
    // Over the icon while the audio file downloads.
    QMPieProgressView* progressIndicator() const { return m_progressIndicator; }

protected:
    // Looks the recording of the new content up.
    void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // True (after the uneditable-entry alert, when one is due) when the
    // audio's entry may not be changed.
    bool refusesChangesOfEntry();
    explicit QMXAudioPlaceholderView(platform::ManagedObjectContext* context);
    class DataHandler;
    void lookUpAudio();
    void setDurationLabel(double seconds);
    void setInfoLabel(double seconds);
    void scaleView();
    void objectsDidChange(const platform::Notification& notification);
    bool eventFilter(QObject* watched, QEvent* event) override;

    platform::ManagedObjectContext* m_context;
    QMAudio* m_audio = nullptr;
    QMXAudioPlaceholderState m_state = QMXAudioPlaceholderState::unselected;
    double m_scaleFactor = 1.0;
    bool m_needsDurationUpdate = false;
    QString m_wordCountString;
    QToolButton* m_button;
    QMPieProgressView* m_progressIndicator;
    QLabel* m_durationLabel;
    QLabel* m_infoLabel;
    std::optional<double> m_progress;
    std::shared_ptr<QMNSProgress> m_downloadProgress;
    std::shared_ptr<void> m_progressObservation;
    std::shared_ptr<DataHandler> m_dataHandler;
    std::unique_ptr<QMAttachmentDataObserver> m_attachmentDataObserver;
    std::shared_ptr<QMMQuickLookProvider> m_qlProvider;
    platform::ObserverToken m_objectsObserver;
    std::optional<QPoint> m_pressPosition;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
