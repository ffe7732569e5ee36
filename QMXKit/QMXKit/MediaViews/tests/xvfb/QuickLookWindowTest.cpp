// The shared preview panel in a real window on an X server, as the kit
// installs it: a text, a PDF, a picture, a recording, a movie and a file
// of no known kind, stepped through with the arrow keys (xdotool). The
// movie is a real one, written for the test, and shows its first frame.
// Screenshots of each go to docs/screenshots/media/.

#include "platform/av/tests/AVFixtures.h"
#include "platform/player/Player.h"
#include "platform/ui/QuickLookPanel.h"
#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::uitest;

namespace {

// QFile closes the file in its destructor as this returns, so the caller gets a path whose bytes
// are already written out. A file that can't be opened is recorded as a failure without ending the
// test, since gtest's ASSERT macros can't be used in a function that returns a value.
QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

QString writePdf(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("ferry-timetable.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // Declared after the writer so that it is destroyed first: the painter has to finish the
    // document while the writer still exists.
    QPainter painter(&writer);
    // The first page is there as soon as painting begins, so newPage() comes only before pages 2
    // and 3. Calling it for page 0 as well would leave an empty page in front.
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Sans"), 28));
        // Positions are in the writer's own units. At QPdfWriter's default resolution of 1200 dots
        // an inch, x = 300 is a quarter of an inch in, and the 2400 wide bar below is two inches
        // long.
        painter.drawText(QPointF(300, 700), QStringLiteral("Ferry timetable — page %1").arg(page + 1));
        painter.fillRect(QRectF(300, 900, 2400, 60), QColor(0x33, 0x9b, 0xcb));
    }
    return path;
}

QString writePicture(const QTemporaryDir& dir)
{
    // A QImage made from a size holds undefined pixels, so the first fillRect has to cover all of
    // it.
    QImage image(640, 420, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0x5c, 0xa8, 0xd8));
    painter.fillRect(QRect(0, 280, 640, 140), QColor(0x2e, 0x6b, 0x8e));
    painter.setBrush(QColor(0xf4, 0xc4, 0x30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(480, 110), 50, 50);
    // Ends painting before the image is saved; the painter would otherwise still be active on it.
    painter.end();
    const QString path = dir.filePath(QStringLiteral("harbour.png"));
    EXPECT_TRUE(image.save(path));
    return path;
}

QString writeWav(const QTemporaryDir& dir)
{
    const int rate = 8000;
    QByteArray data;
    // Two seconds of a 440 Hz tone: 8000 * 2 = 16000 samples of two bytes each, 32000 bytes in
    // all. The peak of 6000 stays well inside the 16-bit limit of 32767.
    for (int i = 0; i < rate * 2; ++i) {
        const qint16 value = qint16(6000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(reinterpret_cast<const char*>(&value), 2);
    }
    QByteArray wav("RIFF");
    // These two helpers append a number in little-endian order, as RIFF wants it, whatever the
    // byte order of the machine.
    const auto u32 = [&](quint32 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 4);
    };
    const auto u16 = [&](quint16 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 2);
    };
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk,
    // 8 of the data chunk's header, then the samples. Here that is 36 + 32000 = 32036.
    u32(36 + quint32(data.size()));
    // The trailing space belongs to the chunk's name, which must be four characters long.
    wav.append("WAVEfmt ");
    // The format chunk, 16 bytes long: PCM, one channel, the sample rate, bytes per second (8000 *
    // 2 = 16000), bytes per sample frame and bits per sample. The last four must agree with the
    // sample loop above; change them together.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    wav.append(data);
    return writeBytes(dir, QStringLiteral("gulls.wav"), wav);
}

