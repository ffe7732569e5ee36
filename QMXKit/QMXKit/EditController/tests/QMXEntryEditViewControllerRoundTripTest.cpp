// What a person wrote survives a copy and a paste or a drag into another
// entry: for each kind of content, copied with the editor's Copy, the
// entry it lands in stores exactly one of it (its media as attachments of
// its own, by checksum), the entry it came from keeps its stored body byte
// for byte, and Undo then Redo of the paste give back the stored body as it
// was before and after it.

#include "QMXKit/EditController/tests/EditControllerTestSupport.h"
#include "QMXKit/EditorControls/QMXRichTextControlButton.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/ui/Pasteboard.h"

#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace editcontrollertest;

namespace roundtriptest {

enum class Media { none, photo, gallery, video, audio, pdf };

struct Kind {
    const char* name;
    Media media;
    QString markdown; // the source's body; media lines come after it
    // Whether it can be dragged: media are dragged out of their cards and
    // galleries; the text view starts no drag of text.
    bool dragged;
};

// The stored body of an entry, both forms.
struct Body {
    QString json;
    QString markdown;
    bool operator==(const Body&) const = default;
};

Body storedBody(QMEntry* entry)
{
    return { entry->richTextJSON(), entry->markdownText() };
}

std::string shown(const Body& body)
{
    return ("markdown: " + body.markdown + "\njson: " + body.json).toStdString();
}

QMAttachment* imported(QMAttachment* attachment, QMEntry* entry, const QString& file)
{
    attachment->setEntry(entry);
    EXPECT_TRUE(attachment->importDataFromURL(QUrl::fromLocalFile(file)).ok()) << file.toStdString();
    return attachment;
}

// The media of `kind` as attachments of `entry`, their files in `folder`.
QList<QMAttachment*> makeMedia(Media media, QMEntry* entry, const QString& folder)
{
    platform::ManagedObjectContext* context = entry->managedObjectContext();
    QList<QMAttachment*> made;
    const auto photo = [&](int width, int height) {
        auto* picture = QMPhoto::insertInManagedObjectContext(context);
        picture->setEntry(entry);
        EXPECT_TRUE(
            picture->importPhotoData(phototest::encodedImage(phototest::bandedImage(width, height), "JPEG")).ok());
        made << picture;
    };
    switch (media) {
    case Media::none:
        break;
    case Media::photo:
        photo(60, 40);
        break;
    case Media::gallery:
        photo(60, 40);
        photo(40, 60);
        break;
    case Media::video: {
        const QString movie = QDir(folder).filePath(QStringLiteral("clip.mp4"));
        EXPECT_TRUE(avfixtures::writeMovie(movie, avfixtures::movie(32, 16, 5)));
        made << imported(QMVideo::insertInManagedObjectContext(context), entry, movie);
        break;
    }
    case Media::audio: {
        const QString sound = QDir(folder).filePath(QStringLiteral("memo.wav"));
        EXPECT_TRUE(avfixtures::writeSound(sound, avfixtures::tone(1.0)));
        QMAudio* memo = QMAudio::insertInManagedObjectContext(context);
        memo->setEntry(entry);
        bool converted = false;
        memo->convertAudioFileToM4AFromSourceURL(QUrl::fromLocalFile(sound), [&](std::optional<QMError> error) {
            EXPECT_FALSE(error);
            converted = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return converted; }, 30000)) << "the recording is converted";
        made << memo;
        break;
    }
    case Media::pdf: {
        const QString path = QDir(folder).filePath(QStringLiteral("report.pdf"));
        {
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.drawText(QRectF(50, 50, 500, 60), QStringLiteral("Tide table"));
        }
        made << imported(QMPDFAttachment::insertInManagedObjectContext(context), entry, path);
        break;
    }
    }
    return made;
}

