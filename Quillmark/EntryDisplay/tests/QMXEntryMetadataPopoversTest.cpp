// The two hover popovers of the bar under an entry: word and character
// counts, and the weather, moon and activity rows.

#include "EntryMetadataTestSupport.h"

#include "Quillmark/EntryDisplay/QMXWeatherPopoverViewController.h"
#include "Quillmark/EntryDisplay/QMXWordCountPopover.h"

#include "QMCore/EntryContext/QMUserActivity.h"
#include "QMCore/Places/Weather/QMWeather.h"

#include <QLabel>
#include <QLocale>

using namespace entrymetadatatest;

using QMXWordCountPopoverTest = EntryMetadataFixture;
using QMXWeatherPopoverViewControllerTest = EntryMetadataFixture;

TEST_F(QMXWordCountPopoverTest, counts_words_and_characters_with_grouping)
{
    QString text;
    for (int i = 0; i < 1234; ++i)
        text += QStringLiteral("ab ");
    QMEntry* entry = makeEntry(text.trimmed());
    QMXWordCountPopover popover;
    popover.show();
    popover.setEntry(entry);
    EXPECT_EQ(popover.wordCountTextfield()->text(), QLocale().toString(1234) + QStringLiteral(" Words"));
    EXPECT_EQ(popover.characterCountTextField()->text(),
        QLocale().toString(qint64(entry->characterCount())) + QStringLiteral(" Characters"));
    EXPECT_EQ(entry->characterCount(), 1234 * 3 - 1) << "spaces count";
}

TEST_F(QMXWordCountPopoverTest, a_hidden_view_counts_only_when_shown_again)
{
    QMXWordCountPopover popover;
    popover.setEntry(makeEntry(QStringLiteral("one two")));
    EXPECT_TRUE(popover.wordCountTextfield()->text().isEmpty()) << "out of a window nothing is counted";
    popover.show();
    settle();
    EXPECT_EQ(popover.wordCountTextfield()->text(), QStringLiteral("2 Words"));
}

TEST_F(QMXWordCountPopoverTest, phrases_fall_back_to_the_plural)
{
    const struct {
        qint64 count;
        QString words;
        QString characters;
    } cases[] = {
        { 0, QStringLiteral("0 Words"), QStringLiteral("0 Characters") },
        { 1, QStringLiteral("1 Words"), QStringLiteral("1 Characters") },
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
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        double phase;
        const char* text;
    } cases[] = { { 0.5, ".5" }, { 0.254, ".25" }, { 0.255, ".26" }, { 0.999, "1" }, { 0.1, ".1" }, { 0.0, "0" } };
    for (const auto& c : cases)
        EXPECT_EQ(QMXWeatherPopoverViewController::moonPhaseValueText(c.phase), QString::fromLatin1(c.text)) << c.phase;
    QLocale::setDefault(QLocale::system());
}

TEST_F(QMXWeatherPopoverViewControllerTest, rows_show_only_what_the_entry_has)
{
    struct Case {
        const char* name;
        bool weather;
        QString conditions;
        QString moonCode;
        QString activity;
        std::optional<qint64> steps;
        bool expectWeather;
        bool expectMoon;
        bool expectActivity;
        QString expectConditions;
        QString expectSteps;
    };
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
        }
        if (c.expectActivity) {
            EXPECT_EQ(controller.activityTextField()->text(), c.activity) << c.name;
            EXPECT_EQ(controller.stepsTextField()->text(), c.expectSteps) << c.name;
        }
    }
}
