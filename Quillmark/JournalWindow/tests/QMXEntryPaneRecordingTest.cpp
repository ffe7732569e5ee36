// A video recorded from the entry pane's record button while the pane edits
// the entry: the editor shows it, and words typed before and after the
// recording are kept with it when the editor saves (its copy of the text
// once overwrote the video appended behind it). An audio recording started
// from the same button goes into the text at the caret at once.

#include "JournalWindowTestSupport.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryRecordButton.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/MediaViews/QMXVideoRecorderViewController.h"
#include "QMXKit/MediaViews/tests/SyntheticVideoRecorder.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/tests/SharedTestPrefs.h"

#include "platform/capture/AudioRecorder.h"

#include <QSignalSpy>
#include <QTest>

using namespace journalwindowtest;

namespace {

// Replaces the video recorder with a synthetic one that offers one camera and one microphone, so
// recording needs no hardware. The factory, the audio availability and the length limit are shared
// by the process, so TearDown puts them back.
class QMXEntryPaneRecordingTest : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        // Has to come before the first use of QMPrefs::shared() below, which reads the limit to be
        // restored later.
        prefs_test::installCorePrefsUnlessInstalled();
        savedLimit = QMPrefs::shared().videoMaxLengthSeconds();
        QMPrefs::shared().setVideoMaxLengthSeconds(-1);
        SyntheticVideoRecorder::install({ { QStringLiteral("cam"), QStringLiteral("Built-in Camera") } },
            { { QStringLiteral("mic"), QStringLiteral("Built-in Microphone") } });
    }
    void TearDown() override
    {
        platform::VideoRecorder::setFactory({});
        // Done for every test, although only one sets it, so it is also undone when that test
        // stops early at an ASSERT.
        platform::AudioRecorder::setAvailability({});
        QMPrefs::shared().setVideoMaxLengthSeconds(savedLimit);
        JournalWindowFixture::TearDown();
    }
    void typeAtEnd(QMXEntryEditorView& editor, const QString& text)
    {
        editor.textView()->setFocus();
        // The length is taken at each call. It also counts the character standing for an embedded
        // recording, so later words land behind it.
        editor.textView()->setSelectedRange(platform::TextRange(editor.textStorage().length(), 0));
        QTest::keyClicks(editor.textView(), text);
        settle();
    }
    // The cast gives null for attachments of other kinds, which are skipped. The videos stay the
    // entry's; the list only points to them.
    static QList<QMVideo*> videosOf(QMEntry* entry)
    {
        QList<QMVideo*> videos;
        for (QMAttachment* attachment : entry->attachmentsArray())
            if (auto* video = dynamic_cast<QMVideo*>(attachment))
                videos.append(video);
        return videos;
    }
    qint64 savedLimit = -1;
};

} // namespace

