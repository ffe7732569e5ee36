// The widget host on a real X server: a widget of each kind shows the
// shared store's data in its window, the Streak widget follows a save of
// another process (the main application's reload request) within seconds,
// and a click hands the day's link to the desktop. Screenshots in the light
// appearance come from the host program, those in the dark one from a host
// in the test's own process with a dark palette.

#include "widgets-extension/QMDesktopWidgetWindow.h"
#include "widgets-extension/QMPlacedWidgets.h"
#include "widgets-extension/QMWidgetGalleryDialog.h"
#include "widgets-extension/QMWidgetHost.h"
#include "widgets-extension/QMWidgetTimelineRunner.h"
#include "widgets-extension/QMWidgetsExtension.h"

#include "widgets/QMWidgetManager.h"
#include "widgets/Today/TodayProvider.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptDay.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/ProcessTimeZone.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

using namespace platform::uitest;

namespace {

const QString kHostSuite = QStringLiteral("com.fernwright.quillmark-mac.widgets");

struct PlacedKind {
    const char* kind;
    QMWidgetFamily family;
    QPoint position;
    const char* title;
    const char* name;
};

// One of each kind, side by side on the 1280 × 800 screen.
const QList<PlacedKind>& placedKinds()
{
    static const QList<PlacedKind> kinds {
        { "com.fernwright.quillmark.widget.onThisDay", QMWidgetFamily::systemLarge, QPoint(20, 20), "On This Day",
            "on-this-day-large" },
        { "com.fernwright.quillmark.widget.today", QMWidgetFamily::systemMedium, QPoint(420, 20), "Today",
            "today-medium" },
        { "com.fernwright.quillmark.widget.streak", QMWidgetFamily::systemMedium, QPoint(420, 240), "Streak",
            "streak-medium" },
        { "com.fernwright.quillmark.widget.dailyPrompt", QMWidgetFamily::systemLarge, QPoint(820, 20), "Daily Prompt",
            "daily-prompt-large" },
    };
    return kinds;
}

QImage photo(const QColor& top, const QColor& bottom, QSize size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawEllipse(QPoint(size.width() * 2 / 3, size.height() / 3), size.height() / 6, size.height() / 6);
    return image;
}

QByteArray jpeg(const QImage& image, const std::optional<QDateTime>& taken = std::nullopt)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    if (!taken)
        return bytes;
    const QVariantMap exif { { platform::imagekeys::DateTimeOriginal,
        taken->toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) } };
    const QMResult<QByteArray> dated = platform::writeJPEGMetadata(bytes, { { platform::imagekeys::Exif, exif } });
    return dated ? *dated : bytes;
}

// A zone in which this run's moment falls near midday, the same for every
// test of the run: the widgets' day changes at midnight and On This Day's
// timeline then shows the coming day, so a run at a late hour would see
// tomorrow, not the fixture's day.
const char* middayZone()
{
    static const QByteArray zone = [] {
        int offset = 12 - QDateTime::currentDateTimeUtc().time().hour();
        if (offset > 12)
            offset -= 24;
        // The Etc zones count the other way: Etc/GMT-3 is three hours ahead.
        return offset == 0 ? QByteArray("Etc/GMT")
                           : QByteArray("Etc/GMT") + (offset > 0 ? "-" : "+") + QByteArray::number(std::abs(offset));
    }();
    return zone.constData();
}

class WidgetsDesktopTest : public ::testing::Test {
protected:
    // First, so that the store and the host program see the same zone.
    testsupport::ScopedProcessTimeZone m_zone { middayZone() };

    void SetUp() override
    {
        if (!xvfbUnavailableReason().isEmpty())
            return;
        ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
        context = &QMXDataModel::sharedDataModel()->mainContext();
        // One store for the tests of the program.
        static bool filled = false;
        if (!filled) {
            fillStore();
            writePictures();
            filled = true;
        }
        placeWidgets();
    }

