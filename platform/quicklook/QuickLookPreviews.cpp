// The preview panel's previews by file kind: text, PDF pages, pictures, sound and movies, and the
// facts of anything else.
#include "platform/quicklook/QuickLookPreviews.h"
#include "platform/av/AVEngine.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/player/QtPlayer.h"
#include "platform/ui/QuickLookPanel.h"
#include "platform/ui/text/LongLineWrapping.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QDateTime>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QStringDecoder>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace platform {

namespace {

// A text preview reads no more than this.
constexpr qint64 textPreviewLimit = 1 << 20;
// Pages are drawn this wide (logical pixels) before the device ratio.
constexpr int pdfPageWidth = 560;
// Stands above the first page, between pages, below the last one and on both sides, so the page
// view is 560 + 2 * 12 = 584 wide.
constexpr int pdfPageGap = 12;
// Pictures are decoded at most this large on a side.
constexpr int pictureSide = 2048;

// Reads the size from the header and asks the reader to scale while decoding, so a huge picture
// need not be held in full by the caller. With a bound of 2048 x 2048, 4000 x 3000 comes out as
// 2048 x 1536. Smaller pictures keep their size, and an unreadable file gives a null image.
QImage readPicture(const QString& path, QSize bound)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // An invalid size means the format does not tell it up front; the picture is then read
    // unscaled.
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height())) {
        size.scale(bound, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    return reader.read();
}

// Takes the frame at time 0. The final scaling fits it to the bound even if the engine hands back
// another size. An error or an empty frame gives a null image, which the caller shows as no
// poster.
QImage readMovieFrame(const QString& path, QSize bound)
{
    const QMResult<QImage> first = av::engine().copyVideoFrame(path, 0, bound);
    if (!first || first->isNull())
        return {};
    return first->scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// One set for the process. An empty member means the built-in decoder. Previews copy what they
// need when they are made, so a later change does not reach work already queued.
QuickLookDecoders& installedDecoders()
{
    static QuickLookDecoders decoders;
    return decoders;
}

using Decoder = std::function<QImage(const QString& path, QSize bound)>;

// Reads `path` on a worker thread and hands the picture to `show` on the
// main thread while `owner` lives; the worker sees the path and the bound only.
void decodeOffMainThread(
    QObject* owner, const Decoder& decoder, const QString& path, QSize bound, std::function<void(const QImage&)> show)
{
    // The pointer travels through the worker but is tested on the main thread alone, where the
    // owner is destroyed; between that test and `show` the owner therefore cannot go.
    const QPointer<QObject> alive(owner);
    DispatchQueue::global(QualityOfService::UserInitiated).async([alive, decoder, path, bound, show = std::move(show)] {
        const QImage picture = decoder(path, bound);
        DispatchQueue::main().async([alive, picture, show] {
            if (alive)
                show(picture);
        });
    });
}

// Tries the bytes as UTF-8, then as UTF-8 without the last three bytes, then as Latin-1, which
// accepts any byte and so ends the chain.
QString decodedText(const QByteArray& bytes)
{
    // A stateless decoder counts an unfinished character at the end as an error, which is how a
    // cut is noticed.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A cut in the middle of a character at the limit is no reason to give up on UTF-8.
    if (!utf8.hasError())
        return text;
    // This decoder keeps its state, so an unfinished character at the end of the shortened bytes
    // is no error. A character has at most four bytes, so a cut leaves at most three of it, and
    // dropping three removes the broken rest.
    QStringDecoder strict(QStringDecoder::Utf8);
    QString trimmed = strict.decode(bytes.left(std::max<qsizetype>(0, bytes.size() - 3)));
    return strict.hasError() ? QString::fromLatin1(bytes) : trimmed;
}

// Returns null if the file cannot be opened, and the caller then shows the file's facts instead.
QWidget* textPreview(const QString& path, QWidget* parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // At most 1,048,576 bytes; a longer file is shown up to there, which is where a character can
    // be cut in two.
    const QByteArray bytes = file.read(textPreviewLimit);
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(QStringLiteral("qm_quickLookText"));
    view->setReadOnly(true);
    platform::setPlainTextWrappedQuickly(*view, decodedText(bytes));
    view->setAccessibleName(QFileInfo(path).fileName());
    view->setMinimumSize(480, 360);
    return view;
}

// The pages of a document one under the other; each drawn, off the main
// thread, once it is seen, blank paper until then.
class PdfPagesView : public QWidget {
public:
    using Renderer = std::function<QImage(int page, QSize size)>;

    // Lays out all pages from their sizes alone, so the scroll range is right before anything is
    // drawn.
    PdfPagesView(const PdfDocument& document, Renderer render)
        : m_render(std::move(render))
        , m_queue(DispatchQueue::serial(QStringLiteral("Preview PDF pages"), QualityOfService::UserInitiated))
    {
        int y = pdfPageGap;
        for (int index = 0; index < document.pageCount(); ++index) {
            // A page whose size cannot be read counts as 612 x 792 points, which gives a height of
            // 560 * 792 / 612 = 724. A width of 0 gives a square page and avoids the division.
            const QSizeF points = document.pageSize(index).value_or(QSizeF(612, 792));
            const int height = points.width() > 0 ? int(pdfPageWidth * points.height() / points.width()) : pdfPageWidth;
            m_frames.append(QRect(pdfPageGap, y, pdfPageWidth, height));
            // After a first page 724 high the next one starts at 12 + 724 + 12 = 748. After the
            // last page y already includes the bottom gap, so it serves as the view's height.
            y += height + pdfPageGap;
        }
        m_pages.resize(m_frames.size());
        m_asked.resize(m_frames.size());
        setFixedSize(pdfPageWidth + 2 * pdfPageGap, y);
    }
    // Jobs still waiting in the queue see the flag and return. One already drawing finishes, and
    // its picture is dropped because the view pointer is null by then.
    ~PdfPagesView() override { *m_gone = true; }
    int pageCount() const { return int(m_frames.size()); }
    int drawnPageCount() const
    {
        return int(std::count_if(m_pages.begin(), m_pages.end(), [](const QImage& page) { return !page.isNull(); }));
    }

protected:
    // Inside the scroll area the event covers what is visible, so scrolling is what brings further
    // pages to be asked for.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        for (qsizetype index = 0; index < m_frames.size(); ++index) {
            const QRect frame = m_frames[index];
            if (!frame.intersects(event->rect()))
                continue;
            if (m_pages[index].isNull()) {
                painter.fillRect(frame, Qt::white);
                askForPage(int(index));
            } else {
                painter.drawImage(frame.topLeft(), m_pages[index]);
            }
        }
    }

private:
    void askForPage(int index)
    {
        if (m_asked[index])
            return;
        // Set before the job is queued, since the page can be repainted many times while it is
        // being drawn. It is not reset, so a page that fails to draw stays blank and is not tried
        // again.
        m_asked[index] = true;
        const qreal ratio = devicePixelRatioF();
        // In device pixels: a 560 x 724 frame on a display with ratio 2 is drawn at 1120 x 1448.
        // Setting the ratio on the result makes it cover the frame again.
        const QSize size = m_frames[index].size() * ratio;
        const QPointer<PdfPagesView> view(this);
        // Pages asked for before the preview went are not drawn for nothing.
        m_queue.async([view, gone = m_gone, render = m_render, index, size, ratio] {
            if (*gone)
                return;
            QImage page = render(index, size);
            page.setDevicePixelRatio(ratio);
            // The page lists belong to the main thread, so the finished picture is stored there.
            // Only its own frame is repainted.
            DispatchQueue::main().async([view, index, page] {
                if (!view || page.isNull())
                    return;
                view->m_pages[index] = page;
                view->update(view->m_frames[index]);
            });
        });
    }

    Renderer m_render;
    // Serial, so pages are drawn one at a time and the document is not used by two jobs at once.
    DispatchQueue m_queue;
    // Shared with the jobs because they can outlive the view; atomic because the destructor sets
    // it while the queue's thread reads it.
    std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
    // This list and the two below are indexed by page and have the same length from the
    // constructor on.
    QList<QRect> m_frames;
    QList<QImage> m_pages;
    QList<bool> m_asked;
};