TEST_F(QMXEntryPaneRecordingTest, words_typed_around_a_recording_are_kept_with_its_video)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    QMEntry* entry = workEntries.at(0);
    selection().selectEntry(entry);
    QMXEntryDisplayViewController* display = controller.entryDisplayController();
    display->setDisplayMode(QMXEntryDisplayModeEditing);
    ASSERT_EQ(display->displayMode(), QMXEntryDisplayModeEditing);
    QMXEntryEditorView* editor = display->editController()->editorView();
    ASSERT_NE(editor, nullptr);
    typeAtEnd(*editor, QStringLiteral(" before"));
    // Kept to compare after the recording: inserting the video must not move the caret from where
    // " before" ended.
    const platform::TextRange caret = editor->selectedRange();

    QMXEntryRecordButton* record = display->recordButton();
    ASSERT_TRUE(record->isEnabled());
    record->recordVideo();
    // The guarded pointer turns null if the recorder is deleted, so the test can notice that
    // instead of holding a dangling address.
    QPointer<QMXVideoRecorderViewController> recorder = record->videoRecorder();
    ASSERT_TRUE(recorder);
    settle();
    recorder->recordButtonClicked();
    settle();
    // Moves the synthetic recorder forward by hand instead of waiting for real time. It comes
    // after the record click, because there must be a running recording to advance.
    SyntheticVideoRecorder::made->advance(1.5);
    // The spy is attached before Done is clicked, so the signal is caught even if it is emitted
    // during the click.
    QSignalSpy inserted(recorder.data(), &QMXVideoRecorderViewController::videoInserted);
    recorder->doneClicked();
    // Inserting may finish later than the click. The wait ends as soon as the signal arrives and
    // gives up after 60000 ms; the flag checked next must be true as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inserted.count() > 0; }, 60000));
    ASSERT_TRUE(inserted.first().first().toBool());
    settle();

    const QList<QMVideo*> videos = videosOf(entry);
    ASSERT_EQ(videos.size(), 1);
    const QString identifier = videos.first()->identifier();
    // U+FFFC is the Unicode object replacement character, which holds the place of an embedded
    // object in plain text.
    EXPECT_TRUE(editor->textStorage().string().contains(QChar(0xFFFC))) << "the editor shows the video";
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeEditing) << "editing goes on";
    EXPECT_EQ(editor->selectedRange(), caret) << "the caret stays where it was";
    typeAtEnd(*editor, QStringLiteral(" after"));
    // The save writes the editor's copy of the text into the entry. The body must then hold the
    // video's identifier and both typed pieces, which fails if that copy lacked the video.
    ASSERT_TRUE(display->editController()->saveContent().ok());

    const QString body = entry->richTextJSON();
    EXPECT_TRUE(body.contains(identifier)) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(" before"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(" after"))) << body.toStdString();
    EXPECT_EQ(videosOf(entry).size(), 1) << "the video stays the entry's";
}

TEST_F(QMXEntryPaneRecordingTest, an_audio_recording_goes_into_the_text_at_the_caret)
{
    // No microphone: the recorder's window opens and records nothing.
    platform::AudioRecorder::setAvailability([] { return false; });
    JournalWindowRootViewController& controller = makeRoot({ work });
    QMEntry* entry = workEntries.at(0);
    selection().selectEntry(entry);
    QMXEntryDisplayViewController* display = controller.entryDisplayController();
    display->setDisplayMode(QMXEntryDisplayModeEditing);
    QMXEntryEditorView* editor = display->editController()->editorView();
    ASSERT_NE(editor, nullptr);
    typeAtEnd(*editor, QStringLiteral(" before"));
    // A baseline: the text has no embedded object yet, so one found later comes from the
    // recording.
    ASSERT_FALSE(editor->textStorage().string().contains(QChar(0xFFFC)));

    QMXEntryRecordButton* record = display->recordButton();
    ASSERT_TRUE(record->isEnabled());
    // Unlike with the video there is no Done step: the attachment and its place in the text must
    // exist once pending work has run.
    record->recordAudio();
    settle();
    QList<QMAudio*> audios;
    for (QMAttachment* attachment : entry->attachmentsArray())
        if (auto* audio = dynamic_cast<QMAudio*>(attachment))
            audios.append(audio);
    ASSERT_EQ(audios.size(), 1) << "the recording is the entry's";
    EXPECT_TRUE(editor->textStorage().string().contains(QChar(0xFFFC))) << "the editor shows the recording";
    // Typing and saving after the insertion shows that the editor's own text holds the recording,
    // and that the save keeps it between the two words.
    typeAtEnd(*editor, QStringLiteral(" after"));
    ASSERT_TRUE(display->editController()->saveContent().ok());
    const QString body = entry->richTextJSON();
    EXPECT_TRUE(body.contains(audios.first()->identifier())) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(" before")) && body.contains(QStringLiteral(" after")))
        << body.toStdString();

    // The recorder's window may still be open. It is closed, and the closing is allowed to finish,
    // before the fixture takes the entry and the panes down.
    if (QWidget* window = record->audioRecorder())
        window->close();
    settle();
}
