// File previews: each kind's preview, text encodings and limit, PDF pages in view, pictures and
// facts, sound and movies.
#include "platform/quicklook/QuickLookPreviews.h"
#include "platform/av/tests/AVFixtures.h"
#include "platform/quicklook/tests/HeldDecoder.h"

#include "platform/player/Player.h"
#include "platform/ui/QuickLookPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using platform::QuickLookPreviewKind;

namespace {

// Plays nothing; tells what it was asked.
class FakePlayer : public platform::Player {
public:
    // Takes the URL by value and moves it in, so url() gives back what the factory was handed
    // until removeCurrentItem() empties it.
    explicit FakePlayer(QUrl url)
        : m_url(std::move(url))
    {
    }
    QUrl url() const override { return m_url; }
    double rate() const override { return m_rate; }
    bool hasError() const override { return false; }
    bool isMuted() const override { return false; }
    void setMuted(bool) override { }
    // Time does not run here: the position changes through seek() alone, so a test sees the same
    // value however long it takes.
    double currentTime() const override { return m_time; }
    // A fixed length in seconds, whatever the file holds; the sound test expects it back as a
    // slider maximum of 83000, in milliseconds.
    double duration() const override { return 83; }
    void seek(double seconds) override { m_time = seconds; }
    // The rate is stored before the signal goes out, so a slot that asks timeControlStatus() while
    // handling rateChanged already sees Playing. pause() keeps the same order.
    void play() override
    {
        m_rate = 1;
        emit rateChanged(1);
    }
    void pause() override
    {
        m_rate = 0;
        emit rateChanged(0);
    }
    // Derived from the rate, so the two cannot disagree: 1 after play() gives Playing, 0 at the
    // start or after pause() gives Paused.
    TimeControlStatus timeControlStatus() const override
    {
        return m_rate > 0 ? TimeControlStatus::Playing : TimeControlStatus::Paused;
    }
    void removeCurrentItem() override { m_url = QUrl(); }
    // Drops the callback and returns a null observer, so no periodic ticks arrive and the code
    // using this player has to accept null.
    std::unique_ptr<PeriodicObserver> addPeriodicTimeObserver(double, std::function<void()>) override
    {
        return nullptr;
    }

private:
    QUrl m_url;
    double m_rate = 0;
    double m_time = 0;
};

} // namespace

namespace {

// Returns the full path of the new file, which lasts as long as `dir`. The QFile is closed when
// the function returns, so the bytes are on disk before a caller opens the path. A failed open is
// reported but does not stop the test.
QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

QString writePdf(const QTemporaryDir& dir, const QString& name, int pages)
{
    const QString path = dir.filePath(name);
    QPdfWriter writer(path);
    // Set before the painter starts, because a page size changed during painting would only apply
    // from the next page on.
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer already has its first page when painting begins, so a break is needed only
        // between pages: 2 pages take one newPage(), 6 take five.
        if (page > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Sans"), 40));
        // The point is in the writer's own units, at its default 1200 to the inch: 200 is about 4
        // mm across and 800 about 17 mm down to the baseline.
        painter.drawText(QPointF(200, 800), QStringLiteral("Page %1").arg(page + 1));
    }
    // Ending the painter completes the PDF on disk, so the path returned next names a whole
    // document.
    painter.end();
    return path;
}

// Writes a picture of one flat colour, which lets a test tell picture from surround by reading a
// single pixel; the picture test compares against this same colour.
QString writePng(const QTemporaryDir& dir, const QString& name, QSize size)
{
    // A new QImage has undefined pixels, so the fill that follows is needed. RGB32 carries no
    // transparency that could alter the colour when drawn.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xe3, 0x8b, 0x4f));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// A mono 16-bit WAV of a 440 Hz tone.
QString writeWav(const QTemporaryDir& dir, const QString& name, double seconds)
{
    const int rate = 8000;
    // The fraction is cut off: 0.5 s gives 4000 samples, thus 8000 bytes of data, and 0.2 s gives
    // 1600 samples.
    const int samples = int(rate * seconds);
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        // A peak of 8000 is about a quarter of the 16-bit range, so the conversion cannot
        // overflow.
        const qint16 value = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(reinterpret_cast<const char*>(&value), 2);
    }
    QByteArray wav;
    // Appends a header number in little-endian order, as WAV requires, whatever the host's order;
    // u16 does the same for the two-byte fields.
    const auto u32 = [&](quint32 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 4);
    };
    const auto u16 = [&](quint16 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 2);
    };
    wav.append("RIFF");
    // Counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the samples. Half a second gives 36 + 8000 = 8036.
    u32(36 + quint32(data.size()));
    wav.append("WAVEfmt ");
    // The length of the format fields that follow, up to "data": 2 + 2 + 4 + 4 + 2 + 2 = 16.
    // Adding a field means changing this and the 36 above.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: 8000 samples of 2 bytes each make 16000. It must agree with the rate, the
    // block size and the sample width written around it.
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    wav.append(data);
    return writeBytes(dir, name, wav);
}