// Returns null for a document that does not open or has no pages, and the caller falls back to the
// file's facts.
QWidget* pdfPreview(const QString& path, QWidget* parent)
{
    const QMResult<std::shared_ptr<PdfDocument>> opened = PdfDocument::openFile(path);
    if (!opened || (*opened)->pageCount() <= 0)
        return nullptr;
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("qm_quickLookPDF"));
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setAccessibleName(QFileInfo(path).fileName());
    // The document is used on the pages' queue only from here on.
    const std::shared_ptr<PdfDocument> document = *opened;
    // A reference to the shared setting; the lambda below copies it, so the view keeps its
    // renderer if the decoders are replaced. An installed renderer gets the path, the built-in one
    // the opened document.
    const auto& installed = installedDecoders().pdfPage;
    PdfPagesView::Renderer render = installed
        ? PdfPagesView::Renderer([installed, path](int page, QSize size) { return installed(path, page, size); })
        : PdfPagesView::Renderer([document](int page, QSize size) { return document->renderPage(page, size); });
    // The constructor reads the page sizes on this thread. Nothing can run on the queue yet, as
    // the first job comes from a paint event.
    auto* pages = new PdfPagesView(*document, std::move(render));
    pages->setObjectName(QStringLiteral("qm_quickLookPDFPages"));
    scroll->setWidget(pages);
    // Wide enough for the pages and the vertical scroll bar beside them, so no sideways scrolling
    // is needed.
    scroll->setMinimumSize(
        pdfPageWidth + 2 * pdfPageGap + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4, 480);
    return scroll;
}

