// The Today widget's face: the title over a photo or beside a collage, and the day's counts, linked
// to today.
#include "widgets/Today/TodayViews.h"

#include "widgets/QMWidgetBundle.h"
#include "widgets/QMWidgetLinkTarget.h"
#include "widgets/QMWidgetLinks.h"
#include "widgets/QMWidgetStyle.h"
#include "widgets/QMWidgetSurface.h"

#include "core/foundation/Appearance/QMPaletteColors.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The system's default padding inside a widget.
constexpr double kPadding = 16;

// A fully transparent colour stands for "no shadow", so callers pass the result straight to
// QMSetWidgetShadow in either case.
QColor shadowColor(bool visible)
{
    return visible ? QColor(0, 0, 0, 84) : QColor(Qt::transparent);
}

// Installs the column as the owner's layout, so the owner must not have one yet.
// TodayWidgetMediumView::resizeEvent repeats the same inset for its title; change both together.
QVBoxLayout* paddedColumn(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    const int padding = QMWidgetPoints(kPadding);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(QMWidgetPoints(8));
    return layout;
}

// False only for photos without detail. An entry without photos gives true, so the medium view
// ends up with at least one section.
bool showsText(const TodayEntry& entry)
{
    return entry.hasDetail() || entry.images.isEmpty();
}

QWidget* smallView(const TodayEntry& entry, QWidget* parent)
{
    auto* view = new QMWidgetSurface(qmi_quillmarkBlue(), parent);
    if (!entry.images.isEmpty())
        view->setPicture(QPixmap::fromImage(entry.images.first()));
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* foreground = new QWidget(view);
    // Clicks on the text fall through to the surface, the widget that TodayWidgetView gives the
    // link.
    foreground->setAttribute(Qt::WA_TransparentForMouseEvents);
    QVBoxLayout* column = paddedColumn(foreground);
    column->addWidget(TodayDateTitle(entry, foreground));
    if (showsText(entry))
        column->addWidget(TodayLocationHistoryView(entry, QMWidgetFamily::systemSmall, foreground));
    // Takes the spare height, which keeps the title and the counts at the top.
    column->addStretch(1);
    // Set on the whole foreground, so title and counts share it. On plain blue, without a photo,
    // it is transparent.
    QMSetWidgetShadow(foreground, 5, shadowColor(!entry.images.isEmpty()));
    stack->addWidget(foreground);
    return view;
}

} // namespace

// The row type serves for columns here: `height` is a column's share of the width, `widths` the
// shares its cells take of the height. In `four` the first column gets 2 of 4 parts and the last
// is split into two cells.
QList<CollageRow> TodayColumnLayout(int imageCount, double aspect)
{
    const QList<CollageRow> three { { 1, { 1 } }, { 1, { 1, 1 } } };
    const QList<CollageRow> four { { 2, { 1 } }, { 1, { 1 } }, { 1, { 1, 1 } } };
    switch (imageCount) {
    case 2:
        // A tall space stacks the two photos: 100 by 200 has aspect 0.5 and gives one column of
        // two cells. From 0.7 upwards they stand side by side.
        return aspect < 0.7 ? QList<CollageRow> { { 1, { 1, 1 } } } : QList<CollageRow> { { 1, { 1 } }, { 1, { 1 } } };
    case 3:
        return three;
    case 4:
        // Up to an aspect of 1.3 the layout has three cells, so the fourth photo is not drawn: 164
        // by 155 is about 1.06 and shows three.
        return aspect > 1.3 ? four : three;
    default:
        // Larger counts stay at four cells; one photo, or none, gets a single cell.
        if (imageCount >= 5)
            return four;
        return { { 1, { 1 } } };
    }
}

QLabel* TodayDateTitle(const TodayEntry& entry, QWidget* parent)
{
    // dateText() runs with its default argument, so the day is named relative to the clock when
    // the label is made, not to `entry.date`.
    return QMWidgetText(
        entry.dateText(), QMWidgetFont(20, QFont::DemiBold, QMWidgetFontDesign::serif), QMWidgetWhite(), parent);
}

QWidget* TodayLocationHistoryView(const TodayEntry& entry, QMWidgetFamily family, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(QMWidgetPoints(4));
    const QFont font = QMWidgetFont(13);
    // Returns before the counts, since detailStrings() would list zeros too whenever a summary
    // exists.
    if (!entry.hasDetail()) {
        layout->addWidget(QMWidgetText(
            QMWidgetsLocalizedString(QStringLiteral("(Nothing to show yet)")), font, QMWidgetWhite(0.5), view));
        return view;
    }
    for (const QString& line : entry.detailStrings(family))
        layout->addWidget(QMWidgetText(line, font, QMWidgetWhite(), view));
    return view;
}

