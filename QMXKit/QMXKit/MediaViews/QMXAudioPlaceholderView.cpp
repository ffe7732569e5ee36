// An entry's inline audio recording: the state-coloured button, duration and information lines,
// playback and menu.
#include "QMXKit/MediaViews/QMXAudioPlaceholderView.h"

#include "QMXKit/Controls/QMPieProgressView.h"

#include "QMXKit/Controls/QMXDestructiveMenuItems.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"
#include "QMXKit/MediaViews/QMXMediaViewArt.h"
#include "QMXKit/Pasteboard/QMXEmbeddedContentPasteboard.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include <cmath>

// Shows one audio recording inside an entry and lets the user play, copy, drag, preview or delete
// it. Embedded content leads to a recording through lookUpAudio, and setAudio passes it to
// updateFromAudio, which picks the state and then refreshes the labels. Loaded attachment data and
// changed objects in the context come back through the same path. The state decides the colour
// painted behind the button and whether the information line gives a length. Playing and deleting
// are left to handlers the owner supplies. Callbacks hold the view weakly, because they can arrive
// after it is gone.
class QMXAudioPlaceholderView::DataHandler : public QMAttachmentDataChangeHandler {
public:
    explicit DataHandler(QMXAudioPlaceholderView* view)
        : m_view(view)
    {
    }
    void entryAttachmentDataLoaded(QMEntry*, QMAttachment*) override
    {
        if (m_view)
            m_view->updateFromAudio();
    }

private:
    QPointer<QMXAudioPlaceholderView> m_view;
};

namespace {

const QColor& audioMissingColor()
{
    static const QColor silver(0xc0, 0xc4, 0xc8);
    return silver;
}

} // namespace

// The constructor has already laid the view out at its initial scale, so setScaleFactor does
// further work only when the factor differs from that.
QMXAudioPlaceholderView* QMXAudioPlaceholderView::instantiateWithContext(
    platform::ManagedObjectContext* context, double scaleFactor)
{
    auto* view = new QMXAudioPlaceholderView(context);
    view->setScaleFactor(scaleFactor);
    return view;
}

QMXAudioPlaceholderView::QMXAudioPlaceholderView(platform::ManagedObjectContext* context)
    : QMXEmbeddedContentView(700, true, false)
    , m_context(context)
{
    m_dataHandler = std::make_shared<DataHandler>(this);
    m_button = new QToolButton(this);
    m_button->setAutoRaise(true);
    m_button->setIcon(QMXMediaViewArt::icon(QStringLiteral("audio-waveform")));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setAccessibleName(
        QMXKitLocalizedString(QStringLiteral("Play Audio"), QStringLiteral("Accessibility label of the audio button")));
    // The filter lets the view see the button's mouse events first, which is how a right click
    // opens the menu and a press that moves becomes a drag.
    m_button->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &QMXAudioPlaceholderView::clickedAudioButton);
    m_progressIndicator = new QMPieProgressView(m_button);
    m_progressIndicator->setStrokeWidth(2);
    // The pie lies on top of the button, so without this it would swallow clicks meant for the
    // button.
    m_progressIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progressIndicator->hide();
    auto* overIcon = new QHBoxLayout(m_button);
    overIcon->setContentsMargins(0, 0, 0, 0);
    overIcon->addWidget(m_progressIndicator, 0, Qt::AlignCenter);
    m_durationLabel = new QLabel(this);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setWordWrap(false);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(m_durationLabel);
    texts->addWidget(m_infoLabel);
    texts->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_button);
    row->addLayout(texts, 1);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    resize(int(preferredMaxLayoutWidth()), int(defaultHeight));
    // Needs the labels, the button, the pie and the layout in place, since it sets sizes on all of
    // them; keep it after their creation.
    scaleView();
    // No sender is named, so changes of every context arrive here, and objectsDidChange picks out
    // those of this view's own context.
    m_objectsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, nullptr, {},
        [weak = QPointer<QMXAudioPlaceholderView>(this)](const platform::Notification& notification) {
            if (weak)
                weak->objectsDidChange(notification);
        });
    updateLabels();
}

QMXAudioPlaceholderView::~QMXAudioPlaceholderView() = default;

