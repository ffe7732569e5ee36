// One entry in the map's hover popover: date line, day and time, collapsed text and photo.
#include "Quillmark/Map/QMMEntryAndPhotoCell.h"

#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Layout/QMXHairline.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shared by every cell of the process, made on first use.
struct MapEntryCellFormatters {
    QMLocalizedDateFormatter dateFormatter;
    // A fixed pattern: the locale's best order for these fields puts the weekday last in English.
    QMDateFormatter monthFormatter { QStringLiteral("EEEE, MMMM yyyy"), QLocale().name() };
    QMLocalizedDateFormatter dayFormatter;
    QMLocalizedDateFormatter timeFormatter;
    QMLocationFormatter locationFormatter;

    // The patterns and styles are set once here, and the cells use the formatters without changing
    // them. The locale name given to monthFormatter is also read once, so a default locale set
    // later does not reach it.
    MapEntryCellFormatters()
    {
        dateFormatter.setDateStyle(QMLocalizedDateFormatter::Style::longStyle);
        dateFormatter.setTimeStyle(QMLocalizedDateFormatter::Style::none);
        // The template asks for the day of the month alone, which becomes the large number at the
        // left of the header.
        dayFormatter.setLocalizedDateFormatFromTemplate(QStringLiteral("d"));
        timeFormatter.setDateStyle(QMLocalizedDateFormatter::Style::none);
        timeFormatter.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
    }
    static MapEntryCellFormatters& shared()
    {
        // C++ makes a local static on the first call and keeps it until the process ends. Callers
        // get a reference to the one set, so a changed style would show in every cell.
        static MapEntryCellFormatters formatters;
        return formatters;
    }
};

// The shade over the photo, darker at the top, so white text on it reads.
class MapCellPhotoView : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The label has to draw its background and pixmap first, because the gradient is
        // translucent and is laid over them. With no pixmap the shade falls on the plain
        // background.
        QLabel::paintEvent(event);
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        // int(0.27 * 255) is 68, so the black starts at alpha 68 on the top edge and fades to 0 at
        // the bottom edge.
        gradient.setColorAt(0, QColor(0, 0, 0, int(0.27 * 255)));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), gradient);
    }
};

// Builds a label owned by `parent`. A pointSize of 0 keeps the font size the label already has,
// without applying QMXFontScale(); the entry text uses this.
QLabel* makeMapCellLabel(QWidget* parent, qreal pointSize, bool bold, const QColor& color)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    if (pointSize > 0)
        font.setPointSizeF(pointSize * QMXFontScale());
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QString QMMEntryAndPhotoCell::identifierForEntry(QMEntry* entry)
{
    // A null entry counts as one without photos, so the caller still gets a usable kind. Whether
    // there is text matters only once there are photos.
    if (!entry || !entry->hasPhotos())
        return textCellIdentifier;
    return entry->markdownText().isEmpty() ? imageCellIdentifier : textAndImageCellIdentifier;
}

