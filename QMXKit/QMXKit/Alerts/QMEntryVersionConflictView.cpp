// The version-conflict notice above an edited entry: header, description line and the button, with
// analytics.
#include "QMXKit/Alerts/QMEntryVersionConflictView.h"

#include "QMXKit/Alerts/QMEntryVersionConflictDescription.h"
#include "QMXKit/Alerts/QMEntryVersionConflictHeaderView.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/sync/Sync/QMEntryConflictController.h"

#include "platform/ui/text/Mnemonics.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stacks the header, the description line and the restore button on a rounded card that the widget
// paints itself. The dismiss choice is handed to the header, which runs and reports it; the
// restore choice is run and reported here. Showing the view reports the screen once, while each
// tap is reported, whether or not a choice was supplied.
constexpr int conflictOuterVerticalPadding = 20;
constexpr int conflictOuterHorizontalPadding = 15;
constexpr int conflictInnerPadding = 16;
constexpr int conflictStackSpacing = 12;
constexpr int conflictButtonTopPadding = 12;
constexpr double conflictBackgroundRadius = 15;
constexpr int conflictButtonRadius = 8;
constexpr int conflictDescriptionFontSize = 11;
constexpr int conflictDescriptionLeadingPadding = 4;

// One arg() call fills all four places: %1 the fill, %2 the radius (8 gives "border-radius: 8px"),
// %3 a darker fill while pressed and %4 a lighter border that stands in for the focus outline.
QString restoreButtonStyle()
{
    const QColor fill = qm_conflictAlertConfirm();
    return QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: %2px; "
                          "padding: 7px 14px; font-weight: 600; }"
                          "QPushButton:pressed { background: %3; }"
                          "QPushButton:focus { outline: none; border: 2px solid %4; }")
        .arg(fill.name(), QString::number(conflictButtonRadius), fill.darker(125).name(), fill.lighter(140).name());
}

} // namespace

QMEntryVersionConflictView::QMEntryVersionConflictView(const std::optional<QString>& previousDeviceName,
    const std::optional<QDateTime>& previousEditDate, Choices choices, QWidget* parent)
    : QWidget(parent)
    , m_choices(std::move(choices))
{
    // These margins lie outside the card and the layout's own lie inside it. The content thus
    // starts 15 + 16 = 31 from the left edge and 20 + 16 = 36 from the top.
    setContentsMargins(conflictOuterHorizontalPadding, conflictOuterVerticalPadding, conflictOuterHorizontalPadding,
        conflictOuterVerticalPadding);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(conflictInnerPadding, conflictInnerPadding, conflictInnerPadding, conflictInnerPadding);
    stack->setSpacing(conflictStackSpacing);

    const std::function<void()> dismiss = m_choices.dismiss;
    m_header = new QMEntryVersionConflictHeaderView(dismiss, this);
    stack->addWidget(m_header);

    // The line is made once, with the default locale and the system time zone; it does not follow
    // later changes to either.
    m_description = new QLabel(QMEntryVersionConflictDescription { previousDeviceName, previousEditDate }.text(), this);
    QFont small = m_description->font();
    small.setPointSizeF(conflictDescriptionFontSize * QMXFontScale());
    m_description->setFont(small);
    m_description->setWordWrap(true);
    m_description->setContentsMargins(conflictDescriptionLeadingPadding, 0, 0, 0);
    QPalette textPalette = m_description->palette();
    textPalette.setColor(QPalette::WindowText, qm_conflictAlertTextMac());
    m_description->setPalette(textPalette);
    stack->addWidget(m_description);

    // Comes on top of the stack's own spacing, so the button sits 12 + 12 = 24 below the
    // description.
    stack->addSpacing(conflictButtonTopPadding);
    // The title carries the other device's name, whose "&" is no Alt letter.
    m_restore = new QPushButton(platform::titleShowing(QMEntryVersionConflictRestoreTitle(previousDeviceName)), this);
    m_restore->setObjectName(QMEntryVersionConflictConfirmButtonIdentifier);
    m_restore->setAccessibleName(QMEntryVersionConflictConfirmButtonIdentifier);
    m_restore->setCursor(Qt::PointingHandCursor);
    m_restore->setStyleSheet(restoreButtonStyle());
    // The title's width is the upper limit: the button can shrink in a narrow editor but never
    // stretches across the card.
    m_restore->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    stack->addWidget(m_restore, 0, Qt::AlignLeft);

    connect(m_restore, &QPushButton::clicked, this, [this] {
        // The choice may take this view away; run it from a copy.
        const std::function<void()> restore = m_choices.restore;
        if (restore)
            restore();
        // Still runs if the choice destroyed the view, so it must use no members.
        QMEventTrackingManager::trackButtonTapped(QMEntryVersionConflictUpdateButtonTappedIdentifier);
    });
}

// Fills only the area inside the outer margins: a 300 by 200 view gets a 270 by 160 card at (15,
// 20). The margins stay unpainted, and the child widgets draw on top.
void QMEntryVersionConflictView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(contentsRect());
    QPainterPath path;
    path.addRoundedRect(card, conflictBackgroundRadius, conflictBackgroundRadius);
    painter.fillPath(path, qm_conflictAlertBackground());
}

// Qt sends this each time the view is shown again, for example after being hidden; the flag limits
// the report to one per view object.
void QMEntryVersionConflictView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_reportedScreen)
        return;
    m_reportedScreen = true;
    QMEventTrackingManager::trackScreenViewed(QMEntryVersionConflictScreenName);
}
