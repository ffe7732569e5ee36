// The audio and PDF views' rules: durations, states, scaling, the size a
// PDF page asks for, the named copy's file name, delete confirmations, and
// their menus' Delete drawn in a readable red.

#include "QMXKit/Controls/QMPieProgressView.h"
#include "QMXKit/MediaViews/QMXAudioPlaceholderView.h"
#include "QMXKit/MediaViews/QMXPDFAttachmentPlaceholderView.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"
#include "QMXKit/Pasteboard/QMXEmbeddedContentPasteboard.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"

#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/testing/TextContrast.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>

#include "platform/dispatch/MainQueueRunner.h"

using AudioAndPDFViewsTest = MediaViewTest;

TEST_F(AudioAndPDFViewsTest, durations_show_hours_only_past_an_hour)
{
    // Exactly 3600 s stays in minutes, and hours begin at 3601. The short form pads the minutes
    // below an hour (90 gives 01:30). The full form leaves out units that are zero, so 3601 names
    // no minutes, but a length of zero still reads "0 seconds".
    const struct {
        double seconds;
        bool full;
        const char* text;
    } cases[] = {
        { 3600, false, "60:00" },
        { 3601, false, "1:00:01" },
        { 90, false, "01:30" },
        { 90, true, "1 minute, 30 seconds" },
        { 3601, true, "1 hour, 1 second" },
        { 0, true, "0 seconds" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(QMXAudioPlaceholderView::formattedDuration(row.seconds, row.full), QString::fromUtf8(row.text))
            << row.seconds;
    EXPECT_EQ(QMXAudioPlaceholderView::wordCount(QStringLiteral("three short words")), 3);
    EXPECT_EQ(QMXAudioPlaceholderView::wordCount(QString()), 0);
}

TEST_F(AudioAndPDFViewsTest, the_audio_state_follows_its_file_and_the_info_line_its_facts)
{
    std::unique_ptr<QMXAudioPlaceholderView> view(QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0));
    // No recording at all counts as missing data, with dashes for the duration and no info line.
    view->setAudio(nullptr);
    EXPECT_EQ(view->viewState(), QMXAudioPlaceholderState::missingAudioData);
    EXPECT_EQ(view->durationText(), QStringLiteral("--:--"));
    EXPECT_FALSE(view->isInfoLabelVisible());

    QMAudio* memo = QMAudio::insertInManagedObjectContext(&context());
    memo->setDuration(90);
    memo->setTitle(QStringLiteral("Walk"));
    // The text "nil" is treated as no device name, so the info line below ends with this
    // computer's host name instead.
    memo->setCreationDevice(QStringLiteral("nil"));
    memo->setTranscription(QStringLiteral("one two three"));
    view->setAudio(memo);
    // The recording has no md5 at this point, and that is what the view takes for one still being
    // made.
    EXPECT_EQ(view->viewState(), QMXAudioPlaceholderState::recording) << "no file yet";
    EXPECT_EQ(view->infoText(), QStringLiteral("Walk, 3 words, ") + QMHostName()) << "no length while recording";

    // An md5 without data is a file that is known but not present: the state goes from recording
    // to missing.
    memo->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    memo->setHasDataValue(false);
    // Called directly, so the check does not depend on the context reporting the change.
    view->updateFromAudio();
    EXPECT_EQ(view->viewState(), QMXAudioPlaceholderState::missingAudioData);
    memo->setHasDataValue(true);
    // A recording device takes the place of the host name in the info line.
    memo->setRecordingDevice(QStringLiteral("Headset"));
    view->updateFromAudio();
    EXPECT_EQ(view->viewState(), QMXAudioPlaceholderState::unselected);
    // The finished recording adds its length, in the short form, between title and word count.
    EXPECT_EQ(view->infoText(), QStringLiteral("Walk, 01:30, 3 words, Headset"));
    EXPECT_EQ(view->durationText(), QStringLiteral("1 minute, 30 seconds")) << "no date: spelled out";
}

TEST_F(AudioAndPDFViewsTest, a_dated_recording_shows_its_times_in_the_locales_style)
{
    // A default-constructed QLocale copies the current default, so it has to be made before the
    // loop changes that.
    const QLocale previous;
    const struct {
        const char* locale;
        const char* zone; // the recording's, none: the system's
        const char* text;
    } cases[] = {
        { "de_DE", "UTC", "14:05-14:06 UTC" },
        { "en_US", "UTC", "2:05\u202FPM-2:06\u202FPM UTC" },
        { "en_GB", "UTC", "14:05-14:06 UTC" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the view exists, so that every text it builds uses this locale.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        QMAudio* memo = QMAudio::insertInManagedObjectContext(&context());
        memo->setDuration(90);
        // With an md5 and its data the recording counts as finished, not as one still running.
        memo->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
        memo->setHasDataValue(true);
        // 14:05 plus 90 s ends at 14:06:30, shown as 14:06 because seconds are dropped. The
        // American form has a narrow no-break space, U+202F, before PM, which an ordinary space
        // would not match.
        memo->setDate(QDateTime(QDate(2024, 6, 3), QTime(14, 5), QTimeZone::utc()));
        memo->setTimeZoneName(QString::fromLatin1(c.zone));
        std::unique_ptr<QMXAudioPlaceholderView> view(QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0));
        view->setAudio(memo);
        view->updateFromAudio();
        EXPECT_EQ(view->durationText(), QString::fromUtf8(c.text));
    }
    // The checks above do not end the test when they fail, so the default locale is put back in
    // either case.
    QLocale::setDefault(previous);
}

TEST_F(AudioAndPDFViewsTest, scaling_grows_fonts_insets_and_height)
{
    std::unique_ptr<QMXAudioPlaceholderView> view(QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.5));
    // At a scale of 1.5 the sizes are 12 * 1.5 = 18 and 11 * 1.5 = 16.5, and the inset is 6 * 1.5
    // = 9.
    EXPECT_DOUBLE_EQ(view->durationFontSize(), 18);
    EXPECT_DOUBLE_EQ(view->infoFontSize(), 16.5);
    EXPECT_EQ(view->iconInset(), 9);
    QSizeF styled;
    // The view hands over a function that edits a style, not a style. The handler applies it to a
    // blank one to learn which size the view asks for.
    view->setUpdateStyleHandler([&](const QMEmbeddedContentHandler::StyleEditor& edit) {
        QMMutableTextEmbeddedContentStyle style;
        edit(style);
        styled = style.size();
    });
    // Cleared first, so that a set flag below can only come from the width setter.
    view->setNeedsUpdateStyle(false);
    view->setPreferredMaxLayoutWidth(view->preferredMaxLayoutWidth());
    EXPECT_TRUE(view->needsUpdateStyle()) << "also for the same width";
    view->updateStyle();
    EXPECT_EQ(styled, QSizeF(700, 102));
}