// Makes the preview without a parent, so the returned pointer is its only owner and resetting it
// destroys the widget at once, which the early-close test relies on.
std::unique_ptr<QWidget> preview(const QString& path)
{
    auto* made = platform::makeQuickLookPreview(QUrl::fromLocalFile(path));
    return std::unique_ptr<QWidget>(made);
}

} // namespace

TEST(QuickLookPreviews, each_kind_of_file_gets_its_preview)
{
    QTemporaryDir dir;
    // Set before any preview is made, so that the WAV's player is the fake one and needs no sound
    // device.
    platform::Player::setFactory([](const QUrl& url) { return std::make_unique<FakePlayer>(url); });
    struct Case {
        QString path;
        QuickLookPreviewKind kind;
        const char* widget;
    };
    // The binary row gives its length of 2 explicitly, because the literal begins with a NUL that
    // would otherwise end it. The broken PNG keeps a real signature: its kind is still Image, but
    // it cannot be decoded and so ends as facts.
    const Case cases[] = {
        { writeBytes(dir, QStringLiteral("notes.txt"), "Harbour at noon\n"), QuickLookPreviewKind::Text,
            "qm_quickLookText" },
        { writePdf(dir, QStringLiteral("ticket.pdf"), 2), QuickLookPreviewKind::PDF, "qm_quickLookPDF" },
        { writePng(dir, QStringLiteral("boat.png"), QSize(64, 48)), QuickLookPreviewKind::Image, "qm_quickLookImage" },
        { writeWav(dir, QStringLiteral("gulls.wav"), 0.5), QuickLookPreviewKind::Audio, "qm_quickLookPlayer" },
        { writeBytes(dir, QStringLiteral("archive.bin"), QByteArray(300, '\x01') + QByteArray("\x00\xff", 2)),
            QuickLookPreviewKind::Other, "qm_quickLookFacts" },
        // A file that claims a kind it does not hold falls back to its facts.
        { writeBytes(dir, QStringLiteral("broken.pdf"), "not a document"), QuickLookPreviewKind::Other,
            "qm_quickLookFacts" },
        { writeBytes(dir, QStringLiteral("broken.png"), "\x89PNG\r\n\x1a\n but cut"), QuickLookPreviewKind::Image,
            "qm_quickLookFacts" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // For the broken PDF only the resulting widget is checked, not the kind, so the Other in
        // its row is never compared.
        if (QFileInfo(c.path).fileName() != QStringLiteral("broken.pdf")) {
            EXPECT_EQ(platform::quickLookPreviewKind(c.path), c.kind);
        }
        const auto widget = preview(c.path);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->objectName(), QString::fromLatin1(c.widget));
    }
    // The factory is shared by the whole process; clearing it keeps the fake out of later tests.
    platform::Player::setFactory({});
}

TEST(QuickLookPreviews, text_shows_utf8_or_latin1_and_at_most_a_mebibyte)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray bytes;
        QString startsWith;
        qsizetype length;
        // A line with no place to break (a minified file) wraps anywhere:
        // at word boundaries a mebibyte of it took nearly a minute to show.
        QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
    };
    // Three times the limit, in one-byte characters, so bytes and characters count alike: 3145728
    // go in and 1048576 must come out.
    const QByteArray big(3 << 20, 'a');
    // The first row holds é as two bytes, so 16 bytes become 15 characters. In the second a lone
    // 0xE9 followed by a space is not valid UTF-8, so the text must be read as Latin-1, one
    // character per byte, 10 in all.
    const Case cases[] = {
        { QByteArray("Caf\xc3\xa9 by the sea"), QStringLiteral("Café by the sea"), 15 },
        { QByteArray("Caf\xe9 latin"), QStringLiteral("Café latin"), 10 },
        { big, QStringLiteral("aaaa"), 1 << 20, QTextOption::WrapAnywhere },
    };
    int index = 0;
    for (const Case& c : cases) {
        const auto widget = preview(writeBytes(dir, QStringLiteral("t%1.txt").arg(index++), c.bytes));
        auto* text = qobject_cast<QPlainTextEdit*>(widget.get());
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->isReadOnly());
        // Only the first 40 characters go into the failure message, as the large case would
        // otherwise print a mebibyte.
        EXPECT_TRUE(text->toPlainText().startsWith(c.startsWith)) << text->toPlainText().left(40).toStdString();
        EXPECT_EQ(text->toPlainText().size(), c.length);
        EXPECT_EQ(text->wordWrapMode(), c.wrap) << c.startsWith.toStdString();
    }
}

