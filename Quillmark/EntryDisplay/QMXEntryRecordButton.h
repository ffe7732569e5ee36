#pragma once
// The entry pane's record button: a menu of "Record Audio…" (a new audio
// attachment of the entry, handed to audioWasCreated to be placed in the
// text, then recorded in the audio recorder's window) and
// "Record Video…" (the video recorder's window, whose movie becomes a video
// of the entry). On while the pane edits an entry; one video recorder at a
// time, brought forward when asked again.
//
// The pane's editor holds its own copy of the text, and its next save
// writes that copy back, dropping whatever was added to the entry behind
// its back. So the pane is told just before a recorded video is added
// (it puts what is typed into the entry) and just after (it reloads its
// editor from the entry).
//
// Main thread only.

#include "QMXKit/MediaViews/QMXVideoRecorderViewController.h"

#include <QPointer>
#include <QToolButton>

#include <functional>

class QMAudio;
class QMEntry;

class QMXEntryRecordButton : public QToolButton, public QMXVideoRecorderViewControllerDelegate {
    Q_OBJECT
public:
    explicit QMXEntryRecordButton(QWidget* parent = nullptr);
    ~QMXEntryRecordButton() override;

    QMEntry* entry() const { return m_entry; }
    // The entry recordings go to; off without one.
    void setEntry(QMEntry* entry);

    void recordAudio();
    void recordVideo();
    QMXVideoRecorderViewController* videoRecorder() const { return m_videoRecorder.data(); }
    QWidget* audioRecorder() const { return m_audioRecorder.data(); }

    // A new audio attachment of the entry, before its recording starts.
    std::function<void(QMAudio* audio)> audioWasCreated;
    // Around a recorded video's addition to `entry`.
    std::function<void(QMEntry* entry)> videoWillBeAdded;
    std::function<void(QMEntry* entry)> videoWasAdded;

    // ---- QMXVideoRecorderViewControllerDelegate ----
    void videoRecorderWillClose() override { m_videoRecorder = nullptr; }
    QMEntry* entryForRecordedVideo(QMEntry* entry) override;
    bool shouldInsertRecordedVideo(const QUrl&, QMEntry*) override { return false; }
    void insertRecordedVideo(const QUrl&, QMEntry*) override { }

private:
    QMEntry* m_entry = nullptr;
    QPointer<QMXVideoRecorderViewController> m_videoRecorder;
    QPointer<QWidget> m_audioRecorder;
};