// A short movie of a harbour at dusk (the sun going down over the water),
// 320 x 180 at 10 frames a second, encoded by FFmpeg.
QString writeMovie(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("ferry.mp4"));
    const int width = 320;
    const int height = 180;
    const int frames = 30;
    auto configure = [&](AVCodecContext& encoder, AVStream&) {
        encoder.width = width;
        encoder.height = height;
        encoder.pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is a tenth of a second, so a frame's index can serve as its timestamp: frame 7
        // is due at 0.7 s, and the 30 frames last three seconds.
        encoder.time_base = AVRational { 1, 10 };
        encoder.framerate = AVRational { 10, 1 };
        encoder.gop_size = 5;
        // Asks for a fixed quality instead of a bit rate. The value is given in FFmpeg's lambda
        // units, hence the factor, and is repeated on each frame in the fill step below.
        encoder.flags |= AV_CODEC_FLAG_QSCALE;
        encoder.global_quality = FF_QP2LAMBDA * 2;
    };
    auto fill = [&](AVCodecContext& encoder, AVFrame& frame, int index) {
        frame.format = encoder.pix_fmt;
        frame.width = width;
        frame.height = height;
        frame.pts = index;
        frame.quality = encoder.global_quality;
        // The format and size must be set before this call, which works out the planes' sizes from
        // them. Returning false reports that the frame could not be made.
        if (av_frame_get_buffer(&frame, 0) < 0)
            return false;
        QImage picture(width, height, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(0xf0, 0x9a, 0x5a));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xfb, 0xd3, 0x4c));
        // Painted before the water so that the sun sinks behind it. Its lower edge is at 84 +
        // index, which reaches the waterline at 110 with frame 26; in the last frame, 29, three
        // rows are hidden.
        painter.drawEllipse(QPoint(220, 60 + index), 24, 24);
        painter.fillRect(QRect(0, 110, width, 70), QColor(0x2e, 0x4f, 0x7a));
        // The ferry's underside rests on the waterline (96 + 14 = 110) and it moves two pixels a
        // frame, from x = 40 to x = 98.
        painter.fillRect(QRect(40 + index * 2, 96, 70, 14), QColor(0x33, 0x33, 0x33));
        painter.end();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb rgb = picture.pixel(x, y);
                // Luma in the limited range: black gives 16 and white 16 + 56228 / 256 = 235. Rows
                // are stepped by linesize, not by width, because FFmpeg may pad each row.
                frame.data[0][y * frame.linesize[0] + x]
                    = uint8_t(16 + (66 * qRed(rgb) + 129 * qGreen(rgb) + 25 * qBlue(rgb) + 128) / 256);
            }
        // In 4:2:0 the two colour planes have half the width and height, so one pixel, the top
        // left, stands for each block of 2 x 2. Greys give 128 in both planes because the factors
        // add up to zero. The water (46, 79, 122) gives 152 and 112, towards blue and away from
        // red.
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                const QRgb rgb = picture.pixel(x * 2, y * 2);
                frame.data[1][y * frame.linesize[1] + x]
                    = uint8_t(128 + (-38 * qRed(rgb) - 74 * qGreen(rgb) + 112 * qBlue(rgb) + 128) / 256);
                frame.data[2][y * frame.linesize[2] + x]
                    = uint8_t(128 + (112 * qRed(rgb) - 94 * qGreen(rgb) - 18 * qBlue(rgb) + 128) / 256);
            }
        return true;
    };
    EXPECT_TRUE(avfixtures::detail::writeFile(path, "mp4", AV_CODEC_ID_MPEG4, frames, configure, fill));
    return path;
}

// Qt's FFmpeg media plugin keeps the codec options of every source it
// opens, which the leak checker of these runs reports; the recording and
// the movie play through a player that only counts instead.
class CountingPlayer : public platform::Player {
public:
    explicit CountingPlayer(QUrl url)
        : m_url(std::move(url))
    {
    }
    QUrl url() const override { return m_url; }
    double rate() const override { return m_rate; }
    bool hasError() const override { return false; }
    bool isMuted() const override { return false; }
    void setMuted(bool) override { }
    // No clock runs here: the position is a fixed 0.5 s of the 2 s while playing and 0 when
    // paused, so playback never reaches its end.
    double currentTime() const override { return m_rate > 0 ? 0.5 : 0; }
    double duration() const override { return 2; }
    void seek(double) override { }
    void play() override
    {
        // The rate is set before the signal goes out, so a slot that asks for rate() or
        // timeControlStatus() sees the new state.
        m_rate = 1;
        ++plays;
        emit rateChanged(1);
    }
    void pause() override
    {
        m_rate = 0;
        emit rateChanged(0);
    }
    TimeControlStatus timeControlStatus() const override
    {
        return m_rate > 0 ? TimeControlStatus::Playing : TimeControlStatus::Paused;
    }
    void removeCurrentItem() override { m_url = QUrl(); }
    std::unique_ptr<PeriodicObserver> addPeriodicTimeObserver(double, std::function<void()>) override
    {
        // No observer is made and the callback is dropped, so this player never reports progress.
        return nullptr;
    }
    // Shared by all instances, because the players are created through the factory and the test
    // holds none of them itself.
    static inline int plays = 0;

private:
    QUrl m_url;
    double m_rate = 0;
};

// The panel's list of files. An index out of range gives an empty URL, as QList::value() falls
// back to a default instead of asserting.
struct Files : platform::QuickLookDataSource {
    QList<QUrl> items;
    int numberOfPreviewItems() const override { return int(items.size()); }
    QUrl previewItem(int index) const override { return items.value(index); }
};

// The key goes to whichever window has the focus, so the panel must be active first. A true result
// means only that xdotool ran well; callers still have to wait for the key's effect.
bool pressKey(const QString& key)
{
    return runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key }).ok();
}

} // namespace