TEST_F(AudioAndPDFViewsTest, delete_asks_first_and_only_delete_runs_the_handler)
{
    QWidget window;
    window.resize(600, 300);
    // The window owns the view once it is the parent, and deletes it at the end of the test.
    QMXAudioPlaceholderView* view = QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0);
    view->setParent(&window);
    window.show();
    int deletions = 0;
    view->deletionHandler = [&] { ++deletions; };
    // Button 1 is Cancel and 0 is Delete. Cancel goes first; if it ran the handler too, the count
    // would end at 2.
    for (const int button : { 1, 0 }) {
        view->deleteSelf();
        // Looked up again in each round, as every deleteSelf() brings its own sheet. The cast also
        // gives null when no sheet is attached.
        auto* alert = dynamic_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(&window));
        ASSERT_NE(alert, nullptr);
        ASSERT_EQ(alert->buttons().size(), 2);
        EXPECT_EQ(alert->informativeText(), QStringLiteral("This operation cannot be undone."));
        alert->buttons()[button]->click();
        // Events run before the next round asks for a new sheet.
        QApplication::processEvents();
    }
    EXPECT_EQ(deletions, 1) << "Cancel, then Delete";
}

TEST_F(AudioAndPDFViewsTest, an_entry_that_may_not_be_edited_keeps_its_recording_its_transcription_and_its_pdf)
{
    QWidget window;
    window.resize(600, 300);
    QMAudio* memo = QMAudio::insertInManagedObjectContext(&context());
    // The recording belongs to the fixture's entry, whose state decides below whether it may be
    // deleted.
    memo->setEntry(entry);
    memo->setTranscription(QStringLiteral("Three little words"));
    QMPDFAttachment* report = pdf(QStringLiteral("kept.pdf"), QSizeF(300, 400));
    QMTestStore::save(context());
    QMXAudioPlaceholderView* audio = QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0);
    audio->setParent(&window);
    audio->setAudio(memo);
    QMXPDFAttachmentPlaceholderView* pdfView = QMXPDFAttachmentPlaceholderView::instantiateWithContext(&context());
    pdfView->setParent(&window);
    pdfView->setPdfAttachment(report);
    window.show();
    // Both handlers raise the same counter, so a single zero speaks for the recording and the PDF.
    int deletions = 0;
    audio->deletionHandler = [&] { ++deletions; };
    pdfView->deletionHandler = [&] { ++deletions; };

    // The entry is read-only once it is in the Trash. If the move failed, the calls below would
    // rightly ask their questions, so the test stops here.
    ASSERT_TRUE(entry->moveToTrash());
    audio->deleteSelf();
    pdfView->deleteSelf();
    // Unlike the other two this has no handler to count, so its refusal is checked by the text
    // still being there.
    audio->deleteTranscription();
    QApplication::processEvents();
    EXPECT_EQ(platform::SheetPresenter::attachedSheet(&window), nullptr)
        << "nothing to confirm: the Trash allows no override";
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(memo->transcription(), QStringLiteral("Three little words"));

    // Back in a journal, the recording can go again, after its question.
    entry->setJournal(QMJournal::insertInManagedObjectContext(&context()));
    // Giving the entry a journal again lifts the read-only state, without which deleteSelf() would
    // stay silent.
    ASSERT_FALSE(entry->isReadOnly());
    audio->deleteSelf();
    auto* alert = dynamic_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(&window));
    ASSERT_NE(alert, nullptr);
    // Button 0 is Delete. The count ends at 1 because the refused attempts added nothing.
    alert->buttons()[0]->click();
    QApplication::processEvents();
    EXPECT_EQ(deletions, 1);
}