// The pasted boxes in text order.
std::vector<QMXCheckBoxButton*> checkBoxes(ControllerWindow& w)
{
    w.editor().forceLayout();
    ControllerWindow::settle();
    std::vector<QMXCheckBoxButton*> boxes;
    for (QObject* child : w.textView().documentSurface()->children())
        if (auto* box = qobject_cast<QMXCheckBoxButton*>(child))
            boxes.push_back(box);
    std::sort(boxes.begin(), boxes.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return boxes;
}

// The unchecked pasted box clicked, then the click undone: stored and
// drawn unchecked again.
void checkBoxClickedAndUndoneIsDrawnAsStored(ControllerWindow& w)
{
    const auto stored = [&] {
        w.controller->updateEntryTextFromEditor(true);
        return w.entry->markdownText();
    };
    std::vector<QMXCheckBoxButton*> boxes = checkBoxes(w);
    ASSERT_EQ(boxes.size(), 2u) << stored().toStdString();
    ASSERT_TRUE(boxes[0]->isChecked() && !boxes[1]->isChecked()) << "drawn as pasted";
    QTest::mouseClick(boxes[1], Qt::LeftButton);
    boxes = checkBoxes(w);
    ASSERT_TRUE(stored().contains(QStringLiteral("- [X] to do"), Qt::CaseInsensitive)) << stored().toStdString();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1]->isChecked());
    w.textView().doCommandBySelector(QStringLiteral("undo:"));
    boxes = checkBoxes(w);
    EXPECT_TRUE(stored().contains(QStringLiteral("- [ ] to do"))) << stored().toStdString();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0]->isChecked()) << "the checked line stays checked";
    EXPECT_FALSE(boxes[1]->isChecked()) << "drawn as its line is stored";
}

const Kind kinds[] = {
    { "a photo", Media::photo, {}, true },
    { "a gallery", Media::gallery, {}, true },
    { "a video", Media::video, {}, true },
    { "an audio recording", Media::audio, {}, true },
    { "a PDF", Media::pdf, {}, true },
    { "a link", Media::none, QStringLiteral("See [the tide table](https://example.com/tides?day=1&port=a%20b)\n"),
        false },
    { "a bulleted list", Media::none, QStringLiteral("- one\n\t- two\n- three\n"), false },
    { "a numbered list", Media::none, QStringLiteral("1. one\n\t1. two\n2. three\n"), false },
    { "checkbox lines", Media::none, QStringLiteral("- [x] done\n- [ ] to do\n"), false },
    { "a table", Media::none, QStringLiteral("| Port | Tide |\n| --- | --- |\n| A | 3m |\n"), false },
    { "a code block", Media::none, QStringLiteral("```\nlet tide = 3\n```\n"), false },
};

enum class Road { pasted, dragged };