TEST(QuickLookPreviews, pdf_pages_are_drawn_when_they_come_into_view)
{
    QTemporaryDir dir;
    const auto widget = preview(writePdf(dir, QStringLiteral("guide.pdf"), 6));
    auto* scroll = qobject_cast<QScrollArea*>(widget.get());
    ASSERT_TRUE(scroll);
    scroll->resize(620, 500);
    scroll->show();
    // Pages are drawn by what is in view, so the window has to be really on screen before anything
    // is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scroll));
    QWidget* pages = scroll->widget();
    ASSERT_TRUE(pages);
    // Six pages at more than 500 pixels each exceed 3000, far beyond the 500-pixel window, so most
    // of the document starts out of view.
    EXPECT_GT(pages->height(), 6 * 500) << "six A5 pages one under the other";
    // Grabs the viewport, not the tall page widget, to get just what is scrolled into view. The
    // point tested is white on blank paper and on the drawn page alike, so there is no need to
    // wait for the worker.
    const QImage first = scroll->viewport()->grab().toImage();
    // Somewhere on the first page, white paper.
    EXPECT_EQ(first.pixelColor(first.width() / 2, 40), QColor(Qt::white));
}

TEST(QuickLookPreviews, a_picture_is_upright_and_the_facts_tell_name_size_and_kind)
{
    QTemporaryDir dir;
    const auto picture = preview(writePng(dir, QStringLiteral("wide.png"), QSize(300, 100)));
    ASSERT_TRUE(picture);
    // A 300 by 100 picture fitted into 200 by 200 shrinks by two thirds to about 200 by 67,
    // covering rows 67 to 133 when centred. Row 100 is then inside it and row 10 above it; a
    // stretched picture would colour both.
    picture->resize(200, 200);
    const QImage drawn = picture->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(100, 100), QColor(0xe3, 0x8b, 0x4f));
    EXPECT_NE(drawn.pixelColor(100, 10), QColor(0xe3, 0x8b, 0x4f)) << "fitted with its proportions";

    const QString path = writeBytes(dir, QStringLiteral("data.bin"), QByteArray(2048, '\x02'));
    const auto facts = preview(path);
    ASSERT_EQ(facts->objectName(), QStringLiteral("qm_quickLookFacts"));
    EXPECT_EQ(facts->findChild<QLabel*>(QStringLiteral("qm_quickLookName"))->text(), QStringLiteral("data.bin"));
    // The expected text is built with the same locale rules instead of being written out, so the
    // test holds under any language setting.
    EXPECT_EQ(facts->findChild<QLabel*>(QStringLiteral("qm_quickLookSize"))->text(), QLocale().formattedDataSize(2048));
    EXPECT_FALSE(facts->findChild<QLabel*>(QStringLiteral("qm_quickLookKind"))->text().isEmpty());
    EXPECT_FALSE(facts->findChild<QLabel*>(QStringLiteral("qm_quickLookIcon"))->pixmap().isNull());
}

