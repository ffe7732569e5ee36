// The Streak widget's face: title, day count, logo, and linked day columns with checked or missed
// discs.
#include "widgets/Streak/StreakViews.h"

#include "widgets/QMWidgetBundle.h"
#include "widgets/QMWidgetLinkTarget.h"
#include "widgets/QMWidgetLinks.h"
#include "widgets/QMWidgetStyle.h"
#include "widgets/QMWidgetSurface.h"

#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/services/Import/QMStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The system's standard margin and spacing inside a widget.
constexpr double kMargin = 16;
constexpr double kSpacing = 8;

// Made on the first call and kept for the process, so the system locale read then stays in use.
const QMDateFormatter& weekDayFormatter()
{
    static const QMDateFormatter formatter(QStringLiteral("E"), QLocale::system().name());
    return formatter;
}

const QMDateFormatter& dayFormatter()
{
    static const QMDateFormatter formatter(QStringLiteral("d"), QLocale::system().name());
    return formatter;
}

// Without a date the text is empty, as the weekday and number are.
QString fullDate(const StreakDay& day)
{
    if (!day.date)
        return {};
    QMLocalizedDateFormatter formatter;
    formatter.setDateStyle(QMLocalizedDateFormatter::Style::fullStyle);
    return formatter.stringFromDate(*day.date);
}

// Stacks the icon over the day's number. The column itself carries the link: icon and number both
// let the mouse through, so a click anywhere on them reaches it.
QWidget* dayColumn(const StreakDay& day, QMWidgetFamily family, bool dark, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const double iconSize = StreakDayIconSize(family);
    layout->addWidget(new StreakDayIcon(day, iconSize, dark, column), 0, Qt::AlignHCenter);
    layout->addSpacing(QMWidgetPoints(4));
    QLabel* number = QMWidgetText(StreakDayNumber(day), QMWidgetFont(13), QMWidgetWhite(), column);
    number->setAlignment(Qt::AlignHCenter);
    layout->addWidget(number, 0, Qt::AlignHCenter);
    const QString written = day.hasEntry ? QMWidgetsLocalizedString(QStringLiteral("Written"))
                                         : QMWidgetsLocalizedString(QStringLiteral("Not written"));
    QMSetWidgetLink(column, StreakDayLink(day), fullDate(day));
    // Whether the day was written is otherwise only painted, so it is also given as text for
    // assistive tools.
    column->setAccessibleDescription(written);
    return column;
}

} // namespace

// The input runs newest first, so cutting before reversing keeps the latest days. For days 9, 8,
// 7, 6, 5, 4 the small family keeps 9, 8, 7 and shows 7, 8, 9. A shorter list is shown whole, and
// an empty one gives an empty row.
QList<StreakDay> StreakDisplayedDays(const QList<StreakDay>& journaledDays, QMWidgetFamily family)
{
    const qsizetype count = family == QMWidgetFamily::systemMedium ? 6 : 3;
    QList<StreakDay> shown = journaledDays.mid(0, std::min(count, journaledDays.size()));
    std::reverse(shown.begin(), shown.end());
    return shown;
}

double StreakDayIconSize(QMWidgetFamily family)
{
    return family == QMWidgetFamily::systemMedium ? 42 : 38;
}

QString StreakDayLink(const StreakDay& day, const QDateTime& now)
{
    return QMStreakWidgetDayLink(day.date, now, QTimeZone::systemTimeZone());
}

QString StreakDayWeekday(const StreakDay& day)
{
    return day.date ? weekDayFormatter().stringFromDate(*day.date) : QString();
}

QString StreakDayNumber(const StreakDay& day)
{
    return day.date ? dayFormatter().stringFromDate(*day.date) : QString();
}

// Copies what it needs from the day, so the icon does not depend on the entry after construction.
StreakDayIcon::StreakDayIcon(const StreakDay& day, double iconSize, bool dark, QWidget* parent)
    : QWidget(parent)
    , m_completed(day.hasEntry)
    , m_weekday(StreakDayWeekday(day))
    , m_iconSize(iconSize)
    , m_dark(dark)
{
    // The size comes in points and is fixed in whole pixels, so the layout cannot stretch the disc
    // into an oval.
    setFixedSize(QMWidgetPoints(iconSize), QMWidgetPoints(iconSize));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StreakDayIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_completed)
        paintCompleted(painter);
    else
        paintMissed(painter);
}