// Copies all of `kind` in a source entry shown in `w`'s editor, then opens
// w's entry, puts it in by `road` and checks what each entry stores, then
// Undo and Redo.
void roundTrip(const Kind& kind, Road road)
{
    QMPrefs::shared().setShouldAutoplayVideo(false);
    QMFakePlayerFactory players;
    ControllerWindow w(QStringLiteral("B\n"));
    QTemporaryDir folder;
    QMEntry* source = QMEntry::insertInManagedObjectContext(&w.store.mainContext());
    const QList<QMAttachment*> media = makeMedia(kind.media, source, folder.path());
    QString markdown = QStringLiteral("Source\n") + kind.markdown;
    for (QMAttachment* attachment : media)
        markdown += QStringLiteral("![](%1)\n").arg(attachment->momentURL().toString());
    source->setMarkdownText(markdown);
    ASSERT_TRUE(w.store.mainContext().save().ok());
    // Both bodies as the editor stores them, so that a difference is the
    // round trip's.
    const auto openAsStored = [&](QMEntry* entry) {
        w.controller->setEntry(nullptr);
        w.controller->setEntry(entry);
        ControllerWindow::settle();
        entry->updateRichTextJSON(w.editor().textStorage());
        EXPECT_TRUE(w.store.mainContext().save().ok());
        w.textView().setFocus();
    };
    openAsStored(source);
    const Body sourceBody = storedBody(source);
    // All but the title line, which the editor makes a header.
    const QString sourceText = w.editor().textStorage().string();
    const qsizetype contentStart = sourceText.indexOf(QLatin1Char('\n')) + 1;
    w.textView().setSelectedRange(platform::TextRange(contentStart, sourceText.size() - contentStart));
    w.textView().doCommandBySelector(QStringLiteral("copy:"));
    std::unique_ptr<QMimeData> dragged(platform::Pasteboard::mimeDataForItems(platform::Pasteboard::general().items()));
    const QString copied = sourceBody.markdown.mid(sourceBody.markdown.indexOf(QLatin1Char('\n')) + 1);
    ASSERT_FALSE(copied.trimmed().isEmpty()) << shown(sourceBody);

    openAsStored(w.entry);
    EXPECT_EQ(storedBody(source), sourceBody) << "the entry copied from keeps its body: " << shown(storedBody(source));
    // On a line of its own, as a person pastes a block.
    w.textView().setSelectedRange(platform::TextRange(w.editor().textStorage().length(), 0));
    QTest::keyClick(&w.textView(), Qt::Key_Return);
    w.tick(0ms);
    w.controller->updateEntryTextFromEditor(true);
    const Body before = storedBody(w.entry);
    const QString written = w.editor().textStorage().string();
    if (road == Road::pasted) {
        w.textView().doCommandBySelector(QStringLiteral("paste:"));
    } else {
        QWidget* viewport = w.textView().viewport();
        ASSERT_TRUE(dropOn(viewport, *dragged, QPoint(40, viewport->height() - 10))) << "the drop is taken";
    }
    const auto landed = [&] {
        ControllerWindow::settle();
        return w.editor().textStorage().string() != written && w.entry->attachments().size() >= media.size()
            && QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0;
    };
    ASSERT_TRUE(QTest::qWaitFor(landed, 30000)) << "text: " << w.editor().textStorage().string().toStdString()
                                                << "\nattachments: " << w.entry->attachments().size();
    // A second copy would come through the main queue after the first.
    ControllerWindow::settle();
    ControllerWindow::settle();
    w.controller->updateEntryTextFromEditor(true);
    const Body after = storedBody(w.entry);

    // One of each: the media as photos of its own with the same bytes, each
    // once in the body; the text as it was written, once.
    const QList<QMAttachment*> copies = w.entry->attachments();
    ASSERT_EQ(copies.size(), media.size()) << shown(after);
    QString mapped = after.markdown;
    for (QMAttachment* original : media) {
        QMAttachment* copy = nullptr;
        for (QMAttachment* candidate : copies)
            if (candidate->md5() == original->md5())
                copy = candidate;
        ASSERT_NE(copy, nullptr) << "a copy of " << original->identifier().toStdString();
        EXPECT_NE(copy->identifier(), original->identifier()) << "the entry has a medium of its own";
        EXPECT_EQ(after.markdown.count(copy->identifier(), Qt::CaseInsensitive), 1) << shown(after);
        mapped.replace(copy->identifier(), original->identifier(), Qt::CaseInsensitive);
    }
    EXPECT_EQ(after.markdown.count(QStringLiteral("quillmark-moment:")), media.size()) << shown(after);
    EXPECT_EQ(mapped.count(copied), 1) << "copied: " << copied.toStdString()
                                       << "\nlanded: " << after.markdown.toStdString();
    EXPECT_TRUE(after.markdown.startsWith(before.markdown.trimmed())) << shown(after);
    EXPECT_EQ(storedBody(source), sourceBody) << "the entry copied from keeps its body: " << shown(storedBody(source));

    w.textView().doCommandBySelector(QStringLiteral("undo:"));
    ControllerWindow::settle();
    w.controller->updateEntryTextFromEditor(true);
    EXPECT_EQ(storedBody(w.entry), before) << "after Undo: " << shown(storedBody(w.entry));
    w.textView().doCommandBySelector(QStringLiteral("redo:"));
    ControllerWindow::settle();
    w.controller->updateEntryTextFromEditor(true);
    EXPECT_EQ(storedBody(w.entry), after)
        << "after Redo: " << shown(storedBody(w.entry)) << "\nafter the paste: " << shown(after);
    if (kind.markdown.contains(QStringLiteral("- [ ]")))
        checkBoxClickedAndUndoneIsDrawnAsStored(w);
    platform::Pasteboard::general().clearContents();
}

} // namespace roundtriptest

using namespace roundtriptest;

TEST(QMXEntryEditViewControllerRoundTrip, each_kind_copied_and_pasted_into_another_entry_lands_once_and_undoes)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        roundTrip(kind, Road::pasted);
    }
}

TEST(QMXEntryEditViewControllerRoundTrip, each_kind_copied_and_dragged_into_another_entry_lands_once_and_undoes)
{
    for (const Kind& kind : kinds) {
        if (!kind.dragged)
            continue;
        SCOPED_TRACE(kind.name);
        roundTrip(kind, Road::dragged);
    }
}

