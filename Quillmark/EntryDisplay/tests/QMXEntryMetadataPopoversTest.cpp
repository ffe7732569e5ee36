// The two hover popovers of the bar under an entry: word and character
// counts, and the weather, moon and activity rows with their pictures
// (docs/screenshots/journal-window/weather-popover*.png).

#include "EntryMetadataTestSupport.h"

#include "Quillmark/EntryDisplay/Pictures/QMXWeatherPopoverPictures.h"
#include "Quillmark/EntryDisplay/QMXWeatherPopoverViewController.h"
#include "Quillmark/EntryDisplay/WordCount/QMXEntryWordCounting.h"
#include "Quillmark/EntryDisplay/WordCount/QMXWordCountPopover.h"

#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Places/Weather/QMWeather.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"

#include <QLabel>
#include <QLocale>

using namespace entrymetadatatest;

using QMXWordCountPopoverTest = EntryMetadataFixture;
using QMXWeatherPopoverViewControllerTest = EntryMetadataFixture;

// The popover is shown before it gets its entry, since a hidden one counts nothing. The labels are
// then read straight after setEntry with no events run in between, so a body of this length has to
// be counted inside that call.
TEST_F(QMXWordCountPopoverTest, counts_words_and_characters_with_grouping)
{
    QString text;
    // Each round adds three characters and trimming takes off the last space, which leaves 1234
    // words and 1234 * 3 - 1 = 3701 characters.
    for (int i = 0; i < 1234; ++i)
        text += QStringLiteral("ab ");
    QMEntry* entry = makeEntry(text.trimmed());
    QMXWordCountPopover popover;
    popover.show();
    popover.setEntry(entry);
    // The expected number is formatted with the default locale, so the grouping sign follows the
    // machine: "1,234 Words" in US English, another separator elsewhere.
    EXPECT_EQ(popover.wordCountTextfield()->text(), QLocale().toString(1234) + QStringLiteral(" Words"));
    EXPECT_EQ(popover.characterCountTextField()->text(),
        QLocale().toString(qint64(entry->characterCount())) + QStringLiteral(" Characters"));
    EXPECT_EQ(entry->characterCount(), 1234 * 3 - 1) << "spaces count";
}

TEST_F(QMXWordCountPopoverTest, a_hidden_view_counts_only_when_shown_again)
{
    QMXWordCountPopover popover;
    // The entry is handed over before show(), the reverse of the test above, so the popover has to
    // remember it and count it later.
    popover.setEntry(makeEntry(QStringLiteral("one two")));
    EXPECT_TRUE(popover.wordCountTextfield()->text().isEmpty()) << "out of a window nothing is counted";
    popover.show();
    // The count that showing asks for may come through the event loop, so events are run before
    // the label is read.
    settle();
    EXPECT_EQ(popover.wordCountTextfield()->text(), QStringLiteral("2 Words"));
}