TEST_F(AudioAndPDFViewsTest, a_pdf_page_asks_for_the_width_and_at_most_as_much_height)
{
    // The page is scaled to the width, its height is capped at that same width, and 2 is added.
    // 800 by 400 at 700 gives 350 + 2 = 352. 612 by 792 at 700 would be about 906 high, so it is
    // cut to 700 + 2 = 702. A width of 0 leaves just the 2. The background is expected for the
    // portrait page and not for the landscape one.
    const struct {
        const char* name;
        QSizeF page;
        double width;
        QSizeF expected;
        bool background;
    } cases[] = {
        { "portrait.pdf", { 612, 792 }, 700, { 700, 702 }, true },
        { "landscape.pdf", { 800, 400 }, 700, { 700, 352 }, false },
        { "narrow.pdf", { 612, 792 }, 0, { 0, 2 }, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QMPDFAttachment* attachment = pdf(QString::fromLatin1(row.name), row.page);
        std::unique_ptr<QMXPDFAttachmentPlaceholderView> view(
            QMXPDFAttachmentPlaceholderView::instantiateWithContext(&context()));
        view->setPreferredMaxLayoutWidth(row.width);
        view->setPdfAttachment(attachment);
        // Setting the width and the PDF only marks the style as outdated; the size is worked out
        // by updateSize().
        EXPECT_TRUE(view->needsUpdateStyle());
        const QSizeF size = view->updateSize();
        EXPECT_NEAR(size.width(), row.expected.width(), 0.01);
        EXPECT_NEAR(size.height(), row.expected.height(), 0.01);
        EXPECT_EQ(view->showsBackground(), row.background);
    }
    std::unique_ptr<QMXPDFAttachmentPlaceholderView> empty(
        QMXPDFAttachmentPlaceholderView::instantiateWithContext(&context()));
    // Without a PDF the size is zero both ways; not even the extra 2 is added.
    EXPECT_EQ(empty->updateSize(), QSizeF(0, 0));
}

TEST_F(AudioAndPDFViewsTest, the_same_width_tells_the_layout_nothing)
{
    std::unique_ptr<QMXPDFAttachmentPlaceholderView> view(
        QMXPDFAttachmentPlaceholderView::instantiateWithContext(&context()));
    // Counts how often the layout is told. Here the same width must not reach the handler, while
    // the audio view marks its style as outdated even then.
    int styled = 0;
    view->setUpdateStyleHandler([&](const QMEmbeddedContentHandler::StyleEditor&) { ++styled; });
    view->setPreferredMaxLayoutWidth(view->preferredMaxLayoutWidth());
    EXPECT_EQ(styled, 0);
    view->setPreferredMaxLayoutWidth(500);
    EXPECT_EQ(styled, 1);
}

TEST_F(AudioAndPDFViewsTest, the_pdf_name_becomes_one_clean_file_name)
{
    // Separators, control characters and leading dots are removed, and a name with nothing left
    // but blanks becomes "PDF Attachment". The slashes have to go before the dots:
    // "../../etc/passwd" turns into "....etcpasswd" and then "etcpasswd", while taking the dots
    // first would leave "..etcpasswd". Names are cut to 200 characters.
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        { QStringLiteral("Report"), QStringLiteral("Report") },
        { QStringLiteral("../../etc/passwd"), QStringLiteral("etcpasswd") },
        { QStringLiteral("a/b\\c"), QStringLiteral("abc") },
        { QStringLiteral("line\nbreak\ttab\x01"), QStringLiteral("linebreaktab") },
        { QStringLiteral(".hidden"), QStringLiteral("hidden") },
        { QStringLiteral("/"), QStringLiteral("PDF Attachment") },
        { QStringLiteral("   "), QStringLiteral("PDF Attachment") },
        { QString(300, QLatin1Char('x')), QString(200, QLatin1Char('x')) },
    };
    for (const auto& row : cases)
        EXPECT_EQ(QMXPDFAttachmentPlaceholderView::exportFileName(row.name), row.expected) << row.name.toStdString();
}