// Typing over a photo keeps it; Cut has copied it, so it takes it along.
// Left in place, the paste made a second copy of it.
TEST(QMXEntryEditViewControllerRoundTrip, a_cut_over_a_photo_moves_it_and_the_paste_lands_it_once)
{
    ControllerWindow w(QStringLiteral("B\n"));
    QMPhoto* picture = QMPhoto::insertInManagedObjectContext(&w.store.mainContext());
    picture->setEntry(w.entry);
    ASSERT_TRUE(picture->importPhotoData(phototest::encodedImage(phototest::bandedImage(60, 40), "JPEG")).ok());
    // As the editor writes it, so that Undo can give back these very bytes.
    w.entry->setMarkdownText(
        QStringLiteral("# Photo day\n\n%1\n\nAfter it").arg(embeddableEntryString(picture->momentURL())));
    ASSERT_TRUE(w.store.mainContext().save().ok());
    w.controller->setEntry(nullptr);
    w.controller->setEntry(w.entry);
    ControllerWindow::settle();
    w.textView().setFocus();
    const auto stored = [&] {
        ControllerWindow::settle();
        w.controller->updateEntryTextFromEditor(true);
        return w.entry->markdownText();
    };
    const QString before = stored();
    ASSERT_EQ(before.count(QStringLiteral("quillmark-moment:")), 1) << before.toStdString();

    // Select All and Backspace keep the photo, as typing does; Cut moves it.
    w.textView().doCommandBySelector(QStringLiteral("selectAll:"));
    QTest::keyClick(&w.textView(), Qt::Key_Backspace);
    EXPECT_EQ(stored().count(QStringLiteral("quillmark-moment:")), 1) << stored().toStdString();
    EXPECT_FALSE(stored().contains(QStringLiteral("After it"))) << stored().toStdString();
    w.textView().doCommandBySelector(QStringLiteral("undo:"));
    ASSERT_EQ(stored().toStdString(), before.toStdString());

    w.textView().doCommandBySelector(QStringLiteral("selectAll:"));
    const struct {
        const char* command;
        int photosInText;
        bool wordsKept;
    } steps[] = {
        { "cut:", 0, false },
        { "undo:", 1, true },
        { "redo:", 0, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        w.textView().doCommandBySelector(QString::fromLatin1(step.command));
        const QString now = stored();
        EXPECT_EQ(now.count(QStringLiteral("quillmark-moment:")), step.photosInText) << now.toStdString();
        EXPECT_EQ(now.contains(QStringLiteral("After it")), step.wordsKept) << now.toStdString();
        EXPECT_EQ(w.editor().textStorage().string().count(QChar(0xFFFC)), step.photosInText);
    }
    EXPECT_TRUE(w.entry->attachments().isEmpty()) << "the cut photo has left the entry";

    // A selection that ends on the photo itself, short of its placeholder's
    // last line break, takes it whole too.
    w.textView().doCommandBySelector(QStringLiteral("undo:"));
    ASSERT_EQ(stored().toStdString(), before.toStdString());
    const QString shown = w.editor().textStorage().string();
    const qsizetype photo = shown.indexOf(QChar(0xFFFC));
    ASSERT_GT(photo, 0);
    w.textView().setSelectedRange(platform::TextRange(2, photo + 1 - 2));
    w.textView().doCommandBySelector(QStringLiteral("cut:"));
    EXPECT_EQ(stored().count(QStringLiteral("quillmark-moment:")), 0) << stored().toStdString();
    EXPECT_TRUE(stored().startsWith(QStringLiteral("# Ph"))) << stored().toStdString();
    EXPECT_TRUE(stored().contains(QStringLiteral("After it"))) << stored().toStdString();
    EXPECT_EQ(w.editor().textStorage().string().count(QChar(0xFFFC)), 0);

    w.textView().doCommandBySelector(QStringLiteral("paste:"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ControllerWindow::settle();
            return stored().contains(QStringLiteral("After it")) && !w.entry->attachments().isEmpty()
                && QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0;
        },
        30000))
        << stored().toStdString();
    const QString pasted = stored();
    EXPECT_EQ(pasted.count(QStringLiteral("quillmark-moment:")), 1) << pasted.toStdString();
    EXPECT_EQ(w.entry->attachments().size(), 1);
    EXPECT_EQ(w.editor().textStorage().string().count(QChar(0xFFFC)), 1);
    platform::Pasteboard::general().clearContents();
}