void QMXAudioPlaceholderView::setViewState(QMXAudioPlaceholderState state)
{
    m_state = state;
    update();
}

// A selected recording takes its journal's colour, which is reached through the entry. If the
// recording, entry or journal is absent, or the colour is not valid, the standard blue is used.
// The white of the resting state is why paintEvent adds a dark disc behind the glyph.
QColor QMXAudioPlaceholderView::stateColor() const
{
    switch (m_state) {
    case QMXAudioPlaceholderState::recording:
        return qmi_salmonColor();
    case QMXAudioPlaceholderState::selected:
        if (m_audio && m_audio->entry() && m_audio->entry()->journal()) {
            const QColor color = m_audio->entry()->journal()->color();
            if (color.isValid())
                return color;
        }
        return qmi_quillmarkBlueColor();
    case QMXAudioPlaceholderState::unselected:
        return Qt::white;
    case QMXAudioPlaceholderState::missingAudioData:
        return audioMissingColor();
    }
    return Qt::white;
}

// Written as !(factor > 0) so that NaN is turned away together with zero and negative factors; a
// NaN would otherwise spread into every font and size computed in scaleView.
void QMXAudioPlaceholderView::setScaleFactor(double factor)
{
    if (factor == m_scaleFactor || !(factor > 0))
        return;
    m_scaleFactor = factor;
    scaleView();
}

double QMXAudioPlaceholderView::durationFontSize() const
{
    return 12 * m_scaleFactor;
}
double QMXAudioPlaceholderView::infoFontSize() const
{
    return 11 * m_scaleFactor;
}
// Rounded to whole pixels because layout margins are integers: a scale of 1.25 gives 7.5, which
// becomes 8.
int QMXAudioPlaceholderView::iconInset() const
{
    return int(std::lround(6 * m_scaleFactor));
}

// Every size is computed afresh from the base values and the current factor, never from the
// previous size, so repeated scaling does not build up rounding errors. At a scale of 1.5 the
// duration text is 18 points, the inset 9 and the pie 27 pixels.
void QMXAudioPlaceholderView::scaleView()
{
    QFont duration = font();
    duration.setPointSizeF(durationFontSize());
    duration.setWeight(QFont::DemiBold);
    m_durationLabel->setFont(duration);
    QFont info = font();
    info.setPointSizeF(infoFontSize());
    m_infoLabel->setFont(info);
    const int inset = iconInset();
    layout()->setContentsMargins(inset, inset, inset, inset);
    layout()->setSpacing(inset);
    // The button is a square filling the view's height less the inset above and below, and the
    // icon takes two thirds of its side. The inset used here must be the one given to the layout
    // margins, or the button no longer fits the row.
    const int side = int(std::lround(defaultHeight * m_scaleFactor)) - 2 * inset;
    m_button->setFixedSize(side, side);
    m_button->setIconSize(QSize(side * 2 / 3, side * 2 / 3));
    // The download's pie sits over the icon at the view's scale.
    const int pie = int(std::lround(18 * m_scaleFactor));
    m_progressIndicator->setFixedSize(pie, pie);
    setMinimumHeight(int(std::lround(defaultHeight * m_scaleFactor)));
}

// The width is part of the size that updateStyle writes into the content's style, so a new width
// makes that style stale.
void QMXAudioPlaceholderView::setPreferredMaxLayoutWidth(double width)
{
    QMXEmbeddedContentView::setPreferredMaxLayoutWidth(width);
    setNeedsUpdateStyle(true);
}

void QMXAudioPlaceholderView::updateStyle()
{
    // The size is worked out first and captured by value, so the closure does not depend on the
    // view.
    const QSizeF size(preferredMaxLayoutWidth(), defaultHeight * m_scaleFactor);
    applyStyle([size](QMMutableTextEmbeddedContentStyle& style) { style.setSize(size); });
}

// Cleared content starts no lookup, which also keeps lookUpAudio from dereferencing null.
void QMXAudioPlaceholderView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>&)
{
    if (embeddedContent())
        lookUpAudio();
}