// A long body's counts come after the popover shows, never over a later
// entry's; those of a rich text body count its text, not its JSON.
TEST_F(QMXWordCountPopoverTest, a_long_body_is_counted_after_the_popover_shows_and_a_late_count_is_dropped)
{
    QMEntry* longEntry = makeEntry(longListBody());
    QMEntry* richEntry = makeEntry(QString());
    QString paragraphs;
    // The text must grow past QMXWordsCountedAtOnce, or the rich entry would be counted at once
    // and the background path would go untested. The doubled backslash puts a JSON newline escape
    // into the string, because a bare line break is not valid inside a JSON string.
    while (paragraphs.size() <= QMXWordsCountedAtOnce)
        paragraphs += QStringLiteral("Rain on the roof all night long.\\n");
    // The paragraphs are spliced into the JSON without escaping, so the sentence above must hold
    // no quotation mark and no backslash other than that of its newline escape.
    richEntry->setRichTextJSON(QStringLiteral(R"({"contents":[{"text":")") + paragraphs + QStringLiteral(R"("}]})"));
    QMTestStore::save(context());
    // Without this the body could be read as plain text, and the last part of the test would prove
    // nothing about rich text.
    ASSERT_TRUE(richEntry->usingRichText());
    const qsizetype words = longEntry->wordCount();
    // A guard on the sample itself: a short list body would be counted at once, and the empty
    // label expected below would fail for the wrong reason.
    ASSERT_GT(words, 1000);
    QMXWordCountPopover popover;
    popover.show();
    settle(); // the count the showing asks for

    popover.setEntry(longEntry);
    // No events have run since setEntry, so a label that already has text here can only have been
    // filled by a count made inside that call.
    EXPECT_EQ(popover.wordCountTextfield()->text(), QString()) << "counted on the main thread";
    // Two steps come before the labels are read: the background count has to finish, and then the
    // main thread has to run the events that bring its result to the labels.
    ASSERT_TRUE(waitForBackgroundCounts());
    settle();
    EXPECT_EQ(popover.wordCountTextfield()->text(), QMXWordCountPopover::wordCountText(words));
    EXPECT_EQ(popover.characterCountTextField()->text(),
        QMXWordCountPopover::characterCountText(qint64(longEntry->characterCount())));

    // The long entry's counts are under way when a short one is shown.
    popover.setEntry(longEntry);
    // This entry is short enough to be counted at once, while the long one's result is still to
    // come. "one two three" has 3 words and 3 + 1 + 3 + 1 + 5 = 13 characters, and waiting for the
    // background count before checking gives the late result its chance to overwrite them.
    popover.setEntry(makeEntry(QStringLiteral("one two three")));
    ASSERT_TRUE(waitForBackgroundCounts());
    settle();
    EXPECT_EQ(popover.wordCountTextfield()->text(), QStringLiteral("3 Words"));
    EXPECT_EQ(popover.characterCountTextField()->text(), QStringLiteral("13 Characters"));

    popover.setEntry(richEntry);
    ASSERT_TRUE(waitForBackgroundCounts());
    settle();
    const qsizetype richWords = richEntry->wordCount();
    // The sentence has seven words and one "Rain", so the occurrences of "Rain" times 7 give the
    // total. Words taken from the JSON around the text, such as its keys, would push the count
    // above that.
    EXPECT_EQ(richWords, paragraphs.count(QStringLiteral("Rain")) * 7);
    EXPECT_EQ(popover.wordCountTextfield()->text(), QMXWordCountPopover::wordCountText(richWords));
    EXPECT_EQ(popover.characterCountTextField()->text(),
        QMXWordCountPopover::characterCountText(qint64(richEntry->characterCount())));
}

TEST_F(QMXWordCountPopoverTest, without_plural_rules_one_reads_as_one_and_other_counts_as_plurals)
{
    // Only 1 takes the singular, and 0 reads as a plural. The last case checks that large numbers
    // are grouped as the default locale does it.
    const struct {
        qint64 count;
        QString words;
        QString characters;
    } cases[] = {
        { 0, QStringLiteral("0 Words"), QStringLiteral("0 Characters") },
        { 1, QStringLiteral("1 Word"), QStringLiteral("1 Character") },
        { 2, QStringLiteral("2 Words"), QStringLiteral("2 Characters") },
        { 1234567, QLocale().toString(1234567) + QStringLiteral(" Words"),
            QLocale().toString(1234567) + QStringLiteral(" Characters") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMXWordCountPopover::wordCountText(c.count), c.words) << c.count;
        EXPECT_EQ(QMXWordCountPopover::characterCountText(c.count), c.characters) << c.count;
    }
}

TEST_F(QMXWeatherPopoverViewControllerTest, moon_phase_values_drop_the_leading_zero)
{
    // The expected texts use a point as the decimal sign, so the locale is pinned; under a German
    // one the same value would have a comma.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The value is rounded to two decimals, then loses its trailing zeros and its leading zero:
    // 0.254 gives .25, 0.255 gives .26 and 0.1 gives .1. At the ends a digit has to remain, so
    // 0.999 rounds up to 1 and 0.0 stays 0.
    const struct {
        double phase;
        const char* text;
    } cases[] = { { 0.5, ".5" }, { 0.254, ".25" }, { 0.255, ".26" }, { 0.999, "1" }, { 0.1, ".1" }, { 0.0, "0" } };
    for (const auto& c : cases)
        EXPECT_EQ(QMXWeatherPopoverViewController::moonPhaseValueText(c.phase), QString::fromLatin1(c.text)) << c.phase;
    // The default locale is shared by the whole process, so it is set back for the tests that
    // follow. The loop uses EXPECT, which carries on after a mismatch, so this line is still
    // reached.
    QLocale::setDefault(QLocale::system());
}