QMMEntryAndPhotoCell::QMMEntryAndPhotoCell(const QString& identifier, QWidget* parent)
    : QWidget(parent)
    , m_identifier(identifier)
{
    // Both tests are negative, so an identifier that matches none of the three constants gives a
    // cell with photo and text.
    const bool hasImage = identifier != textCellIdentifier;
    const bool hasText = identifier != imageCellIdentifier;
    auto* layout = new QVBoxLayout(this);
    // The side margins of 12 add up to the 24 that configureWithEntry() takes off the width for
    // the photo; change them together. The bottom margin is 0 so that the separator sits on the
    // cell's lower edge.
    layout->setContentsMargins(12, 10, 12, 0);
    layout->setSpacing(6);

    auto* header = new QGridLayout;
    header->setHorizontalSpacing(8);
    header->setVerticalSpacing(0);
    m_entryDateNumberLabel = makeMapCellLabel(this, 20, true, QColor(0x39, 0x9F, 0xC3));
    m_entryTimestampLabel = makeMapCellLabel(this, 9, false, QColor(0x80, 0x80, 0x80));
    m_dateLabel = makeMapCellLabel(this, 9, false, QColor(0x60, 0x60, 0x60));
    m_dateLabel->setWordWrap(true);
    // The day number spans both rows, with the date line and the time stacked beside it. Column 1
    // takes the spare width, which gives the wrapping date line its room.
    header->addWidget(m_entryDateNumberLabel, 0, 0, 2, 1, Qt::AlignTop);
    header->addWidget(m_dateLabel, 0, 1);
    header->addWidget(m_entryTimestampLabel, 1, 1);
    header->setColumnStretch(1, 1);
    layout->addLayout(header);

    if (hasImage) {
        m_entryImageView = new MapCellPhotoView(this);
        // The fixed height lets configureWithEntry() read height() for the crop without waiting
        // for a layout pass.
        m_entryImageView->setFixedHeight(QMXScaled(150));
        m_entryImageView->setScaledContents(false);
        m_entryImageView->setAlignment(Qt::AlignCenter);
        m_entryImageView->setStyleSheet(QStringLiteral("background: #e6e6e6;"));
        layout->addWidget(m_entryImageView);
    }
    if (hasText) {
        m_entryTextLabel = makeMapCellLabel(this, 0, false, palette().color(QPalette::WindowText));
        m_entryTextLabel->setWordWrap(true);
        // Plain text keeps QLabel from guessing the format, so an entry that contains something
        // like <b> shows those characters.
        m_entryTextLabel->setTextFormat(Qt::PlainText);
        m_entryTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(m_entryTextLabel);
    }
    m_bottomSeparator = new QWidget(this);
    m_bottomSeparator->setFixedHeight(kHairline);
    m_bottomSeparator->setAutoFillBackground(true);
    QPalette separatorPalette = m_bottomSeparator->palette();
    separatorPalette.setColor(QPalette::Window, QColor::fromRgbF(238 / 255.0, 238 / 255.0, 238 / 255.0));
    m_bottomSeparator->setPalette(separatorPalette);
    layout->addSpacing(4);
    layout->addWidget(m_bottomSeparator);
}

QMMEntryAndPhotoCell::~QMMEntryAndPhotoCell() = default;

void QMMEntryAndPhotoCell::setShowsBottomSeparator(bool shows)
{
    // The flag is stored because isVisible() on the separator would also be false while the cell
    // itself is hidden.
    m_showsBottomSeparator = shows;
    m_bottomSeparator->setVisible(shows);
}

// The entry must not be null here; configureWithEntry() checks that before it calls.
QString QMMEntryAndPhotoCell::dateLineForEntry(QMEntry* entry)
{
    MapEntryCellFormatters& formatters = MapEntryCellFormatters::shared();
    const QDateTime date = entry->creationDate();
    const QString dateText = entry->hasPhotos() ? formatters.monthFormatter.stringFromDate(date)
                                                : formatters.dateFormatter.stringFromDate(date);
    const QString place = formatters.locationFormatter.stringForObjectValue(entry->location());
    // Both values go into one arg() call, which replaces the markers in a single pass, so a place
    // name containing "%1" is left as it is. The dot stays even when the place is empty.
    return QStringLiteral("%1  \u00B7  %2").arg(dateText, place);
}

void QMMEntryAndPhotoCell::configureWithEntry(QMEntry* entry, QMImageCache* imageCache)
{
    // A null entry leaves the cell showing whatever it showed before.
    if (!entry)
        return;
    MapEntryCellFormatters& formatters = MapEntryCellFormatters::shared();
    const QDateTime date = entry->creationDate();
    if (m_entryTextLabel)
        m_entryTextLabel->setText(entry->collapsedEntryText());
    if (m_entryImageView) {
        const QImage image
            = imageCache && entry->hasPhotos() ? imageCache->imageForEntry(entry, QMCacheImageTypeOriginal) : QImage();
        if (image.isNull()) {
            // Clearing matters when a cell is configured again: the former entry's photo would
            // otherwise stay.
            m_entryImageView->clear();
        } else {
            // The width left between the margins, at least 1 so that a very narrow cell still
            // gives a valid size.
            const QSize box(std::max(1, width() - 24), m_entryImageView->height());
            // The image is scaled until it covers the box and the excess is cut from the right or
            // the bottom. At a pixel ratio of 1, a 400 x 300 image in a 276 x 150 box becomes 276
            // x 207 and loses its lowest 57 rows.
            m_entryImageView->setPixmap(QPixmap::fromImage(
                image.scaled(box * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                    .copy(QRect(QPoint(0, 0), box * devicePixelRatioF()))));
        }
    }
    m_entryTimestampLabel->setText(formatters.timeFormatter.stringFromDate(date));
    m_entryDateNumberLabel->setText(formatters.dayFormatter.stringFromDate(date));
    m_dateLabel->setText(dateLineForEntry(entry));
}