TEST_F(AudioAndPDFViewsTest, the_preview_shows_a_copy_under_the_pdf_s_name)
{
    QMPDFAttachment* attachment = pdf(QStringLiteral("stored.pdf"), QSizeF(300, 400));
    // The name is cleaned in the same way and gets its extension, so the copy is called
    // Report.pdf.
    attachment->setPdfName(QStringLiteral("../Report"));
    std::unique_ptr<QMXPDFAttachmentPlaceholderView> view(
        QMXPDFAttachmentPlaceholderView::instantiateWithContext(&context()));
    view->setPdfAttachment(attachment);
    const QUrl named = view->namedFileURL();
    EXPECT_EQ(named.fileName(), QStringLiteral("Report.pdf"));
    // The copy has its own place, so the stored file keeps its name and is not what the preview
    // opens.
    EXPECT_NE(named, attachment->dataURL());
    EXPECT_TRUE(QFileInfo::exists(named.toLocalFile()));
    // Ending the preview removes the copy, and a null panel is accepted here.
    view->endPreviewPanelControl(nullptr);
    EXPECT_FALSE(QFileInfo::exists(named.toLocalFile())) << "the exports folder goes with the preview";
}

TEST_F(AudioAndPDFViewsTest, the_download_indicator_takes_the_icons_place_until_the_end)
{
    std::unique_ptr<QMXAudioPlaceholderView> view(QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0));
    // Two units in all, so the first one done makes 0.5 and the second ends the download.
    auto download = std::make_shared<QMNSProgress>(2);
    view->setMediaDownloadProgress(download);
    EXPECT_EQ(view->progressShown(), std::nullopt) << "nothing before the first change";
    download->setCompletedUnitCount(1);
    // The change reaches the view through the main queue, which has to run here. A timeout is not
    // checked at this point, but the next line fails after one.
    platform::runMainQueueUntil([&] { return view->progressShown().has_value(); }, std::chrono::seconds(5));
    EXPECT_EQ(view->progressShown(), std::optional<double>(0.5));
    // The button loses its icon while the pie, a child of the same button, takes its place.
    EXPECT_TRUE(view->audioButton()->icon().isNull());
    ASSERT_NE(view->progressIndicator(), nullptr);
    // The view itself is never shown, so isVisible() would be false. isVisibleTo() asks whether
    // the pie would show along with the view.
    EXPECT_TRUE(view->progressIndicator()->isVisibleTo(view.get())) << "the pie stands where the icon was";
    EXPECT_DOUBLE_EQ(view->progressIndicator()->progress(), 0.5);
    EXPECT_EQ(view->progressIndicator()->parentWidget(), view->audioButton());
    download->setCompletedUnitCount(2);
    platform::runMainQueueUntil([&] { return !view->progressShown().has_value(); }, std::chrono::seconds(5));
    EXPECT_FALSE(view->audioButton()->icon().isNull());
    // At the end the pie is hidden and not deleted, so the pointer can still be used.
    EXPECT_FALSE(view->progressIndicator()->isVisibleTo(view.get()));
}