// Only the first audio URL of the content counts. An identifier without a stored recording still
// reaches setAudio, as null, so the view turns to its missing state instead of keeping the
// recording shown before. Content without an audio URL, or a view without a context, changes
// nothing.
void QMXAudioPlaceholderView::lookUpAudio()
{
    const QList<QMEmbeddedURLRef> audios = embeddedContent()->momentURLsOfType(QMEmbeddedURLTypeAudio);
    if (audios.isEmpty() || !m_context)
        return;
    QMAudio* found = QMAudio::existingAudioWithIdentifier(momentID(audios.first()->url()), *m_context);
    setAudio(found);
    // The handler rereads m_audio when data arrives, so the recording is set before the observer
    // is made.
    if (found)
        m_attachmentDataObserver = QMAttachmentDataObserver::make({ found }, m_dataHandler);
}

void QMXAudioPlaceholderView::setAudio(QMAudio* audio)
{
    m_audio = audio;
    updateFromAudio();
}

// Derives the state anew: a recording with no data URL counts as still recording, one with a URL
// but no data as missing, and one with both as unselected. No recording at all is missing too.
// Selected is never chosen here, so any refresh through this method ends a selection.
void QMXAudioPlaceholderView::updateFromAudio()
{
    const QUrl url = m_audio ? m_audio->dataURL() : QUrl();
    if (url.isEmpty())
        setViewState(m_audio ? QMXAudioPlaceholderState::recording : QMXAudioPlaceholderState::missingAudioData);
    else
        setViewState(m_audio->hasDataValue() ? QMXAudioPlaceholderState::unselected
                                             : QMXAudioPlaceholderState::missingAudioData);
    // Set before updateLabels, which then shows dashes until the new recording's length is known,
    // rather than the length of the one before. The state must be settled by now as well, because
    // setInfoLabel reads it.
    m_needsDurationUpdate = true;
    updateLabels();
}

// Walks the text from one word boundary to the next and counts the pieces that hold at least one
// letter or digit. "Hello, world 42" gives 3: the comma and the spaces are pieces of their own but
// are not counted. Empty text gives 0.
int QMXAudioPlaceholderView::wordCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int count = 0;
    while (finder.position() < text.size()) {
        const qsizetype start = finder.position();
        // The reasons describe the boundary at the current position, so they must be read before
        // the finder moves on.
        const QTextBoundaryFinder::BoundaryReasons reasons = finder.boundaryReasons();
        if (finder.toNextBoundary() < 0)
            break;
        if (reasons & QTextBoundaryFinder::StartOfItem) {
            const QString word = text.mid(start, finder.position() - start);
            if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); }))
                ++count;
        }
    }
    return count;
}