// A picture kept upright and scaled to fit whatever room it has.
class FittedImageView : public QWidget {
public:
    explicit FittedImageView(QImage image)
        : m_image(std::move(image))
    {
        setMinimumSize(240, 180);
    }
    // Each side is limited on its own: 2048 x 1536 asks for 720 x 720, and 100 x 50 or a picture
    // still missing asks for the minimum of 240 x 180.
    QSize sizeHint() const override { return m_image.size().boundedTo(QSize(720, 720)).expandedTo(minimumSize()); }
    const QImage& image() const { return m_image; }
    void setImage(const QImage& image)
    {
        m_image = image;
        // The size hint depends on the picture, so the layout has to ask for it again.
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF size = m_image.size();
        // The box is no larger than the picture, so a picture shrinks but is not enlarged. In a
        // 500 x 500 view, 2000 x 1000 is drawn at 500 x 250, 125 below the top; 100 x 50 keeps its
        // size in the centre.
        size.scale(QSizeF(this->size()).boundedTo(size), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// A picture within 2048 on both sides is decoded right here, and null is returned if that fails. A
// larger one gets an empty view at once and its picture later, so its caller already has a widget
// when a failure shows.
QWidget* imagePreview(const QString& path, QWidget* parent)
{
    const QSize bound(pictureSide, pictureSide);
    const Decoder& installed = installedDecoders().picture;
    const Decoder decoder = installed ? installed : Decoder(&readPicture);
    // The header alone says how large it is; a large picture can take
    // seconds to decode, so it comes later, from a worker.
    const QSize size = QImageReader(path).size();
    // If the header gives no size the picture counts as not large and is decoded here.
    const bool large = size.isValid() && (size.width() > pictureSide || size.height() > pictureSide);
    const QImage image = large ? QImage() : decoder(path, bound);
    if (!large && image.isNull())
        return nullptr;
    auto* view = new FittedImageView(image);
    view->setParent(parent);
    view->setObjectName(QStringLiteral("qm_quickLookImage"));
    view->setAccessibleName(QFileInfo(path).fileName());
    if (large) {
        const QPointer<FittedImageView> shown(view);
        decodeOffMainThread(view, decoder, path, bound, [shown](const QImage& picture) {
            if (shown && !picture.isNull())
                shown->setImage(picture);
        });
    }
    return view;
}

// Plays a sound or movie: its frames (movies; the first one until it
// plays) over play/pause and a slider.
class PlayerPreview : public QWidget {
public:
    // Builds the controls first, then fills them with updateControls(), then connects the player.
    // updateControls() uses the button, slider and time label, so it cannot run before they exist.
    PlayerPreview(const QUrl& file, bool movie, QWidget* parent)
        : QWidget(parent)
        , m_player(Player::make(file))
    {
        // The installed factory first (tests install fakes), else our QtMultimedia player.
        if (!m_player)
            m_player = std::make_unique<QtPlayer>(file);
        setObjectName(QStringLiteral("qm_quickLookPlayer"));
        auto* layout = new QVBoxLayout(this);
        m_frame = new QLabel(this);
        m_frame->setObjectName(QStringLiteral("qm_quickLookFrame"));
        m_frame->setAlignment(Qt::AlignCenter);
        m_frame->setMinimumSize(movie ? QSize(480, 270) : QSize(320, 120));
        if (!movie) {
            const QIcon icon = QIcon::fromTheme(
                QStringLiteral("audio-x-generic"), QFileIconProvider().icon(QFileIconProvider::File));
            m_frame->setPixmap(icon.pixmap(96, 96));
        } else {
            // The movie's own picture before it plays, not an empty area;
            // decoding it can take seconds, so the room says so until then.
            m_frame->setText(tr("Loading\u2026"));
            const qreal ratio = m_frame->devicePixelRatioF();
            const Decoder& installed = installedDecoders().movieFrame;
            // The poster is decoded in device pixels: 480 x 270 at ratio 2 asks for 960 x 540.
            // Capturing `this` is sound because the callback is skipped once this widget, the
            // owner, is gone.
            decodeOffMainThread(this, installed ? installed : Decoder(&readMovieFrame), file.toLocalFile(),
                m_frame->minimumSize() * ratio, [this, ratio](const QImage& first) { showPoster(first, ratio); });
        }
        layout->addWidget(m_frame, 1);
        auto* controls = new QHBoxLayout;
        m_playButton = new QToolButton(this);
        m_playButton->setObjectName(QStringLiteral("qm_quickLookPlay"));
        m_playButton->setAutoRaise(true);
        m_slider = new QSlider(Qt::Horizontal, this);
        m_slider->setObjectName(QStringLiteral("qm_quickLookPosition"));
        m_slider->setAccessibleName(tr("Position"));
        // Stays at 0 to 0 until the player knows its duration.
        m_slider->setRange(0, 0);
        m_time = new QLabel(this);
        controls->addWidget(m_playButton);
        controls->addWidget(m_slider, 1);
        controls->addWidget(m_time);
        layout->addLayout(controls);
        updateControls();
        // Asks the player rather than the icon. A player in error does not count as playing, so a
        // click calls play() again.
        connect(m_playButton, &QToolButton::clicked, this, [this] {
            if (m_player->isPlaying())
                m_player->pause();
            else
                m_player->play();
        });
        connect(m_player.get(), &Player::rateChanged, this, [this] { updateControls(); });
        // Frames are a feature of QtPlayer, not of the player interface. With another player the
        // poster stays in place.
        if (auto* frames = dynamic_cast<QtPlayer*>(m_player.get()); frames && movie) {
            connect(frames, &QtPlayer::frameChanged, this, [this, frames] {
                // An empty frame is skipped, so the last picture remains visible instead of a
                // blank area.
                const QImage frame = frames->currentFrame();
                if (frame.isNull())
                    return;
                m_playedFrame = true;
                m_frame->setPixmap(
                    QPixmap::fromImage(frame.scaled(m_frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            });
        }
        // sliderMoved comes from the user's dragging and not from setValue(), so the updates below
        // do not cause seeks. The slider counts milliseconds: 1500 seeks to 1.5 seconds.
        connect(m_slider, &QSlider::sliderMoved, this, [this](int value) { m_player->seek(value / 1000.0); });
        // Moves the slider and the clock four times a second. The handle is kept as a member
        // because the calls end when it is destroyed.
        m_observer = m_player->addPeriodicTimeObserver(0.25, [this] { updateControls(); });
        setAccessibleName(file.fileName());
    }
    Player& player() const { return *m_player; }

private:
    // A first frame decoded late gives way to the frames played meanwhile.
    void showPoster(const QImage& first, qreal ratio)
    {
        if (m_playedFrame)
            return;
        // No poster could be decoded, so the loading text is taken away.
        if (first.isNull()) {
            m_frame->clear();
            return;
        }
        QPixmap poster = QPixmap::fromImage(first);
        poster.setDevicePixelRatio(ratio);
        m_frame->setPixmap(poster);
    }

    // Reads everything afresh from the player, so it can be called at any time; the constructor, a
    // rate change and the periodic observer do so.
    void updateControls()
    {
        const bool playing = m_player->isPlaying();
        m_playButton->setIcon(
            QIcon::fromTheme(playing ? QStringLiteral("media-playback-pause") : QStringLiteral("media-playback-start"),
                style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay)));
        m_playButton->setAccessibleName(playing ? tr("Pause") : tr("Play"));
        m_playButton->setToolTip(m_playButton->accessibleName());
        const int duration = int(m_player->duration() * 1000);
        // The duration becomes known some time after the player is made, so the range is compared
        // on each update and set when it differs.
        if (m_slider->maximum() != duration)
            m_slider->setRange(0, duration);
        // While the user holds the handle it is not moved, or playback would pull it away from the
        // pointer.
        if (!m_slider->isSliderDown())
            m_slider->setValue(int(m_player->currentTime() * 1000));
        // Seconds are cut, not rounded, and minutes run past 59: 75.9 is shown as 1:15 and 3725 as
        // 62:05.
        const auto clock = [](double seconds) {
            const int total = int(seconds);
            return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
        };
        m_time->setText(clock(m_player->currentTime()) + QStringLiteral(" / ") + clock(m_player->duration()));
    }

    std::unique_ptr<Player> m_player;
    // Declared after the player, so it is destroyed before it and the observer does not call into
    // a player that is gone.
    std::unique_ptr<Player::PeriodicObserver> m_observer;
    QLabel* m_frame;
    QToolButton* m_playButton;
    QSlider* m_slider;
    QLabel* m_time;
    // Set by the first frame played and not reset, so a poster that arrives later is ignored.
    bool m_playedFrame = false;
};

// The fallback for a file with no preview of its own or one that could not be opened. It always
// returns a widget, which lets makeQuickLookPreview do the same.
QWidget* factsPreview(const QString& path, QWidget* parent)
{
    const QFileInfo info(path);
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("qm_quickLookFacts"));
    auto* layout = new QVBoxLayout(view);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    auto* icon = new QLabel(view);
    icon->setObjectName(QStringLiteral("qm_quickLookIcon"));
    icon->setAlignment(Qt::AlignCenter);
    // The theme's icon for the kind of file, or the platform's icon for this file if the theme has
    // none.
    icon->setPixmap(QIcon::fromTheme(mime.iconName(), QFileIconProvider().icon(info)).pixmap(128, 128));
    layout->addWidget(icon, 1);
    auto* facts = new QFormLayout;
    // The object name tells the value labels apart, as they are otherwise alike. Their text can be
    // selected for copying.
    const auto add = [&](const QString& label, const QString& value, const char* name) {
        auto* text = new QLabel(value, view);
        text->setObjectName(QString::fromLatin1(name));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        facts->addRow(label, text);
    };
    const QLocale locale;
    add(QObject::tr("Name:"), info.fileName(), "qm_quickLookName");
    add(QObject::tr("Kind:"), mime.comment(), "qm_quickLookKind");
    add(QObject::tr("Size:"), locale.formattedDataSize(info.size()), "qm_quickLookSize");
    add(QObject::tr("Modified:"), locale.toString(info.lastModified(), QLocale::LongFormat), "qm_quickLookModified");
    layout->addLayout(facts);
    view->setMinimumSize(320, 260);
    return view;
}

} // namespace

// The first match wins, so a type that conforms to two of these gets the earlier one; moving a
// test changes the preview of such files. A file whose type cannot be told is Other.
QuickLookPreviewKind quickLookPreviewKind(const QString& path)
{
    const std::optional<QString> type = typeOfFile(path);
    if (!type)
        return QuickLookPreviewKind::Other;
    if (typeConformsTo(*type, TypeIdentifier::PDF))
        return QuickLookPreviewKind::PDF;
    if (typeConformsTo(*type, TypeIdentifier::Image))
        return QuickLookPreviewKind::Image;
    if (typeConformsTo(*type, TypeIdentifier::Movie))
        return QuickLookPreviewKind::Movie;
    if (typeConformsTo(*type, TypeIdentifier::Audio))
        return QuickLookPreviewKind::Audio;
    if (typeConformsTo(*type, TypeIdentifier::Text))
        return QuickLookPreviewKind::Text;
    return QuickLookPreviewKind::Other;
}

// The makers for text, PDF and pictures may return null, and Other makes nothing; both end in the
// facts preview. The player previews are widgets in any case, even if the media later fails to
// play.
QWidget* makeQuickLookPreview(const QUrl& file, QWidget* parent)
{
    const QString path = file.toLocalFile();
    QWidget* made = nullptr;
    switch (quickLookPreviewKind(path)) {
    case QuickLookPreviewKind::Text:
        made = textPreview(path, parent);
        break;
    case QuickLookPreviewKind::PDF:
        made = pdfPreview(path, parent);
        break;
    case QuickLookPreviewKind::Image:
        made = imagePreview(path, parent);
        break;
    case QuickLookPreviewKind::Audio:
        made = new PlayerPreview(file, false, parent);
        break;
    case QuickLookPreviewKind::Movie:
        made = new PlayerPreview(file, true, parent);
        break;
    case QuickLookPreviewKind::Other:
        break;
    }
    return made ? made : factsPreview(path, parent);
}

// Replaces the whole set, so a member left empty goes back to the built-in decoder. Previews that
// already exist keep the decoders they copied.
void setQuickLookDecoders(QuickLookDecoders decoders)
{
    installedDecoders() = std::move(decoders);
}

// Hands the panel a factory that builds the previews here. It captures nothing, so it stays valid
// for the life of the process.
void installQuickLookPreviews()
{
    QuickLookPanel::setPreviewFactory(
        [](const QUrl& file, QWidget* parent) { return makeQuickLookPreview(file, parent); });
}

} // namespace platform