// Builds no cells yet, because the columns depend on the aspect. Until the first resize event
// columns() is empty and collage() is null.
TodayPhotosView::TodayPhotosView(QList<QImage> images, QWidget* parent)
    : QWidget(parent)
    , m_images(std::move(images))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TodayPhotosView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double aspect = height() > 0 ? double(width()) / height() : 1;
    const QList<CollageRow> columns = TodayColumnLayout(int(m_images.size()), aspect);
    // Compares the shares column by column, so a resize that keeps the same columns moves the
    // existing cells instead of decoding the pictures into new ones.
    const auto sameShape = [](const QList<CollageRow>& a, const QList<CollageRow>& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i].height != b[i].height || a[i].widths != b[i].widths)
                return false;
        }
        return true;
    };
    if (!m_collage || !sameShape(columns, m_columns)) {
        delete m_collage;
        m_columns = columns;
        // The cell factory captures this copy rather than `this`, so it does not depend on the
        // view; QList shares its data, which makes the copy cheap.
        const QList<QImage> images = m_images;
        m_collage = new HCollage(
            m_columns, 1,
            [images](int index, int) -> QWidget* {
                auto* cell = new QMWidgetSurface(qmi_quillmarkBlue());
                // An index past the list leaves the cell plain blue, as with an empty list, whose
                // layout still has one cell.
                if (index < images.size())
                    cell->setPicture(QPixmap::fromImage(images[index]));
                return cell;
            },
            this);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_collage->show();
    }
    m_collage->setGeometry(rect());
}

TodayWidgetMediumView::TodayWidgetMediumView(const TodayEntry& entry, double spacing, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    if (showsText(entry)) {
        auto* section = new QMWidgetSurface(qmi_quillmarkBlue(), this);
        section->setAttribute(Qt::WA_TransparentForMouseEvents);
        QVBoxLayout* column = paddedColumn(section);
        // The title keeps its place here and is drawn over both sections.
        QLabel* placeholder = TodayDateTitle(entry, section);
        QSizePolicy keep = placeholder->sizePolicy();
        // A hidden widget normally gives up its place in a layout. Keeping it reserves the title's
        // height, so the counts start below the title drawn on top.
        keep.setRetainSizeWhenHidden(true);
        placeholder->setSizePolicy(keep);
        placeholder->hide();
        column->addWidget(placeholder);
        column->addWidget(TodayLocationHistoryView(entry, QMWidgetFamily::systemMedium, section));
        column->addStretch(1);
        m_textSection = section;
    }
    if (!entry.images.isEmpty())
        m_photoSection = new TodayPhotosView(entry.images, this);
    m_title = TodayDateTitle(entry, this);
    // The shadow is for a title lying over a photo. With a text section the title starts on blue
    // and needs none.
    QMSetWidgetShadow(m_title, 5, shadowColor(!entry.hasDetail() && !entry.images.isEmpty()));
}

int TodayWidgetMediumView::sectionCount() const
{
    return (m_textSection ? 1 : 0) + (m_photoSection ? 1 : 0);
}

void TodayWidgetMediumView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int sections = std::max(1, sectionCount());
    const int gap = int(std::lround(m_spacing));
    // With a width of 330 and a gap of 1, two sections give (330 - 1) / 2 = 164. The photos then
    // start at 165 and take the remaining 165, so the odd pixel is not lost.
    const int sectionWidth = (width() - (sections - 1) * gap) / sections;
    int x = 0;
    if (m_textSection) {
        m_textSection->setGeometry(x, 0, sectionWidth, height());
        x += sectionWidth + gap;
    }
    if (m_photoSection)
        m_photoSection->setGeometry(x, 0, width() - x, height());
    const int padding = QMWidgetPoints(kPadding);
    const QSize title = m_title->sizeHint();
    // Same inset as paddedColumn(), so the title lands on the place its hidden twin keeps free.
    m_title->setGeometry(padding, padding, std::max(0, width() - 2 * padding), title.height());
    m_title->raise();
}

QWidget* TodayWidgetView(const TodayEntry& entry, QMWidgetFamily family, QWidget* parent)
{
    QWidget* view = nullptr;
    switch (family) {
    case QMWidgetFamily::systemSmall:
        view = smallView(entry, parent);
        break;
    case QMWidgetFamily::systemMedium: {
        // The blue ground shows through the gap of 1 between the two sections.
        auto* ground = new QMWidgetSurface(qmi_quillmarkBlue(), parent);
        auto* layout = new QVBoxLayout(ground);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new TodayWidgetMediumView(entry, 1, ground));
        view = ground;
        break;
    }
    default:
        // Other families get an empty label, so `view` is not null when the name and link are set
        // below.
        view = new QLabel(parent);
        break;
    }
    view->setAccessibleName(QMWidgetsLocalizedString(QStringLiteral("Today")));
    QMSetWidgetLink(view, QMTodayWidgetLink());
    return view;
}