void StreakDayIcon::paintMissed(QPainter& painter)
{
    const QRectF disc(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QMWidgetWhite(0.1));
    painter.drawEllipse(disc);
    // The ring, a point inside the disc, dashed in 5-point pieces.
    const double inset = QMWidgetPointScale();
    // Dash lengths count in pen widths, and the pen is one point wide, so 5 means five points at
    // any scale. Flat caps keep the gaps at full length; round or square ones would reach into
    // them.
    QPen ring(QMWidgetWhite(0.8), QMWidgetPointScale(), Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    ring.setMiterLimit(10);
    ring.setDashPattern({ 5, 5 });
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path. At scale 1 the path lies 1.5 in from the edge, and half the
    // pen's width puts the ring's outer edge 1 inside the disc.
    painter.drawEllipse(disc.adjusted(inset + 0.5, inset + 0.5, -inset - 0.5, -inset - 0.5));
    painter.setFont(QMWidgetFont(11));
    painter.setPen(QMWidgetWhite(0.4));
    painter.drawText(disc, Qt::AlignCenter, m_weekday);
}

void StreakDayIcon::paintCompleted(QPainter& painter)
{
    // One pixel smaller on each side than the dark disc drawn first, so only a thin dark rim shows
    // around the white. Drawing them in the other order would cover the white.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The disc's soft shadow: a black ring at a third, a point wide.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 84));
    painter.drawEllipse(QRectF(rect()));
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    // The checkmark in the widget's background colour, bold at 16 points.
    const double side = QMWidgetPoints(16);
    const QPointF centre = disc.center();
    // The points are fractions of the side measured from the centre, with y growing downwards. At
    // scale 1 the side is 16: the stroke starts at (-6.72, 0.32), turns at (-1.92, 5.12) and ends
    // at (7.04, -5.12), with a pen 2.56 wide.
    QPainterPath check;
    check.moveTo(centre + QPointF(-0.42 * side, 0.02 * side));
    check.lineTo(centre + QPointF(-0.12 * side, 0.32 * side));
    check.lineTo(centre + QPointF(0.44 * side, -0.32 * side));
    // Using the ground's colour makes the checkmark look cut out of the disc.
    painter.setPen(QPen(QMWidgetBackgroundColor(m_dark), 0.16 * side, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
}

// Builds the whole face once from the entry: header on top, day row at the bottom. Nothing here
// updates a view afterwards, so a new entry or a changed appearance needs a new view. Labels and
// columns are children of the view and are deleted with it.
QWidget* StreakView(const StreakEntry& entry, QMWidgetFamily family, QWidget* parent)
{
    const bool dark = QMWidgetUsesDarkAppearance(parent);
    auto* view = new QMWidgetSurface(QMWidgetBackgroundColor(dark), parent);
    view->setAccessibleName(QMWidgetsLocalizedString(QStringLiteral("Streak")));
    auto* layout = new QVBoxLayout(view);
    const int margin = QMWidgetPoints(kMargin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(QMWidgetPoints(kSpacing));

    // Made without a parent; addLayout below hands it to the view's layout.
    auto* header = new QHBoxLayout;
    header->setSpacing(QMWidgetPoints(kSpacing));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(QMWidgetPoints(kSpacing));
    titles->addWidget(QMWidgetText(QMWidgetsLocalizedString(QStringLiteral("Streak")),
        QMWidgetFont(20, QFont::DemiBold, QMWidgetFontDesign::serif), QMWidgetWhite(), view));
    // Takes the spare height, keeping the title at the top of the header and the count at its
    // bottom.
    titles->addStretch(1);
    titles->addWidget(QMWidgetText(QMStrings::nDays(entry.streakCount), QMWidgetFont(13), QMWidgetWhite(), view));
    header->addLayout(titles);
    header->addStretch(1);
    auto* logoColumn = new QVBoxLayout;
    logoColumn->setContentsMargins(0, QMWidgetPoints(4), 0, 0);
    logoColumn->addWidget(QMWidgetLogoLabel(0.9, view));
    // Keeps the logo at the top when the titles make the header taller.
    logoColumn->addStretch(1);
    header->addLayout(logoColumn);
    layout->addLayout(header);
    // Pushes the day row to the bottom edge.
    layout->addStretch(1);

    auto* days = new QHBoxLayout;
    days->setSpacing(QMWidgetPoints(kSpacing));
    // This margin stays even when the stretch above has no height left to give, so the row never
    // touches the header.
    days->setContentsMargins(0, QMWidgetPoints(kMargin), 0, 0);
    // Equal stretches before and after the columns centre them. Without any days the row stays
    // empty.
    days->addStretch(1);
    for (const StreakDay& day : StreakDisplayedDays(entry.journaledDays, family))
        days->addWidget(dayColumn(day, family, dark, view));
    days->addStretch(1);
    layout->addLayout(days);
    return view;
}
