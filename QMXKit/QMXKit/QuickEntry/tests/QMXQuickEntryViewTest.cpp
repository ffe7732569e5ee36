// The quick-entry view on the offscreen platform: text in and out of the
// editor as markdown, spacing before appended text, appended strings kept
// literally, the model's journal colour (brand blue without one)
// and the media strip that only shows with media; the view model's texts
// and the editing period's length.

#include "QMXKit/QuickEntry/QMXQuickEntryEditingStatistics.h"
#include "QMXKit/QuickEntry/QMXQuickEntryView.h"
#include "QMXKit/QuickEntry/QMXSharedAttachementCollectionViewItem.h"
#include "QMXKit/Controls/QMXImageViews.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "QMXKit/QuickEntry/QMXQuickEntryViewModel.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"

#include "platform/testsupport/ProcessTimeZone.h"
#include "platform/ui/Contrast.h"

#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Looks at the view before any model or text is given, so the values are those the constructor
// sets.
TEST(QMXQuickEntryView, starts_empty_with_its_buttons_and_bounds)
{
    QMXQuickEntryView view;
    EXPECT_FALSE(view.hasText());
    EXPECT_EQ(view.entryText(), QString());
    EXPECT_EQ(view.minTextViewHeight(), 100);
    EXPECT_EQ(view.maxTextViewHeight(), 0);
    EXPECT_EQ(view.openButton()->text(), QStringLiteral("Open"));
    EXPECT_EQ(view.saveButton()->text(), QStringLiteral("Save"));
    EXPECT_TRUE(view.saveButton()->isDefault()) << "Return saves";
    EXPECT_TRUE(view.openButton()->isEnabled() && view.saveButton()->isEnabled());
}

TEST(QMXQuickEntryView, ctrl_return_and_ctrl_s_save_from_the_text_and_return_alone_does_not)
{
    // Each shortcut gets a fresh view, so text typed or a save counted for one key cannot affect
    // the other.
    const Qt::Key saveKeys[] = { Qt::Key_Return, Qt::Key_S };
    for (const Qt::Key key : saveKeys) {
        QMXQuickEntryView view;
        view.show();
        // Keyboard shortcuts work only in the active window, so the test waits for activation
        // before it sends a key.
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        QWidget* text = view.editorView()->firstTextView();
        ASSERT_TRUE(text);
        // The focus belongs in the text: Save is the default button, and the editor has to take a
        // plain Return for itself before the button can react to it.
        text->setFocus();
        // One spy counts over both key presses: still 0 after the plain Return, then 1 after the
        // key with Ctrl, so the shortcut fires exactly once.
        QSignalSpy saved(&view, &QMXQuickEntryView::saveClicked);
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(saved.count(), 0) << "Return makes a new line";
        QTest::keyClick(text, key, Qt::ControlModifier);
        EXPECT_EQ(saved.count(), 1) << QKeySequence(Qt::CTRL | key).toString().toStdString();
    }
}

TEST(QMXQuickEntryView, spacing_is_added_only_after_text_without_a_line_break)
{
    // Pairs of text before and after: an empty editor gets no leading blank lines, "abc" gets two
    // line breaks, and "abc\n" is left alone because it already ends its line.
    const std::pair<const char*, const char*> cases[] = { { "", "" }, { "abc", "abc\n\n" }, { "abc\n", "abc\n" } };
    for (const auto& [before, after] : cases) {
        QMXQuickEntryView view;
        view.appendString(QString::fromUtf8(before));
        view.appendSpacingIfNeeded();
        // Compared with the raw storage and not with entryText, which gives markdown and could
        // write the line breaks differently.
        EXPECT_EQ(view.editorView()->textStorage().string(), QString::fromUtf8(after)) << before;
    }
}