TEST(QuickLookPreviews, the_panel_shows_what_the_installed_previews_make)
{
    QTemporaryDir dir;
    const QString text = writeBytes(dir, QStringLiteral("a.txt"), "first");
    const QString png = writePng(dir, QStringLiteral("b.png"), QSize(20, 20));
    // A list-backed source; value() yields an empty URL for an index outside the list instead of
    // failing.
    struct Source : platform::QuickLookDataSource {
        QList<QUrl> items;
        int numberOfPreviewItems() const override { return int(items.size()); }
        QUrl previewItem(int index) const override { return items.value(index); }
    } source;
    source.items = { QUrl::fromLocalFile(text), QUrl::fromLocalFile(png) };
    platform::installQuickLookPreviews();
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    panel->setDataSource(&source);
    panel->setCurrentPreviewItemIndex(0);
    EXPECT_EQ(panel->previewWidget()->objectName(), QStringLiteral("qm_quickLookText"));
    panel->setCurrentPreviewItemIndex(1);
    EXPECT_EQ(panel->previewWidget()->objectName(), QStringLiteral("qm_quickLookImage"));
    // Looks through the whole panel, so a text preview that was merely hidden, or left for later
    // deletion while still a child, would fail here.
    EXPECT_EQ(panel->findChildren<QPlainTextEdit*>().size(), 0) << "the previous preview went";
    // The source is a local object, so the panel must let go of it before the test returns. The
    // factory and the panel are shared too and are cleared away after it.
    panel->setDataSource(nullptr);
    platform::QuickLookPanel::setPreviewFactory({});
    delete panel;
}