    void fillStore()
    {
        const QDateTime now = QDateTime::currentDateTime();
        context->performAndWait([&] {
            QMJournal* journal = QMJournal::defaultJournalInContext(*context);
            const auto entry = [&](const QDateTime& date, const QString& text) {
                QMEntry* made = QMEntry::insertInManagedObjectContext(context);
                made->setJournal(journal);
                made->setCreationDate(date, QTimeZone::systemTimeZone());
                made->appendMarkdown(text, false);
                return made;
            };
            // Today and yesterday: a streak of two.
            entry(now.addSecs(-120), QStringLiteral("Walked to the lake."));
            entry(now.addDays(-1), QStringLiteral("Rain all day."));
            // This day in earlier years, with photos.
            const QList<QColor> shades { QColor(0x2f, 0x6b, 0x8f), QColor(0x8f, 0x5a, 0x2f), QColor(0x3f, 0x7f, 0x4a),
                QColor(0x7a, 0x3f, 0x7f) };
            int shade = 0;
            for (int years : { 2, 5, 9 }) {
                QMEntry* earlier = entry(now.addYears(-years), QStringLiteral("On this day, years ago."));
                for (int n = 0; n < (years == 5 ? 2 : 1); ++n) {
                    QMPhoto* picture = QMPhoto::insertInManagedObjectContext(context);
                    picture->setIdentifier(QStringLiteral("photo-%1-%2").arg(years).arg(n));
                    picture->setEntry(earlier);
                    picture->setOrderInEntryValue(n);
                    const QColor top = shades[shade++ % shades.size()];
                    picture->setThumbnail(
                        QMPhotoThumbnail::thumbnailWithThumbnailData(jpeg(photo(top, top.darker(220))), *context));
                }
            }
            // Three days of prompts, today's answered.
            const QStringList texts { QStringLiteral("What made you smile today?"),
                QStringLiteral("Describe a place where you feel calm."),
                QStringLiteral("Who would you like to thank this week?") };
            for (int day = 0; day < 3; ++day) {
                QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(context);
                prompt->setId(QStringLiteral("prompt-%1").arg(day));
                prompt->setContent(texts[day]);
                QMPromptSchedule* schedule = QMPromptSchedule::insertInManagedObjectContext(context);
                schedule->setId(QStringLiteral("schedule-%1").arg(day));
                schedule->setDate(QMPromptDay::dayString(now.addDays(-day)));
                schedule->setPrompt(prompt);
            }
            entry(now.addSecs(-60), QStringLiteral("Answering today's prompt."))
                ->setPromptID(QStringLiteral("prompt-0"));
            ASSERT_TRUE(context->save().ok());
        });
    }