TEST(QMXQuickEntryView, an_appended_string_stays_literal_at_the_end)
{
    const QString markdown = QStringLiteral("Notes with **bold** words");
    QMXQuickEntryView view;
    view.setEntryText(QStringLiteral("First"));
    view.appendSpacingIfNeeded();
    // setEntryText reads its input as markdown, appendString does not: the asterisks around "bold"
    // must still be in the storage as typed characters.
    view.appendString(markdown);
    EXPECT_EQ(view.editorView()->textStorage().string(), QStringLiteral("First\n\n") + markdown);
    EXPECT_TRUE(view.hasText());
    view.clearEntryText();
    EXPECT_FALSE(view.hasText());
}

TEST(QMXQuickEntryView, the_model_shows_its_journal_tags_and_media)
{
    QMTestStore store;
    QMXQuickEntryView view;
    QMXQuickEntryViewModel model;
    model.journalName = QStringLiteral("Travel");
    model.tagString = QStringLiteral("sea, train");
    view.updateWithViewModel(model);
    EXPECT_EQ(view.journalNameLabel()->text(), QStringLiteral("Travel"));
    // The journal's colour as the name's text, made to read on the view and
    // keeping its hue.
    const QColor ground = view.journalNameLabel()->palette().color(QPalette::Window);
    // Gives the colour expected on the label for a journal colour: the nearest match readableOn
    // offers against the label's own background, so the test holds for light and dark palettes.
    const auto shownAs = [&](const QColor& colour) { return platform::readableOn(colour, { ground }); };
    EXPECT_EQ(view.journalNameLabel()->palette().color(QPalette::WindowText), shownAs(qmi_quillmarkBlue()))
        << "no journal colour: the brand blue";
    // Hue runs from 0 to 1 here, so 0.02 allows for rounding while a change to another colour
    // would fail.
    EXPECT_NEAR(
        view.journalNameLabel()->palette().color(QPalette::WindowText).hslHueF(), qmi_quillmarkBlue().hslHueF(), 0.02);
    EXPECT_EQ(view.tagsLabel()->text(), QStringLiteral("sea, train"));
    // Without media the strip is hidden and its height constraint is off; both must change
    // together once media arrive.
    EXPECT_FALSE(view.metadataViewHeightConstraintActive());
    EXPECT_TRUE(view.attachmentCollectionView()->isHidden());

    model.journalColor = QColor(0x20, 0x90, 0x50);
    model.attachments.append(QMXQuickEntryAttachment(QMPhoto::insertInManagedObjectContext(&store.mainContext())));
    // The same view is updated a second time, so this also covers going from no media and no
    // colour to having both.
    view.updateWithViewModel(model);
    EXPECT_EQ(view.journalNameLabel()->palette().color(QPalette::WindowText), shownAs(QColor(0x20, 0x90, 0x50)));
    EXPECT_GE(platform::contrastRatio(view.journalNameLabel()->palette().color(QPalette::WindowText), ground), 4.5);
    // The middle of a 12 by 12 picture is sampled, away from any soft edge. The icon carries the
    // journal's exact colour, unlike the label, whose colour is adjusted for reading.
    EXPECT_EQ(
        view.journalPickerPopupButton()->icon().pixmap(12, 12).toImage().pixelColor(6, 6), QColor(0x20, 0x90, 0x50))
        << "the picker shows the journal's colour";
    EXPECT_TRUE(view.metadataViewHeightConstraintActive());
    EXPECT_FALSE(view.attachmentCollectionView()->isHidden());
    EXPECT_EQ(view.attachmentCollectionView()->count(), 1);
}

