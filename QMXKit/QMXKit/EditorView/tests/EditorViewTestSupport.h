#pragma once
// Fixtures of the editor tests: a store of the shipped model with entries,
// an editor view shown in a window of the system (offscreen), and a host
// that records what the editor tells it.

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QImage>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace editortest {

// Records the editor view's calls; answers nothing of its own.
class RecordingHost : public QObject, public QMXEntryEditorViewDelegate {
public:
    int layouts = 0;
    int textChanges = 0;
    int ignoreOn = 0;
    int ignoreOff = 0;
    bool ignoring = false;
    int textChangesWhileIgnoring = 0;

    void editorViewDidFinishLayout(QMXEntryEditorView&) override { ++layouts; }
    QImage editorViewImageForMomentURL(QMXEntryEditorView&, const QUrl&) override { return {}; }
    QMPhoto* editorViewPhotoForImage(QMXEntryEditorView&, const QImage&) override { return nullptr; }
    QMPhoto* editorViewPhotoForProcessedImageData(QMXEntryEditorView&, const QByteArray&) override { return nullptr; }
    QMAudio* editorViewAudioForAudioData(QMXEntryEditorView&, const QByteArray&) override { return nullptr; }
    int photoCount() override { return 0; }
    int audioCount() override { return 0; }
    QMAudio* audioForEditorViewEmbeddedContent(QMXEntryEditorView&, const QMTextEmbeddedContent&) override
    {
        return nullptr;
    }
    QMAttachment* editorViewAttachmentForResult(QMXEntryEditorView&, const QMXPasteboardResult&) override
    {
        return nullptr;
    }
    void presentAudioPlayerPopupForAudio(QMAudio*, QMXAudioPlaceholderView*) override { }
    QMenu* editorViewContextMenuForEmbeddedURL(QMXEntryEditorView&, const QMEmbeddedURL&) override { return nullptr; }
    void editorViewUpdateEntryMetadataFromAttachment(QMXEntryEditorView&, QMAttachment*) override { }
    bool editorViewPasteWithPasteboard(QMXEntryEditorView&, platform::Pasteboard&, platform::TextRange) override
    {
        return false;
    }
    QList<QMTag*> editorViewTagsWithPrefix(QMXEntryEditorView&, const QString&) override { return {}; }
    void editorViewRequestsAttachEmbeddedMoments(QMXEntryEditorView&) override { }
    void presentAddEditLinkViewForTextView(QMXEditorTextView&, const std::optional<QString>&) override { }
    void setShouldIgnoreTextChange(bool ignore) override
    {
        ignoring = ignore;
        ++(ignore ? ignoreOn : ignoreOff);
    }
    void textDidChange(QMXEntryEditorView&) override
    {
        ++textChanges;
        if (ignoring)
            ++textChangesWhileIgnoring;
    }
};

// An editor view filling a shown window, with a recording host.
struct EditorWindow {
    platform::Window window;
    QMXEntryEditorView* editor;
    RecordingHost host;

    explicit EditorWindow(QSize size = QSize(500, 400))
    {
        editor = new QMXEntryEditorView;
        editor->setDelegate(&host);
        window.setCentralWidget(editor);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        editor->textView()->setFocus();
        QApplication::processEvents();
    }
    QMXEditorTextView& textView() { return *editor->textView(); }
    QString text() { return editor->textStorage().string(); }
    // Lets queued work (preference observers, layout requests) run.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
};

// The share of the pixels of `rect` in the painted text view that show
// `color` (within a small tolerance per channel for blending at the glyph
// edges; a smaller one tells apart colours close to the ground).
inline double shareOfColor(QMXEditorTextView& view, QRectF rect, const QColor& color, int tolerance = 8)
{
    const QImage painted = view.viewport()->grab().toImage();
    const QRect area = rect.toAlignedRect().intersected(painted.rect());
    if (area.isEmpty())
        return 0;
    qsizetype matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = painted.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) <= tolerance && std::abs(pixel.green() - color.green()) <= tolerance
                && std::abs(pixel.blue() - color.blue()) <= tolerance)
                ++matching;
        }
    }
    return double(matching) / (area.width() * area.height());
}

inline QMEntry* makeEntry(QMTestStore& store, const QString& markdown)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setMarkdownText(markdown);
    return entry;
}

} // namespace editortest
