// The On This Day widget's face: a captioned, linked photo collage, or the brand colours with a
// count, under the logo and date.
#include "widgets/OnThisDay/OnThisDayViews.h"

#include "widgets/QMWidgetBundle.h"
#include "widgets/QMWidgetLinkTarget.h"
#include "widgets/QMWidgetLinks.h"
#include "widgets/QMWidgetStyle.h"
#include "widgets/QMWidgetSurface.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/services/Import/QMStrings.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Builds the widget's face as two layers in one grid cell: the photo collage, if there are photos,
// and above it a column with the logo, the titles and, without photos, the count.
// OnThisDayRowLayout picks the collage's proportions, and the collage then asks for an
// OnThisDayPhotoCell for each place. A cell loads its picture and caption on construction but
// positions them in resizeEvent, once its size is known. The column, pictures and shades let mouse
// events through, so that the linked widgets beneath receive them.
constexpr double kInset = 14;

QFont captionFont()
{
    return QMWidgetFont(11, QFont::DemiBold);
}

QMWidgetFittingLabel* captionLabel(const QString& text, QWidget* parent)
{
    // The cast is unchecked: it holds only while QMWidgetText creates a QMWidgetFittingLabel.
    return static_cast<QMWidgetFittingLabel*>(QMWidgetText(text, captionFont(), QMWidgetWhite(0.9), parent));
}

QString titleDate(const QDateTime& date)
{
    QMLocalizedDateFormatter formatter;
    formatter.setLocalizedDateFormatFromTemplate(QStringLiteral("MMMM d"));
    return formatter.stringFromDate(date);
}

QWidget* photoCollage(const OnThisDayEntry& entry, QMWidgetFamily family, QWidget* parent)
{
    const QList<OnThisDayPhotoItem> items = entry.photoItems;
    auto* collage = new VCollage(
        OnThisDayRowLayout(family, int(items.size())), 1,
        [items, family](int index, int position) -> QWidget* {
            if (index >= items.size())
                return nullptr;
            return new OnThisDayPhotoCell(items[index], family, position);
        },
        parent);
    // first() needs a non-empty list; OnThisDayWidgetView ensures it by building a collage only
    // when there are photos.
    QMSetWidgetLink(collage, QMLinkAddSource(items.first().urlToEntry(), QMWidgetSourceOnThisDay));
    return collage;
}

} // namespace

QList<CollageRow> OnThisDayRowLayout(QMWidgetFamily family, int photoCount)
{
    // The numbers are shares, not points: the collage scales them to the space left after the
    // gaps.
    const QList<CollageRow> single { { 1, { 1 } } };
    if (photoCount <= 0)
        return single;
    switch (family) {
    case QMWidgetFamily::systemSmall:
        return single;
    case QMWidgetFamily::systemMedium:
        switch (photoCount) {
        case 1:
            return single;
        case 2:
            return { { 1, { 1, 1 } } };
        case 3:
            return { { 1, { 155, 86, 86 } } };
        default:
            // Four or more photos. With gaps of 1, a width of 329 leaves 329 - 3 = 326, which is
            // the sum of the shares, so the cells come out 155, 81, 47 and 43 wide.
            return { { 1, { 155, 81, 47, 43 } } };
        }
    case QMWidgetFamily::systemLarge:
        switch (photoCount) {
        case 1:
            return single;
        case 2:
            return { { 1, { 1 } }, { 1, { 1 } } };
        case 3:
            return { { 1, { 1 } }, { 1, { 1, 1 } } };
        default:
            // A height of 345 less one gap leaves 344, split into 189 and 155. The second photo
            // starts the lower row, so its position in the row is 0 again.
            return { { 189, { 1 } }, { 155, { 155, 86, 86 } } };
        }
    default:
        return single;
    }
}

QString OnThisDayCaption(const OnThisDayPhotoItem& item, QMWidgetFamily family, int positionInRow, const QDateTime& now)
{
    const qint64 years = item.yearsAgo(now);
    // Positions count from 0, so this catches the medium cells with shares of 86, 47 or 43: they
    // show "5" where the others show the whole phrase. The large family's third cell in a row
    // keeps the phrase.
    if (family == QMWidgetFamily::systemMedium && positionInRow >= 2)
        return QString::number(years);
    return QMStrings::nYearsAgo(years);
}

void OverlayHGradient::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The painter's opacity scales the whole gradient: black paints at 30% on the left edge, about
    // 15% at 0.36 of the width, and nothing from 0.72 on.
    painter.setOpacity(0.3);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(0.72, Qt::transparent);
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), gradient);
}