TEST_F(QMXWeatherPopoverViewControllerTest, rows_show_only_what_the_entry_has)
{
    // The first fields say what the entry is given, those starting with "expect" what the popover
    // must show. The conditions and the moon code are read only when weather is true, as both are
    // stored on the weather object.
    struct Case {
        const char* name;
        bool weather;
        QString conditions;
        QString moonCode;
        QString activity;
        // No value means that no step count is known, which is not the same as a known count of 0.
        std::optional<qint64> steps;
        bool expectWeather;
        bool expectMoon;
        bool expectActivity;
        QString expectConditions;
        QString expectSteps;
    };
    // Two rows are easy to mistake. "Stationary" hides the whole activity row although 900 steps
    // are known, while "Running" with 0 steps keeps its row and leaves only the steps text empty.
    const Case cases[] = {
        { "nothing", false, {}, {}, {}, std::nullopt, false, false, false, {}, {} },
        { "weather without conditions", true, {}, {}, {}, std::nullopt, true, false, false,
            QStringLiteral("No Weather Condition Data"), {} },
        { "weather with moon", true, QStringLiteral("Rain"), QStringLiteral("full"), {}, std::nullopt, true, true,
            false, QStringLiteral("Rain"), {} },
        { "stationary hides the activity", true, QStringLiteral("Rain"), {}, QStringLiteral("Stationary"), 900, true,
            false, false, QStringLiteral("Rain"), {} },
        { "activity without weather", false, {}, {}, QStringLiteral("Walking"), 2500, false, false, true, {},
            QLocale().toString(2500) + QStringLiteral(" Steps Today") },
        { "zero steps", false, {}, {}, QStringLiteral("Running"), 0, false, false, true, {}, {} },
    };
    for (const Case& c : cases) {
        QMEntry* entry = makeEntry(QString::fromLatin1(c.name));
        if (c.weather) {
            auto* weather = QMWeather::insertInManagedObjectContext(&context());
            weather->setTemperatureCelsius(18.0f);
            weather->setConditionsDescription(c.conditions);
            // The phase value is set only together with a code, so the cases without a code have
            // neither and expect the moon row to be hidden.
            if (!c.moonCode.isEmpty()) {
                weather->setMoonPhaseCode(c.moonCode);
                weather->setMoonPhase(0.5);
            }
            entry->setWeather(weather);
        }
        if (!c.activity.isEmpty())
            entry->setUserActivity(QMUserActivity::userActivityWithActivityName(c.activity, c.steps, context()));
        QMTestStore::save(context());
        QMXWeatherPopoverViewController controller;
        controller.setEntry(entry);
        // This view is never put on screen, so the checks ask isHidden(), which tells whether a
        // row itself was hidden. isVisible() would be false for each row here, whatever the
        // controller did.
        controller.view();
        EXPECT_EQ(!controller.weatherStackView()->isHidden(), c.expectWeather) << c.name;
        EXPECT_EQ(!controller.moonPhaseStackView()->isHidden(), c.expectMoon) << c.name;
        EXPECT_EQ(!controller.activityStackView()->isHidden(), c.expectActivity) << c.name;
        if (c.expectWeather) {
            EXPECT_EQ(controller.weatherConditionsTextField()->text(), c.expectConditions) << c.name;
            EXPECT_TRUE(controller.temperatureTextField()->text().contains(QStringLiteral("18"))) << c.name;
        }
        if (c.expectMoon) {
            EXPECT_EQ(controller.moonPhaseValueTextField()->text(), QStringLiteral(".5")) << c.name;
            // The full moon's picture: lit in its middle.
            const QImage moon = controller.moonPhaseImageView()->pixmap().toImage();
            // ASSERT stops the test here because a null image has no middle pixel to read.
            ASSERT_FALSE(moon.isNull()) << c.name;
            // The picture must be drawn with the colours of the view's own palette, so the
            // expected colour is worked out from that palette and not written as a fixed value.
            EXPECT_EQ(moon.pixelColor(moon.width() / 2, moon.height() / 2).rgb(),
                QMXWeatherPopoverPictures::moonLitColor(controller.view()->palette()).rgb())
                << c.name;
        }
        if (c.expectActivity) {
            EXPECT_EQ(controller.activityTextField()->text(), c.activity) << c.name;
            EXPECT_EQ(controller.stepsTextField()->text(), c.expectSteps) << c.name;
            const QImage picture = controller.activityImageView()->pixmap().toImage();
            // The expected picture is made again from the image view's own width, pixel ratio and
            // palette, as a difference in any of them would change the pixels. "Walking" looks up
            // "menu-activity-walking".
            EXPECT_EQ(picture,
                QMXWeatherPopoverPictures::pictureNamed(QStringLiteral("menu-activity-") + c.activity.toLower(),
                    controller.activityImageView()->width(), controller.activityImageView()->devicePixelRatioF(),
                    controller.activityImageView()->palette()))
                << c.name;
            // Two null images compare equal, so the comparison above would also pass if neither
            // picture could be made.
            EXPECT_FALSE(picture.isNull()) << c.name;
        }
    }
}