// Fractions are cut off, not rounded, and NaN or a negative length counts as 0. 3725.9 becomes
// 3725 seconds: "1 hour, 2 minutes, 5 seconds" in full and "1:02:05" in short. 65 gives "1 minute,
// 5 seconds" and "01:05".
QString QMXAudioPlaceholderView::formattedDuration(double seconds, bool full)
{
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    const qint64 rest = total % 60;
    if (full) {
        QStringList parts;
        const auto unit = [](qint64 n, const char* one, const char* many) {
            return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
        };
        if (seconds > 3600 && hours)
            parts << unit(hours, "hour", "hours");
        // Exactly 3600 seconds is still told in minutes, so its hour is folded back in and gives
        // "60 minutes"; the short form gives "60:00" for the same reason. Units that come to zero
        // are left out, and "0 seconds" stands in when none remains.
        if (minutes || (seconds <= 3600 && hours))
            parts << unit(seconds <= 3600 ? minutes + hours * 60 : minutes, "minute", "minutes");
        if (rest)
            parts << unit(rest, "second", "seconds");
        return parts.isEmpty() ? QStringLiteral("0 seconds") : parts.join(QStringLiteral(", "));
    }
    if (seconds > 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2")
        .arg(minutes + hours * 60, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

// Fills both labels at once when the recording has a stored duration, and otherwise asks for it to
// be loaded and fills them when the answer comes. Without a recording there are only dashes, and
// the information line stays hidden until setInfoLabel shows it again.
void QMXAudioPlaceholderView::updateLabels()
{
    if (!m_audio) {
        m_durationLabel->setText(QStringLiteral("--:--"));
        m_infoLabel->hide();
        return;
    }
    // Dashes appear only after updateFromAudio has asked for a new duration. A plain refresh, such
    // as the one in showEvent, leaves a known duration standing.
    if (m_needsDurationUpdate)
        m_durationLabel->setText(QStringLiteral("--:--"));
    const QString transcription = m_audio->transcription();
    // Kept in a member because setInfoLabel may run later, from the loading callback, and needs it
    // then.
    m_wordCountString = transcription.isEmpty()
        ? QString()
        : QMXKitLocalizedString(QStringLiteral("%d words"),
            QStringLiteral("A label indicating how many words were found in an audio transcription"))
              .replace(QStringLiteral("%d"), QLocale().toString(wordCount(transcription)));
    if (const std::optional<double> stored = m_audio->duration()) {
        setDurationLabel(*stored);
        setInfoLabel(*stored);
        return;
    }
    QPointer<QMXAudioPlaceholderView> weak(this);
    m_audio->loadDurationWithHandler([weak](double seconds) {
        // Widgets may be touched on the main thread only, so the result is passed to the main
        // queue whichever thread delivers it. The view is tested there, at the last moment, as it
        // may have been destroyed while the duration loaded.
        platform::DispatchQueue::main().async([weak, seconds] {
            if (!weak)
                return;
            weak->setDurationLabel(seconds);
            weak->setInfoLabel(seconds);
        });
    });
}

// A dated recording shows its start and end times, and one without a valid date shows its length
// in words. With a start of 14:05 and 600 seconds the range ends at 14:15, written in the locale's
// own pattern.
void QMXAudioPlaceholderView::setDurationLabel(double seconds)
{
    m_needsDurationUpdate = false;
    m_durationLabel->show();
    const QDateTime date = m_audio ? m_audio->date() : QDateTime();
    if (date.isValid()) {
        // Counted in milliseconds so that fractions of a second carry into the end time: 1.5
        // seconds adds 1500.
        const QDateTime end = date.addMSecs(qint64(seconds * 1000));
        // The times read as every other time of the windows: the locale's
        // pattern for hours and minutes, in the recording's zone when it
        // has one (then the end carries the zone's name).
        std::optional<QTimeZone> zone;
        // A zone name that is empty or that Qt does not know leaves the zone unset, and the end
        // time then carries no zone name.
        if (const QString zoneName = m_audio->timeZoneName(); !zoneName.isEmpty()) {
            if (const QTimeZone named(zoneName.toUtf8()); named.isValid())
                zone = named;
        }
        QMLocalizedDateFormatter startFormatter;
        startFormatter.setLocalizedDateFormatFromTemplate(QMEntryMetadataFormatter::timeTemplate());
        startFormatter.setTimeZone(zone);
        QMLocalizedDateFormatter endFormatter;
        endFormatter.setLocalizedDateFormatFromTemplate(
            zone ? QMEntryMetadataFormatter::timeWithZoneTemplate() : QMEntryMetadataFormatter::timeTemplate());
        endFormatter.setTimeZone(zone);
        m_durationLabel->setText(
            startFormatter.stringFromDate(date) + QLatin1Char('-') + endFormatter.stringFromDate(end));
        return;
    }
    m_durationLabel->setText(formattedDuration(seconds, true));
}

// Joins the parts that exist, in a fixed order: title, length, word count, device, place. A
// recording titled "Interview" of 125 seconds with 12 words might read "Interview, 02:05, 12
// words".
void QMXAudioPlaceholderView::setInfoLabel(double seconds)
{
    QStringList parts;
    if (!m_audio->title().isEmpty())
        parts << m_audio->title();
    // While recording, or with its data missing, the view leaves the length out of this line.
    if (m_state == QMXAudioPlaceholderState::selected || m_state == QMXAudioPlaceholderState::unselected)
        parts << formattedDuration(seconds, false);
    if (!m_wordCountString.isEmpty())
        parts << m_wordCountString;
    // The recording device wins over the creation device, so at most one device is named. A
    // creation device stored as the text "nil" is shown as this computer's name.
    const QString recording = m_audio->recordingDevice();
    const QString creation = m_audio->creationDevice();
    if (!recording.isEmpty())
        parts << recording;
    else if (!creation.isEmpty())
        parts << (creation == QLatin1String("nil") ? QMHostName() : creation);
    if (QMLocation* location = m_audio->location()) {
        static const QMLocationFormatter formatter;
        const QString place = formatter.localityStringForLocation(location);
        if (!place.isEmpty())
            parts << place;
    }
    m_infoLabel->setText(parts.join(QStringLiteral(", ")));
    m_infoLabel->show();
}

QString QMXAudioPlaceholderView::durationText() const
{
    return m_durationLabel->text();
}
QString QMXAudioPlaceholderView::infoText() const
{
    return m_infoLabel->text();
}
bool QMXAudioPlaceholderView::isInfoLabelVisible() const
{
    return !m_infoLabel->isHidden();
}
// Gives a value only while a download is under way: 0.4 is returned as it is, while 1 or more, or
// no progress reported yet, gives nothing.
std::optional<double> QMXAudioPlaceholderView::progressShown() const
{
    return m_progress && *m_progress < 1 ? m_progress : std::nullopt;
}

void QMXAudioPlaceholderView::setMediaDownloadProgress(std::shared_ptr<QMNSProgress> progress)
{
    // The old observation ends before the progress is replaced, so a former download does not go
    // on reporting to this view.
    m_progressObservation.reset();
    m_downloadProgress = std::move(progress);
    if (!m_downloadProgress)
        return;
    QPointer<QMXAudioPlaceholderView> weak(this);
    m_progressObservation = m_downloadProgress->observeFractionCompleted([weak](double fraction) {
        // Progress can be reported from any thread, hence the step to the main queue before the
        // widgets change. Pie and icon take turns: below 1 the pie shows over an empty icon, and
        // at 1 the pie hides and the waveform returns.
        platform::DispatchQueue::main().async([weak, fraction] {
            if (!weak)
                return;
            weak->m_progress = fraction;
            weak->m_progressIndicator->setProgress(fraction);
            weak->m_progressIndicator->setVisible(fraction < 1);
            weak->m_button->setIcon(fraction < 1 ? QIcon() : QMXMediaViewArt::icon(QStringLiteral("audio-waveform")));
            weak->update();
        });
    });
}

void QMXAudioPlaceholderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateLabels();
}

void QMXAudioPlaceholderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = 8 * m_scaleFactor;
    painter.setPen(QPen(palette().mid().color(), 1));
    painter.setBrush(palette().base());
    // Moved in by half a pixel so that the one-pixel outline falls wholly inside the widget and is
    // not cut off at its edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // The state colour behind the icon.
    const QRectF icon = QRectF(m_button->geometry());
    painter.setPen(QPen(palette().mid().color(), 1));
    painter.setBrush(stateColor());
    painter.drawRoundedRect(icon, radius * 0.75, radius * 0.75);
    // The waveform glyph is white; on the white resting colour it needs ink.
    if (m_state == QMXAudioPlaceholderState::unselected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x3a, 0x3d, 0x42));
        // The last two arguments are radii, not diameters: an icon 52 pixels wide gets a disc of
        // radius 20, leaving a white rim around it.
        painter.drawEllipse(icon.center(), icon.width() / 2.6, icon.height() / 2.6);
    }
}