TEST(QMXQuickEntryViewModel, the_date_and_time_read_in_the_locales_styles)
{
    // Remembers the process-wide default locale, which the loop changes, so that it can be put
    // back for the tests that follow.
    const QLocale previous;
    // The time is given in UTC and shown in the process's zone. With that zone fixed to UTC, 9:30
    // stays 9:30 on every machine.
    const testsupport::ScopedProcessTimeZone zone("UTC");
    // The same moment in three styles. The US time has a narrow no-break space (U+202F) before AM,
    // so a plain space there would fail the comparison.
    const struct {
        const char* locale;
        const char* day;
        const char* time;
    } cases[] = {
        { "en_US", "Mar 5, 2024", "9:30\u202FAM" },
        { "en_GB", "5 Mar 2024", "09:30" },
        { "de_DE", "05.03.2024", "09:30" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the model is filled, since the texts are formed in setWithDate and not when
        // they are read.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        QMXQuickEntryViewModel model;
        model.setWithDate(QDateTime(QDate(2024, 3, 5), QTime(9, 30), QTimeZone::utc()));
        EXPECT_EQ(model.dayString, QString::fromUtf8(c.day));
        EXPECT_EQ(model.timeString, QString::fromUtf8(c.time));
    }
    QLocale::setDefault(previous);
}

TEST(QMXQuickEntryViewModel, dates_places_and_weather_become_texts_or_nothing)
{
    QMXQuickEntryViewModel model;
    EXPECT_FALSE(model.hasLocation());
    EXPECT_FALSE(model.hasWeather());
    // The default locale is not fixed here, so only the year and the presence of a time are
    // checked.
    model.setWithDate(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    EXPECT_TRUE(model.dayString.contains(QStringLiteral("2024")));
    EXPECT_FALSE(model.timeString.isEmpty());
    // An invalid date empties the texts left by the call before it, so a model used again cannot
    // show an old date.
    model.setWithDate(QDateTime());
    EXPECT_TRUE(model.dayString.isEmpty() && model.timeString.isEmpty());
    // Null is an accepted value for both and means that there is nothing to show.
    model.setWithLocation(nullptr);
    model.setWithWeather(nullptr);
    EXPECT_FALSE(model.hasLocation());
    EXPECT_FALSE(model.hasWeather());
}

TEST(QMXQuickEntryEditingStatistics, the_period_runs_from_its_start)
{
    QDateTime now(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
    // The clock is passed in and reads the local variable by reference. The start is taken once,
    // at construction; moving the variable on by 95 seconds then gives a duration of 95.
    QMXQuickEntryEditingStatistics statistics(true, [&] { return now; });
    EXPECT_TRUE(statistics.fromReminder);
    EXPECT_EQ(statistics.startDate, now);
    now = now.addSecs(95);
    EXPECT_DOUBLE_EQ(statistics.editingDuration(), 95.0);
}

} // namespace

TEST(QMXQuickEntryView, a_recording_shows_the_audio_picture_on_dark_grey_and_a_photo_its_preview)
{
    QMTestStore store;
    QMXQuickEntryView view;
    QMXQuickEntryViewModel model;
    // A plain one-coloured picture handed over with the photo, so the cell can be compared with it
    // directly.
    QImage preview(40, 40, QImage::Format_RGB32);
    preview.fill(QColor(0xe3, 0x8b, 0x4f));
    model.attachments.append(
        QMXQuickEntryAttachment(QMPhoto::insertInManagedObjectContext(&store.mainContext()), preview));
    // The recording comes without a preview, so the cell has to supply a picture of its own.
    model.attachments.append(QMXQuickEntryAttachment(QMAudio::insertInManagedObjectContext(&store.mainContext())));
    view.updateWithViewModel(model);
    QListWidget* strip = view.attachmentCollectionView();
    ASSERT_EQ(strip->count(), 2);
    // The strip keeps the model's order, photo first. The cast gives null for a widget of another
    // class, which the assertion catches before the cells are used.
    auto* photoCell = qobject_cast<QMXSharedAttachementCollectionViewItem*>(strip->itemWidget(strip->item(0)));
    auto* audioCell = qobject_cast<QMXSharedAttachementCollectionViewItem*>(strip->itemWidget(strip->item(1)));
    ASSERT_TRUE(photoCell && audioCell);
    EXPECT_FALSE(photoCell->isConfiguredForAudio());
    EXPECT_EQ(photoCell->scaleAspectImageView()->image(), preview);
    EXPECT_TRUE(audioCell->isConfiguredForAudio());
    EXPECT_FALSE(audioCell->scaleAspectImageView()->image().isNull());
    const QImage drawn = audioCell->grab().toImage();
    // A point near the corner lies outside the audio picture, so it shows the cell's background.
    EXPECT_EQ(drawn.pixelColor(1, 1).rgb(), qmi_darkGrey().rgb()) << "dark grey around the picture";
}