TEST_F(AudioAndPDFViewsTest, a_dragged_recording_carries_its_card_for_another_entry)
{
    std::unique_ptr<QMXAudioPlaceholderView> view(QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0));
    // An item without types is how the view says that it has nothing to drag.
    EXPECT_TRUE(view->dragItem().types().isEmpty()) << "no recording, nothing to drag";
    QMAudio* memo = QMAudio::insertInManagedObjectContext(&context());
    memo->setEntry(entry);
    memo->setDuration(12);
    view->setAudio(memo);
    EXPECT_FALSE(view->dragItem().hasType(QMTextEmbeddedContentPasteboardType)) << "no card laid out yet";

    // The card's content comes from outside the view; until it is set, the drag item lacks that
    // type.
    const auto card = contentOf({ memo });
    view->setEmbeddedContent(card);
    const platform::PasteboardItem item = view->dragItem();
    EXPECT_EQ(item.stringForType(QuillmarkMomentURL_UTI), memo->pasteboardPropertyListForType(QuillmarkMomentURL_UTI))
        << "moves within the entry still find the recording";
    // Sent through QMimeData as a real drag would be, so the check covers writing and reading. The
    // data is held until the end of the test, as the pasteboard is made from a bare pointer to it.
    std::unique_ptr<QMimeData> wire(platform::Pasteboard::mimeDataForItems({ item }));
    const platform::Pasteboard dropped = platform::Pasteboard::forDrag(wire.get());
    const auto read = QMXEmbeddedContentPasteboard::readEmbeddedContent(dropped);
    // Must hold before the content is used below; the error is read only when it does not.
    ASSERT_TRUE(read) << read.error().description().toStdString();
    EXPECT_TRUE((*read)->momentsAreEqual(card.get()));
}

TEST_F(AudioAndPDFViewsTest, changes_of_another_context_leave_the_audio_as_it_is)
{
    QMAudio* memo = QMAudio::insertInManagedObjectContext(&context());
    memo->setIdentifier(QStringLiteral("MEMO"));
    // Saved first, so that the second context can find the recording by its object ID.
    QMTestStore::save(context());
    std::unique_ptr<QMXAudioPlaceholderView> view(QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0));
    view->setAudio(memo);
    EXPECT_EQ(view->viewState(), QMXAudioPlaceholderState::recording);
    std::unique_ptr<QMManagedObjectContext> elsewhere = store.newPrivateContext();
    // Returns only when the block has run, so the other context's changes are already processed
    // when the view is checked.
    elsewhere->performAndWait([&] {
        // The same stored recording, but another object: changing it leaves memo untouched.
        auto* copy = dynamic_cast<QMAudio*>(elsewhere->objectWithID(memo->objectID()));
        copy->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
        copy->setHasDataValue(true);
        elsewhere->processPendingChanges();
    });
    EXPECT_EQ(view->audio(), memo);
    EXPECT_EQ(view->viewState(), QMXAudioPlaceholderState::recording);
    // Its own context's change is taken.
    memo->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    memo->setHasDataValue(true);
    // Here updateFromAudio() is not called: processing the changes in the view's own context is
    // enough to bring it from recording to unselected.
    context().processPendingChanges();
    EXPECT_EQ(view->viewState(), QMXAudioPlaceholderState::unselected);
}