// Without data on hand there is nothing to play and the click is ignored. The state changes before
// the handler runs, so the handler already finds the recording selected.
void QMXAudioPlaceholderView::clickedAudioButton()
{
    if (!m_audio || !m_audio->hasDataValue())
        return;
    setViewState(QMXAudioPlaceholderState::selected);
    audioSelectionHandler();
}

// Built anew for each opening, because the Transcription submenu exists only while there is a
// transcription. The menu deletes itself on closing, so callers pop it up and keep no pointer to
// it.
QMenu* QMXAudioPlaceholderView::makeMenu()
{
    // Its Delete is drawn in red, as in the photo menu.
    auto* menu = new QMXMenuWithDestructiveItems(this);
    menu->setObjectName(QStringLiteral("Audio Menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QMXKitLocalizedString(QStringLiteral("Copy"), QStringLiteral("Menu item to copy and audio file")),
        this, &QMXAudioPlaceholderView::copyAudio);
    QMenu* share = menu->addMenu(
        QMXKitLocalizedString(QStringLiteral("Share"), QStringLiteral("Menu item to share an audio file")));
    share->setEnabled(false); // no sharing services on this platform
    if (m_audio && !m_audio->transcription().isEmpty()) {
        QMenu* transcription = menu->addMenu(QMXKitLocalizedString(QStringLiteral("Transcription"),
            QStringLiteral("Menu item with that contains a submenu of audio transcription options")));
        // Marked as changing the entry's body, as the recording's own Delete is below; Copy leaves
        // the entry alone and carries no mark.
        platform::markEditsEntryBody(
            transcription->addAction(QMXKitLocalizedString(QStringLiteral("Add Text to Entry"),
                                         QStringLiteral("Title of a menu option to add text to the entry.")),
                this, &QMXAudioPlaceholderView::addTranscriptionToEntry));
        transcription->addAction(
            QMXKitLocalizedString(QStringLiteral("Copy"), QStringLiteral("Title of menu option to copy text")), this,
            &QMXAudioPlaceholderView::copyTranscription);
        transcription->addSeparator();
        transcription->addAction(
            QMXKitLocalizedString(QStringLiteral("Delete"),
                QStringLiteral("Title of menu item that will delete the transcription from an audio recording.")),
            this, &QMXAudioPlaceholderView::deleteTranscription);
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(
        QMXKitLocalizedString(QStringLiteral("Delete"), QStringLiteral("Menu item to delete an audio file")), this,
        &QMXAudioPlaceholderView::deleteSelf);
    QMXMarkDestructive(remove);
    platform::markEditsEntryBody(remove);
    platform::keepMenuMnemonics(menu);
    return menu;
}

// Offers the recording as a single pasteboard item holding every form it can supply as text; types
// that yield no value are skipped. With no recording the method returns before clearing, so the
// user's earlier clipboard content survives.
void QMXAudioPlaceholderView::copyAudio()
{
    if (!m_audio)
        return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    platform::PasteboardItem item;
    for (const QString& type : m_audio->writableTypesForPasteboard())
        if (const std::optional<QString> value = m_audio->pasteboardPropertyListForType(type))
            item.setString(*value, type);
    pasteboard.writeItems({ item });
}

bool QMXAudioPlaceholderView::refusesChangesOfEntry()
{
    // The recording belongs to its entry: a trashed or shared entry keeps it
    // (one made by a newer version may be let through with Edit Anyway).
    return QMXAlert::displayAlertForUneditableEntryIfNeeded(m_audio ? m_audio->entry() : nullptr, window());
}

// Asks only; the removal itself is done by deletionHandler once the user agrees. Whether the entry
// may be changed is settled first, so nobody is asked to confirm a deletion that would then be
// refused.
void QMXAudioPlaceholderView::deleteSelf()
{
    if (refusesChangesOfEntry())
        return;
    auto* alert = new platform::Alert(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Are you sure you want to delete this audio recording?"),
        QStringLiteral("Text in a confirmation dialog.")));
    alert->setInformativeText(QMXKitLocalizedString(QStringLiteral("This operation cannot be undone."),
        QStringLiteral("Informative text for confirmation dialog")));
    // Delete has to be the first button added, because the answer below is recognised by the first
    // button's response. Adding another button before it would make that one delete the recording.
    alert->addButton(QMXKitLocalizedString(
        QStringLiteral("Delete"), QStringLiteral("Text on a button for deleting audio from an entry")));
    QMXAttachmentLimitAlerts::addCancelButton(*alert);
    // The sheet can outlast the view, for instance if the entry changes meanwhile; the answer is
    // then dropped.
    QPointer<QMXAudioPlaceholderView> weak(this);
    alert->beginSheetModal(window(), [weak](platform::ModalResponse response) {
        if (weak && response == platform::AlertFirstButtonReturn)
            weak->deletionHandler();
    });
}

void QMXAudioPlaceholderView::copyTranscription()
{
    if (!m_audio || m_audio->transcription().isEmpty())
        return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(m_audio->transcription(), platform::TypeIdentifier::UTF8PlainText);
}

// Unlike deleteSelf this asks for no confirmation: the text is emptied and the context saved at
// once. The labels are not touched here, so the word count goes away when updateLabels next runs.
void QMXAudioPlaceholderView::deleteTranscription()
{
    if (!m_audio || refusesChangesOfEntry())
        return;
    m_audio->setTranscription(QString());
    if (m_context)
        saveIfPossible(*m_context);
}

void QMXAudioPlaceholderView::presentQuickLook()
{
    setFocus(Qt::OtherFocusReason);
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    // The data source must be in place before an index is chosen, since index 0 refers to the one
    // file this provider lists.
    beginPreviewPanelControl(panel);
    panel->setCurrentPreviewItemIndex(0);
    panel->makeKeyAndOrderFront();
}

// Takes over the shared panel with a provider for this one recording. The panel receives a bare
// pointer, so the view holds the provider in m_qlProvider to keep it alive while the panel uses
// it.
void QMXAudioPlaceholderView::beginPreviewPanelControl(platform::QuickLookPanel* panel)
{
    if (!m_audio || m_audio->dataURL().isEmpty())
        return;
    m_qlProvider = QMMQuickLookProvider::providerForURL(m_audio->dataURL());
    QPointer<QMXAudioPlaceholderView> weak(this);
    // Names this view as the place the preview zooms from, whatever the item; once the view is
    // gone the closure returns null.
    m_qlProvider->calculateViewForItem = [weak](const QUrl&) -> QWidget* { return weak.data(); };
    panel->setDataSource(m_qlProvider.get());
    panel->reloadData();
}

// Carries the same forms as copyAudio and adds those of the embedded content, which describe the
// recording's place in the text as well as its file. Without a recording the item comes back
// empty.
platform::PasteboardItem QMXAudioPlaceholderView::dragItem() const
{
    platform::PasteboardItem item;
    if (!m_audio)
        return item;
    for (const QString& type : m_audio->writableTypesForPasteboard())
        if (const std::optional<QString> value = m_audio->pasteboardPropertyListForType(type))
            item.setString(*value, type);
    if (const std::shared_ptr<const QMTextEmbeddedContent> content = embeddedContent())
        QMXEmbeddedContentPasteboard::writeForms(*content, item);
    return item;
}

void QMXAudioPlaceholderView::startDrag()
{
    if (!m_audio)
        return;
    // Both moving and copying are offered, which leaves the choice to the drop.
    platform::DraggingSession::begin(this, { dragItem() }, {}, {}, { Qt::MoveAction, Qt::CopyAction });
}

// Returning true keeps an event from the button, and anything else goes on to it as usual. An
// ordinary left press is only noted here and still reaches the button, so a plain click works as
// before.
bool QMXAudioPlaceholderView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button) {
        // The keyboard's menu keys (Menu, Shift+F10) open what a right click opens.
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            // The keyboard gives no useful pointer position, so the menu opens at the button's
            // lower left corner.
            makeMenu()->popup(m_button->mapToGlobal(QPoint(0, m_button->height())));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton || (mouse->modifiers() & Qt::ControlModifier)) {
                makeMenu()->popup(mouse->globalPosition().toPoint());
                return true;
            }
            m_pressPosition = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && m_pressPosition) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Horizontal and vertical travel are added and must exceed 10 pixels: a move of 6 and
            // 5 makes 11 and starts a drag, while 5 and 5 does not. Smaller movements still count
            // as a click.
            if ((mouse->position().toPoint() - *m_pressPosition).manhattanLength() > 10) {
                // Forgetting the press first means that one press starts at most one drag. The
                // button is raised because the drag takes over the mouse and it would otherwise
                // stay drawn as pressed.
                m_pressPosition.reset();
                m_button->setDown(false);
                startDrag();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressPosition.reset();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reacts to changes in this view's context that concern the same recording. Recordings are matched
// by identifier, not by pointer, so another object standing for the same recording is adopted as
// the current one. Objects with an empty checksum are passed over, and the first match ends the
// search.
void QMXAudioPlaceholderView::objectsDidChange(const platform::Notification& notification)
{
    if (!m_context || notification.object != m_context || !m_audio || m_audio->identifier().isEmpty())
        return;
    for (QMAudio* changed : managedObjectsOfType<QMAudio>(notification))
        if (changed->identifier() == m_audio->identifier() && !changed->md5().isEmpty()) {
            setAudio(changed);
            return;
        }
}