void OverlayVGradient::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(0.3);
    // Runs from the bottom up, so stop 0 is the bottom edge. In an overlay 100 high the shade
    // fades out 55 above that edge.
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(0.55, Qt::transparent);
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), gradient);
}

OnThisDayPhotoCell::OnThisDayPhotoCell(
    const OnThisDayPhotoItem& item, QMWidgetFamily family, int positionInRow, QWidget* parent)
    : QWidget(parent)
{
    // Sibling widgets are drawn in the order they are created, so the picture must come first,
    // then the shades, and the caption last, on top.
    m_picture = new QMWidgetSurface(qmi_quillmarkBlue(), this);
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap photo(item.photoURL.toLocalFile());
    m_loaded = !photo.isNull();
    // A photo that does not load leaves both shade pointers null, which resizeEvent checks for;
    // the caption and the link are made all the same.
    if (m_loaded) {
        m_picture->setPicture(photo, item.concealed ? 20 : 0);
        if (positionInRow == 0) {
            m_leadingShade = new OverlayHGradient(this);
            m_leadingShade->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_bottomShade = new OverlayVGradient(this);
        m_bottomShade->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString text = OnThisDayCaption(item, family, positionInRow);
    m_caption = captionLabel(text, this);
    // Passes the age as the full phrase even where the caption is a bare number.
    QMSetWidgetLink(
        this, QMLinkAddSource(item.urlToEntry(), QMWidgetSourceOnThisDay), QMStrings::nYearsAgo(item.yearsAgo()));
}

void OnThisDayPhotoCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picture->setGeometry(rect());
    if (m_leadingShade)
        m_leadingShade->setGeometry(0, 0, std::min(width(), QMWidgetPoints(155)), height());
    if (m_bottomShade) {
        // Covers at most the lowest 100 points. If a point is one pixel, a cell 155 high is shaded
        // from 55 down, and one 80 high over its whole height.
        const int shade = std::min(height(), QMWidgetPoints(100));
        m_bottomShade->setGeometry(0, height() - shade, width(), shade);
    }
    const int inset = QMWidgetPoints(kInset);
    const QSize text = m_caption->sizeHint();
    // The width is held at 0 or more: with an inset of 14, a cell 47 wide leaves 19 for the text,
    // while one 20 wide would give -8.
    m_caption->setGeometry(inset, height() - inset - text.height(), std::max(0, width() - 2 * inset), text.height());
}

QWidget* OnThisDayWidgetView(const OnThisDayEntry& entry, QMWidgetFamily family, QWidget* parent)
{
    const bool photos = !entry.photoItems.isEmpty();
    const QColor background = photos ? QColor(Qt::black) : entry.entryCount > 0 ? qmi_quillmarkBlue() : qmi_darkGrey();
    auto* view = new QMWidgetSurface(background, parent);
    view->setAccessibleName(QMWidgetsLocalizedString(QStringLiteral("On This Day")));
    auto* stack = new QGridLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    if (photos)
        stack->addWidget(photoCollage(entry, family, view), 0, 0);

    auto* column = new QWidget(view);
    column->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(column);
    const int inset = QMWidgetPoints(kInset);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(QMWidgetPoints(8));
    layout->addWidget(QMWidgetLogoLabel(0.9, column), 0, Qt::AlignLeft);
    auto* titles = new QWidget(column);
    titles->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* titleLayout = new QVBoxLayout(titles);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(QMWidgetText(QMWidgetsLocalizedString(QStringLiteral("On This Day")),
        QMWidgetFont(14, QFont::Normal, QMWidgetFontDesign::serif), QMWidgetWhite(), titles));
    titleLayout->addWidget(QMWidgetText(
        titleDate(entry.date), QMWidgetFont(21, QFont::DemiBold, QMWidgetFontDesign::serif), QMWidgetWhite(), titles));
    if (photos)
        QMSetWidgetShadow(titles, 5, QColor(0, 0, 0, 84));
    layout->addWidget(titles, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // The stretch before it takes up the spare height and so keeps the count at the bottom. With
    // photos, the cells' own captions take its place.
    if (!photos)
        layout->addWidget(captionLabel(QMStrings::nEntries(entry.entryCount), column));
    // Shares grid cell 0, 0 with the collage, so both fill the view; raise() then keeps the column
    // above the photos.
    stack->addWidget(column, 0, 0);
    column->raise();
    return view;
}