TEST_F(QMXWeatherPopoverViewControllerTest, the_moon_and_the_activity_are_pictured_in_every_look)
{
    using namespace platform::uitest;
    QMEntry* entry = makeEntry(QStringLiteral("An evening walk"));
    auto* weather = QMWeather::insertInManagedObjectContext(&context());
    weather->setTemperatureCelsius(14.0f);
    weather->setConditionsDescription(QStringLiteral("Clear"));
    weather->setMoonPhaseCode(QStringLiteral("waxing-crescent"));
    // A phase this early leaves most of the disc dark, which is why the checks below ask for far
    // fewer lit pixels than shadowed ones.
    weather->setMoonPhase(0.12);
    entry->setWeather(weather);
    entry->setUserActivity(QMUserActivity::userActivityWithActivityName(QStringLiteral("Walking"), 4200, context()));
    QMTestStore::save(context());
    const DesktopLook looks[] = { lightLook, otherLooks[0], otherLooks[2] };
    for (const DesktopLook& look : looks) {
        SCOPED_TRACE(look.name);
        // The look has to be in force before the controller is built, so that its view and
        // pictures take the look's palette and font. It ends with each pass of the loop, after the
        // controller is gone.
        const DesktopLookScope scope(look);
        QMXWeatherPopoverViewController controller;
        controller.setEntry(entry);
        QWidget* view = controller.view();
        // No parent layout gives this view a size, so it takes the one its contents ask for before
        // it is rendered.
        view->adjustSize();
        view->show();
        const QImage shown = renderedAt(view, look.ratio, view->palette().color(QPalette::Window));
        // The moon's lit sliver and the walker's ink are on screen, each in its row.
        const auto countOf = [&](const QColor& colour, QWidget* within) {
            // The rendering is in device pixels and the widget's place in logical ones, so both
            // position and size are scaled. At a ratio of 2, a 16 by 16 widget at (10, 5) covers
            // 32 by 32 pixels from (20, 10).
            const QRect area(within->mapTo(view, QPoint(0, 0)) * look.ratio, within->size() * look.ratio);
            // Only exact matches count, so edge pixels blended with the background are left out.
            // The limits below are therefore low: they prove that the mark is there, not how large
            // it is.
            int found = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    found += shown.pixelColor(x, y).rgb() == colour.rgb();
            return found;
        };
        EXPECT_GT(
            countOf(QMXWeatherPopoverPictures::moonLitColor(view->palette()), controller.moonPhaseImageView()), 4);
        EXPECT_GT(
            countOf(QMXWeatherPopoverPictures::moonShadowColor(view->palette()), controller.moonPhaseImageView()), 20);
        EXPECT_GT(countOf(QMXWeatherPopoverPictures::inkColor(view->palette()), controller.activityImageView()), 10);
        // The picture has to stay square and at least as tall as a line of the text beside it,
        // whatever font the look brings.
        EXPECT_EQ(controller.activityImageView()->height(), controller.activityImageView()->width());
        EXPECT_GE(controller.activityImageView()->height(), controller.activityTextField()->fontMetrics().height())
            << "the pictures grow with the font";
        // The look's suffix is part of the name, so that the pictures of the different looks can
        // be told apart.
        const Screenshot shot = saveScreenshot(
            shown, QStringLiteral("journal-window"), QStringLiteral("weather-popover") + lookSuffix(look));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    }
}