TEST_F(AudioAndPDFViewsTest, one_embedded_content_gets_an_exporter_of_its_own_placeholder)
{
    QMPDFAttachment* attachment = pdf(QStringLiteral("copied.pdf"), QSizeF(300, 400));
    const auto content = contentOf({ attachment });
    const QMEditorRichTextExporter exporter = QMXExporterForEmbeddedContent(content, &context());
    // The attachment is one object replacement character, U+FFFC, between two line breaks. That
    // makes three characters, and the export range covers them all.
    EXPECT_EQ(exporter.richText()->text().string(), QStringLiteral("\n\uFFFC\n"));
    EXPECT_EQ(exporter.exportRange().location, 0);
    EXPECT_EQ(exporter.exportRange().length, 3);
    EXPECT_EQ(exporter.momentContext(), &context());
}

// The menu of each placeholder, as drawn in a light and a dark palette:
// Delete in red reading at 4.5:1 on the menu, Copy in the menu's own text.
TEST_F(AudioAndPDFViewsTest, the_menus_draw_delete_in_a_readable_red_and_the_rest_as_the_menu_does)
{
    // The palette belongs to the whole application. It is saved when the guard is made and put
    // back at every way out, also when an ASSERT below ends the test early.
    const auto restore = qScopeGuard([saved = QApplication::palette()] { QApplication::setPalette(saved); });
    const struct {
        const char* name;
        QPalette (*palette)();
    } looks[]
        = { { "light", &platform::uitest::lightDesktopPalette }, { "dark", &platform::uitest::darkDesktopPalette } };
    for (const auto& look : looks) {
        // Set before the views and menus are made, so that they take their colours from it.
        QApplication::setPalette(look.palette());
        std::unique_ptr<QMXAudioPlaceholderView> audio(
            QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0));
        std::unique_ptr<QMXPDFAttachmentPlaceholderView> pdfView(
            QMXPDFAttachmentPlaceholderView::instantiateWithContext(&context()));
        const struct {
            const char* name;
            QMenu* menu;
        } menus[] = { { "audio", audio->makeMenu() }, { "pdf", pdfView->makeMenu() } };
        for (const auto& m : menus) {
            SCOPED_TRACE(std::string(look.name) + " " + m.name);
            // The menu is drawn without being shown, so it needs its proper size before grab().
            m.menu->adjustSize();
            const QImage picture = m.menu->grab().toImage();
            // The picture is in device pixels but actionGeometry() is in logical ones, so the area
            // is scaled below: at a ratio of 2, a row at y = 30 is found at y = 60.
            const qreal ratio = picture.devicePixelRatio();
            int deletes = 0;
            for (QAction* item : m.menu->actions()) {
                // The ampersand marks the shortcut letter and is not part of the title, so
                // "&Delete" compares as "Delete".
                const QString title = item->text().remove(QLatin1Char('&'));
                if (title != QStringLiteral("Delete") && title != QStringLiteral("Copy"))
                    continue;
                const bool destructive = title == QStringLiteral("Delete");
                deletes += destructive ? 1 : 0;
                const QRect area = m.menu->actionGeometry(item);
                const QList<platform::uitest::TextRun> runs
                    = platform::uitest::textRunsIn(picture, QRect(area.topLeft() * ratio, area.size() * ratio));
                // Without any text found the loop below would check nothing and still pass.
                ASSERT_FALSE(runs.isEmpty()) << title.toStdString() << " shows its title";
                for (const platform::uitest::TextRun& run : runs) {
                    // Red has to exceed both green and blue by more than 70: (200, 50, 50) passes,
                    // as 200 > 120, but (120, 60, 60) does not, as 120 < 130.
                    const bool red = run.text.red() > run.text.green() + 70 && run.text.red() > run.text.blue() + 70;
                    // Works both ways: Delete must be red and Copy must not be.
                    EXPECT_EQ(red, destructive)
                        << title.toStdString() << ": " << platform::uitest::describeRun(run).toStdString();
                    EXPECT_GE(run.ratio, 4.5)
                        << title.toStdString() << ": " << platform::uitest::describeRun(run).toStdString();
                }
            }
            // Entries are picked by title, so a missing or renamed Delete would otherwise go
            // unnoticed.
            EXPECT_EQ(deletes, 1);
        }
    }
}