    // Photos of the day the Today widget shows (the day before until 11:00).
    void writePictures()
    {
        pictures = QDir(home()).filePath(QStringLiteral("Pictures"));
        QDir().mkpath(pictures);
        qputenv("QUILLMARK_PHOTO_LIBRARY", pictures.toLocal8Bit());
        const QDate shown = TodayProvider::representedDate(QDateTime::currentDateTime()).date();
        const QList<std::pair<QColor, QColor>> looks { { QColor(0x4a, 0x90, 0xc2), QColor(0xe8, 0xc2, 0x7a) },
            { QColor(0x2e, 0x7d, 0x32), QColor(0xa5, 0xd6, 0xa7) },
            { QColor(0xc6, 0x28, 0x28), QColor(0xff, 0xcc, 0x80) } };
        for (int i = 0; i < looks.size(); ++i) {
            QFile file(QDir(pictures).filePath(QStringLiteral("IMG_%1.jpg").arg(i)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(jpeg(photo(looks[i].first, looks[i].second), QDateTime(shown, QTime(9 + 3 * i, 0))));
        }
    }

    void placeWidgets()
    {
        QMPlacedWidgets placed(*platform::UserDefaults::suite(kHostSuite));
        for (const QMPlacedWidget& earlier : placed.all())
            placed.remove(earlier.identifier);
        for (const PlacedKind& kind : placedKinds()) {
            QMPlacedWidget widget = placed.add(QString::fromLatin1(kind.kind), kind.family);
            widget.position = kind.position;
            placed.update(widget);
        }
    }

    static QString home() { return qEnvironmentVariable("QUILLMARK_HOME"); }

    // The host program, with xdg-open standing in to write down the links.
    void startHost(const QStringList& arguments = {})
    {
        opened = m_scratch.filePath(QStringLiteral("opened.txt"));
        QDir(m_scratch.path()).mkpath(QStringLiteral("bin"));
        QFile opener(m_scratch.filePath(QStringLiteral("bin/xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$QM_TEST_OPENED_FILE\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QM_TEST_OPENED_FILE"), opened);
        environment.insert(QStringLiteral("PATH"),
            m_scratch.filePath(QStringLiteral("bin")) + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_scratch.filePath(QStringLiteral("config")));
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(QStringLiteral(QM_WIDGETS_EXTENSION_PROGRAM), arguments);
        ASSERT_TRUE(host.waitForStarted(20'000));
    }

    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.terminate();
            if (!host.waitForFinished(10'000))
                host.kill();
        }
    }

    // The window of the host program whose title starts with `title` (the
    // desktop adds the program's name after it).
    static std::optional<QRect> windowNamed(const QString& title)
    {
        const ToolRun search = runTool(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^") + title });
        const QStringList ids = QString::fromUtf8(search.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (ids.isEmpty())
            return std::nullopt;
        const ToolRun geometry = runTool(
            QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), ids.last() });
        QHash<QString, int> values;
        for (const QString& line : QString::fromUtf8(geometry.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList pair = line.split(QLatin1Char('='));
            if (pair.size() == 2)
                values.insert(pair[0], pair[1].toInt());
        }
        if (values.value(QStringLiteral("WIDTH")) <= 1)
            return std::nullopt;
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }

    // What the screen shows in `area` once it has stopped changing.
    static QImage settledImage(const QRect& area)
    {
        QImage last = grabScreenImage(area);
        int steady = 0;
        waitUntil(
            [&] {
                // Steady means alike over a second, four looks apart.
                testsupport::letTimePass(std::chrono::milliseconds(250));
                const QImage now = grabScreenImage(area);
                steady = now == last ? steady + 1 : 0;
                last = now;
                return steady >= 4;
            },
            20'000);
        return last;
    }

    // The same once it shows more than one colour: a widget shows its
    // placeholder, a plain card, until its first timeline has come, which
    // takes seconds on a loaded machine. The last look when it never does.
    static QImage settledDrawnImage(const QRect& area)
    {
        QImage image;
        waitUntil(
            [&] {
                image = settledImage(area);
                return screenshotProblem(image).isEmpty();
            },
            40'000);
        return image;
    }

    // "Add Widget" with the medium Streak chosen, once its preview shows the store.
    static void galleryScreenshot(QMWidgetHost& host, const QString& name)
    {
        QMWidgetGalleryDialog* gallery = host.showGallery();
        ASSERT_TRUE(gallery);
        gallery->choose(QStringLiteral("com.fernwright.quillmark.widget.streak"), QMWidgetFamily::systemMedium);
        const QWidget* placeholder = gallery->preview();
        ASSERT_TRUE(showAndActivate(gallery));
        EXPECT_TRUE(waitUntil([&] { return gallery->preview() != placeholder; }, 15'000))
            << "the snapshot replaces the placeholder";
        const Screenshot shot = saveScreenshot(settledImage(gallery->frameGeometry()), QStringLiteral("widgets"), name);
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        gallery->close();
    }

    QStringList openedLinks() const
    {
        QFile file(opened);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    platform::ManagedObjectContext* context = nullptr;
    QString pictures;
    QString opened;
    QProcess host;

private:
    QTemporaryDir m_scratch;
};

TEST_F(WidgetsDesktopTest, each_widget_shows_the_store_and_the_streak_follows_a_save)
{
    QM_REQUIRE_XVFB();
    startHost();
    QHash<QString, QRect> windows;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const PlacedKind& kind : placedKinds()) {
                if (const std::optional<QRect> found = windowNamed(QString::fromLatin1(kind.title)))
                    windows.insert(QString::fromLatin1(kind.name), *found);
            }
            return windows.size() == placedKinds().size();
        },
        30'000))
        << "the four widget windows appear";
    for (const PlacedKind& kind : placedKinds()) {
        const QRect area = windows.value(QString::fromLatin1(kind.name));
        EXPECT_EQ(area.topLeft(), kind.position) << kind.name << ": the place it was left at";
        const Screenshot shot = saveScreenshot(settledDrawnImage(area), QStringLiteral("widgets"),
            QString::fromLatin1(kind.name) + QStringLiteral("-light"));
        EXPECT_TRUE(shot.ok()) << kind.name << ": " << shot.problem.toStdString();
    }
    QRect desktop;
    for (const QRect& area : std::as_const(windows))
        desktop |= area;
    saveScreenshot(
        settledImage(desktop.adjusted(-20, -20, 20, 20)), QStringLiteral("widgets"), QStringLiteral("desktop-light"));

    // Another process saves an entry for the day before yesterday, as the
    // main application does; its reload manager asks the Streak widget to
    // rebuild, and the streak grows from two days to three.
    const QRect streak = windows.value(QStringLiteral("streak-medium"));
    const QImage before = settledImage(streak);
    QMWidgetManager manager;
    manager.startObserving();
    context->performAndWait([&] {
        QMEntry* made = QMEntry::insertInManagedObjectContext(context);
        made->setJournal(QMJournal::defaultJournalInContext(*context));
        made->setCreationDate(QDateTime::currentDateTime().addDays(-2), QTimeZone::systemTimeZone());
        made->appendMarkdown(QStringLiteral("Written late, for the day before yesterday."), false);
        ASSERT_TRUE(context->save().ok());
    });
    QImage after;
    EXPECT_TRUE(waitUntil(
        [&] {
            after = grabScreenImage(streak);
            return after != before;
        },
        15'000))
        << "the Streak widget follows the save within seconds";
    const Screenshot shot
        = saveScreenshot(settledImage(streak), QStringLiteral("widgets"), QStringLiteral("streak-medium-after-save"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // A click on the rightmost day column opens today in the application.
    const QPoint today = streak.topLeft() + QPoint(streak.width() - streak.width() / 8, streak.height() * 3 / 4);
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(today.x()), QString::number(today.y()), QStringLiteral("click"),
            QStringLiteral("1") })
                    .ok());
    ASSERT_TRUE(waitUntil([&] { return !openedLinks().isEmpty(); }, 10'000));
    EXPECT_EQ(openedLinks().first(),
        QStringLiteral("quillmark://open?date=") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral("&source=streakWidget"));
}

TEST_F(WidgetsDesktopTest, holding_return_on_a_widget_opens_its_link_once)
{
    QM_REQUIRE_XVFB();
    startHost();
    ASSERT_TRUE(waitUntil([&] { return windowNamed(QStringLiteral("Today")).has_value(); }, 30'000));
    const ToolRun search = runTool(
        QStringLiteral("xdotool"), { QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Today") });
    const QStringList ids = QString::fromUtf8(search.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(ids.isEmpty());
    ASSERT_TRUE(
        runTool(QStringLiteral("xdotool"), { QStringLiteral("windowfocus"), QStringLiteral("--sync"), ids.last() })
            .ok());
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"), { QStringLiteral("keydown"), QStringLiteral("Return") }).ok());
    // The key is held as a user holds it: the server repeats it meanwhile,
    // and nothing tells when enough repeats came.
    testsupport::letTimePass(std::chrono::milliseconds(1500));
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"), { QStringLiteral("keyup"), QStringLiteral("Return") }).ok());
    ASSERT_TRUE(waitUntil([&] { return !openedLinks().isEmpty(); }, 10'000)) << "Return opened nothing";
    // Links a repeat would open come within moments of the release.
    testsupport::letTimePass(std::chrono::milliseconds(1000));
    EXPECT_EQ(openedLinks(), QStringList { QStringLiteral("quillmark://open?date=today&source=todayWidget") });
}

TEST_F(WidgetsDesktopTest, add_widget_without_a_running_host_shows_the_gallery_and_the_host_stays_while_it_is_open)
{
    QM_REQUIRE_XVFB();
    const std::shared_ptr<platform::UserDefaults> suite = platform::UserDefaults::suite(kHostSuite);
    QMPlacedWidgets placed(*suite);
    for (const QMPlacedWidget& earlier : placed.all())
        placed.remove(earlier.identifier);
    ASSERT_TRUE(suite->synchronize());

    // As the menu's "Add Widget…" starts it: nothing placed, no host running.
    startHost({ QStringLiteral("--add-widget") });
    ASSERT_TRUE(waitUntil(
        [&] { return windowNamed(QStringLiteral("Add Widget")).has_value() || host.state() == QProcess::NotRunning; },
        30'000));
    ASSERT_EQ(host.state(), QProcess::Running) << "the host ended (status " << host.exitCode() << ") without a window";
    const std::optional<QRect> gallery = windowNamed(QStringLiteral("Add Widget"));
    ASSERT_TRUE(gallery) << "no gallery";
    // A while later the gallery and the host are still there: a host that
    // left early would have ended by then.
    testsupport::letTimePass(std::chrono::milliseconds(1500));
    EXPECT_EQ(host.state(), QProcess::Running) << "the host ended with the gallery open";

    // Return adds the gallery's first widget; the host stays for it.
    const ToolRun activate = runTool(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Add Widget"),
            QStringLiteral("windowactivate"), QStringLiteral("--sync") });
    ASSERT_TRUE(activate.ok());
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") }).ok());
    ASSERT_TRUE(waitUntil(
        [&] {
            suite->synchronize();
            return QMPlacedWidgets(*suite).all().size() == 1;
        },
        20'000))
        << "the chosen widget was not placed";
    EXPECT_TRUE(waitUntil([&] { return !windowNamed(QStringLiteral("Add Widget")).has_value(); }, 10'000))
        << "the gallery stays after Return";
    testsupport::letTimePass(std::chrono::milliseconds(1500));
    EXPECT_EQ(host.state(), QProcess::Running) << "the host ended while a widget is shown";
}

TEST_F(WidgetsDesktopTest, the_widgets_in_the_dark_appearance)
{
    QM_REQUIRE_XVFB();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    const QPalette light = QApplication::palette();
    QApplication::setPalette(dark);
    QMWidgetHost::Environment environment;
    {
        QMWidgetHost inProcess(QMWidgetsExtension().body(), *platform::UserDefaults::suite(kHostSuite), environment);
        inProcess.start();
        ASSERT_EQ(inProcess.windows().size(), placedKinds().size());
        for (QMDesktopWidgetWindow* window : inProcess.windows()) {
            const QString kind = window->placement().kind;
            const auto placed = std::find_if(placedKinds().begin(), placedKinds().end(),
                [&](const PlacedKind& k) { return kind == QLatin1String(k.kind); });
            ASSERT_NE(placed, placedKinds().end());
            ASSERT_TRUE(waitUntil(
                [&] { return window->isVisible() && window->view() && window->runner()->timelinesReceived() > 0; },
                30'000))
                << placed->name << ": no timeline came";
            const Screenshot shot = saveScreenshot(settledDrawnImage(window->frameGeometry()),
                QStringLiteral("widgets"), QString::fromLatin1(placed->name) + QStringLiteral("-dark"));
            EXPECT_TRUE(shot.ok()) << placed->name << ": " << shot.problem.toStdString();
        }
        galleryScreenshot(inProcess, QStringLiteral("add-widget-dark"));
    }
    QApplication::setPalette(light);
    QMWidgetHost inProcess(QMWidgetsExtension().body(), *platform::UserDefaults::suite(kHostSuite), environment);
    inProcess.start();
    galleryScreenshot(inProcess, QStringLiteral("add-widget-light"));
}

} // namespace