TEST(QuickLookWindow, each_kind_of_file_is_previewed_and_the_arrows_step_through_them)
{
    QM_REQUIRE_XVFB();
    QTemporaryDir dir;
    Files files;
    files.items = {
        QUrl::fromLocalFile(writeBytes(dir, QStringLiteral("packing-list.txt"),
            "Packing list\n\n- warm coat\n- ferry tickets\n- camera and spare battery\n- café notes\n")),
        QUrl::fromLocalFile(writePdf(dir)),
        QUrl::fromLocalFile(writePicture(dir)),
        QUrl::fromLocalFile(writeWav(dir)),
        QUrl::fromLocalFile(writeMovie(dir)),
        QUrl::fromLocalFile(writeBytes(dir, QStringLiteral("backup.qmbak"), QByteArray(4096, '\x07'))),
    };
    // Both tables run parallel to the items above, so a new file needs an entry at the same place
    // in each. The recording and the movie share a widget name, which is why the movie gets
    // further checks in the loop.
    const char* expected[] = { "qm_quickLookText", "qm_quickLookPDF", "qm_quickLookImage", "qm_quickLookPlayer",
        "qm_quickLookPlayer", "qm_quickLookFacts" };
    const char* shots[] = { "quicklook-text", "quicklook-pdf", "quicklook-image", "quicklook-audio", "quicklook-movie",
        "quicklook-other" };

    // Set before the panel is given any file, so that each player created for a preview is a
    // counting one.
    platform::Player::setFactory([](const QUrl& url) { return std::make_unique<CountingPlayer>(url); });
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    panel->setDataSource(&files);
    panel->setCurrentPreviewItemIndex(0);
    panel->resize(680, 560);
    panel->move(80, 60);
    // The arrow keys below are real key events, which reach the panel only once it is the active
    // window.
    ASSERT_TRUE(showAndActivate(panel));
    for (int index = 0; index < int(files.items.size()); ++index) {
        SCOPED_TRACE(shots[index]);
        // The first file was selected directly; each later one must be reached by the arrow key
        // from the one before it.
        if (index > 0) {
            ASSERT_TRUE(pressKey(QStringLiteral("Right")));
            ASSERT_TRUE(waitUntil([&] { return panel->currentPreviewItemIndex() == index; }));
        }
        // The widget is asked for again on each poll, since the panel may put another in its place
        // when the item changes; a pointer kept from the previous item could be stale.
        ASSERT_TRUE(waitUntil([&] { return panel->previewWidget()->objectName() == QLatin1String(expected[index]); }))
            << panel->previewWidget()->objectName().toStdString();
        if (index == 4) {
            // A movie gets the frame area of a movie, with its first
            // frame in it, not the sound's icon.
            auto* frame = panel->previewWidget()->findChild<QLabel*>(QStringLiteral("qm_quickLookFrame"));
            ASSERT_TRUE(frame);
            EXPECT_GE(frame->minimumSize().width(), 480);
            // Decoded off the main thread, it comes a moment later.
            ASSERT_TRUE(waitUntil([&] { return !frame->pixmap().isNull(); }))
                << "no frame of the movie shown; it says \"" << frame->text().toStdString() << "\"";
            const QImage shown = frame->pixmap().toImage();
            // The water's blue fills the lower part of the picture, the dusk's orange the upper.
            const QColor water = shown.pixelColor(shown.width() / 2, shown.height() * 9 / 10);
            // Both points avoid the moving parts of the first frame. In its 320 x 180 pixels the
            // sky is taken at (32, 18), left of the sun, and the water at (160, 162), below the
            // ferry.
            const QColor sky = shown.pixelColor(shown.width() / 10, shown.height() / 10);
            EXPECT_GT(water.blue(), water.red()) << "not the movie's picture";
            EXPECT_GT(sky.red(), sky.blue()) << "not the movie's picture";
        }
        if (index == 3) {
            // A real click on the play button.
            QWidget* play = panel->previewWidget()->findChild<QWidget*>(QStringLiteral("qm_quickLookPlay"));
            ASSERT_TRUE(play);
            ASSERT_TRUE(clickCentreWhenReady(play));
            // The recording comes before the movie in the list, so the count is still zero unless
            // something started playing without a click.
            ASSERT_TRUE(waitUntil([] { return CountingPlayer::plays == 1; }));
        }
        const Screenshot shot
            = settledScreenshotOfWindow(panel, QStringLiteral("media"), QString::fromLatin1(shots[index]));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    }
    // The loop ends on the last item, 5, so one step back must land on 4, the movie.
    ASSERT_TRUE(pressKey(QStringLiteral("Left")));
    ASSERT_TRUE(waitUntil([&] { return panel->currentPreviewItemIndex() == 4; }));
    ASSERT_TRUE(pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    // The panel is shared and outlives this test, while the data source is a local variable: it
    // must be taken off before the function returns.
    panel->setDataSource(nullptr);
    // Removes the counting player's factory so that tests run later in this process don't get it.
    platform::Player::setFactory({});
}