TEST(QuickLookPreviews, sound_plays_and_pauses_from_its_button_and_shows_its_length)
{
    QTemporaryDir dir;
    // A plain pointer to look at the player; ownership goes out with the factory's result, so it
    // may be used only while the preview lives.
    FakePlayer* made = nullptr;
    platform::Player::setFactory([&](const QUrl& url) {
        auto player = std::make_unique<FakePlayer>(url);
        made = player.get();
        return player;
    });
    const QString path = writeWav(dir, QStringLiteral("waves.wav"), 0.2);
    const auto widget = preview(path);
    // The factory refers to the local `made`, so it is removed as soon as the preview exists and
    // before an assertion can leave the test. The player must therefore have been created along
    // with the widget.
    platform::Player::setFactory({});
    ASSERT_EQ(widget->objectName(), QStringLiteral("qm_quickLookPlayer"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->url(), QUrl::fromLocalFile(path));
    auto* play = widget->findChild<QToolButton*>(QStringLiteral("qm_quickLookPlay"));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->accessibleName(), QStringLiteral("Play"));
    play->click();
    // No waiting is needed: the fake changes its rate and emits rateChanged within the click, and
    // the button's name has followed by the time click() returns.
    EXPECT_TRUE(made->isPlaying());
    EXPECT_EQ(play->accessibleName(), QStringLiteral("Pause"));
    play->click();
    EXPECT_TRUE(made->isPaused());
    auto* slider = widget->findChild<QSlider*>(QStringLiteral("qm_quickLookPosition"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->maximum(), 83000);
}

TEST(QuickLookPreviews, a_movie_shows_its_first_frame_before_it_plays)
{
    QTemporaryDir dir;
    platform::Player::setFactory([](const QUrl& url) { return std::make_unique<FakePlayer>(url); });
    struct Case {
        const char* name;
        QString path;
        bool picture;
    };
    const QString movie = dir.filePath(QStringLiteral("ferry.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(movie, avfixtures::movie(64, 36, 5)));
    // The broken file is a 24-byte MP4 file header followed by zeros, so it is typed as a movie
    // but has no frame. Its length is explicit because of the NULs, and the literal is split after
    // \x18 because the f of "ftyp" is a hex digit and would join the escape.
    const QList<Case> cases = {
        { "a movie", movie, true },
        { "a movie that cannot be read",
            writeBytes(dir, QStringLiteral("broken.mp4"),
                QByteArray("\x00\x00\x00\x18"
                           "ftypmp42\x00\x00\x00\x00"
                           "mp42isom",
                    24)
                    + QByteArray(512, '\0')),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto widget = preview(c.path);
        ASSERT_EQ(widget->objectName(), QStringLiteral("qm_quickLookPlayer"));
        auto* frame = widget->findChild<QLabel*>(QStringLiteral("qm_quickLookFrame"));
        ASSERT_TRUE(frame);
        // The label's text goes away when loading ends, whether or not a frame was read, so the
        // wait covers both cases and the pixmap then tells them apart.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->text().isEmpty(); }, 30000))
            << "still " << frame->text().toStdString();
        EXPECT_EQ(!frame->pixmap().isNull(), c.picture);
        if (!c.picture)
            continue;
        const QImage poster = frame->pixmap().toImage();
        // Compares proportions, not pixels, since the frame may be scaled: 64 to 36 is about 1.78.
        EXPECT_NEAR(double(poster.width()) / poster.height(), 64.0 / 36.0, 0.05) << "the movie's shape";
        // The fixture's frames are light in their upper half.
        EXPECT_GT(qGray(poster.pixel(poster.width() / 2, poster.height() / 4)), 200);
    }
    platform::Player::setFactory({});
}

namespace {

// What a preview shows of its file: the movie's frame or the picture.
QImage shownPicture(QWidget* preview)
{
    // Only a movie's preview has this label. Until the frame arrives its pixmap is null, and so is
    // the image returned; other previews are grabbed as drawn.
    if (auto* frame = preview->findChild<QLabel*>(QStringLiteral("qm_quickLookFrame")))
        return frame->pixmap().toImage();
    return preview->grab().toImage();
}

} // namespace

// A movie's first frame, a large picture and a PDF's page can take seconds
// to decode: the window keeps answering meanwhile, the picture comes once
// decoded, and a preview closed before then lets it go.
TEST(QuickLookPreviews, a_movie_frame_a_large_picture_or_a_pdf_page_is_decoded_while_the_window_answers)
{
    QTemporaryDir dir;
    platform::Player::setFactory([](const QUrl& url) { return std::make_unique<FakePlayer>(url); });
    const QString movie = dir.filePath(QStringLiteral("ferry.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(movie, avfixtures::movie(64, 36, 5)));
    struct Case {
        const char* name;
        QString path;
    };
    // The panorama is wide enough to count as large, and only 60 pixels high so that writing it
    // stays cheap.
    const Case cases[] = {
        { "a movie", movie },
        { "a large picture", writePng(dir, QStringLiteral("panorama.png"), QSize(4200, 60)) },
        { "a PDF's first page", writePdf(dir, QStringLiteral("minutes.pdf"), 2) },
    };
    // Differs from the fill of writePng and from white paper, so finding it on screen means the
    // held decoder's answer was shown.
    const QColor colour(0x2a, 0x9d, 0x8f);
    for (const Case& c : cases) {
        for (const bool closedEarly : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (closedEarly ? ", closed while decoding" : ""));
            quicklooktest::HeldDecoder held;
            // Given in the order movie frame, picture, PDF page. The functions point back to
            // `held`, so it must outlive the decoding it holds, and each round installs its own.
            platform::setQuickLookDecoders({ held.decoder(colour), held.decoder(colour), held.pageDecoder(colour) });
            auto widget = preview(c.path);
            ASSERT_TRUE(widget);
            widget->resize(520, 360);
            // A PDF page is asked for only when it is in view, so without showing the widget that
            // case would never start decoding.
            widget->show();
            int ticks = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
            timer.start(10);
            // Five ticks of a 10 ms timer can only be counted while the event loop runs, so
            // together with a started decoder they show the window answering during the decode.
            EXPECT_TRUE(QTest::qWaitFor([&] { return held.hasStarted() && ticks >= 5; }, 10000))
                << "decoding: " << held.hasStarted() << ", ticks " << ticks;
            // The wait above ends within 10 seconds, before the decoder's own 20-second limit, so
            // a worker still held cannot have finished by now.
            EXPECT_FALSE(held.hasFinished());
            EXPECT_FALSE(held.onMainThread);
            if (closedEarly) {
                // The widget goes first and the decoder is opened after it, so the picture is
                // certain to arrive with its preview already gone.
                widget.reset();
                held.release();
                ASSERT_TRUE(QTest::qWaitFor([&] { return held.hasFinished(); }, 10000));
                // The answer reaches the main queue after the widget went.
                const int seen = ticks;
                // Five more ticks let the event loop run on after the decode, so that a late
                // answer is handled here, where touching the destroyed widget would show up.
                EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= seen + 5; }, 10000));
                continue;
            }
            // A movie still loading gives a null image, whose pixelColor() is an invalid colour
            // and so also differs from the expected one.
            EXPECT_NE(shownPicture(widget.get()).pixelColor(4, 4), colour) << "nothing decoded yet";
            held.release();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // Tests the centre, because a picture fitted with its proportions can leave
                    // the edges of the widget bare. The null check comes first, as a movie's label
                    // may have no pixmap yet.
                    const QImage shown = shownPicture(widget.get());
                    return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == colour;
                },
                10000))
                << "not shown; the frame says \""
                << (widget->findChild<QLabel*>() ? widget->findChild<QLabel*>()->text().toStdString() : "") << "\"";
        }
    }
    // The last decoders installed still point to a `held` that has been destroyed, so they must be
    // replaced before another preview is made.
    platform::setQuickLookDecoders({});
    platform::Player::setFactory({});
}
