// The version-conflict notice's head: the newer-version warning and a close button reported to
// analytics.
#include "QMXKit/Alerts/QMEntryVersionConflictHeaderView.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// Sets a bold, wrapping warning beside a close cross that is painted by hand. The label takes the
// spare width, while the cross keeps its fixed size in the top corner. A click on the cross goes
// to one handler, which runs the owner's action and then reports the tap, in that order.
constexpr int conflictMessageFontSize = 13;
constexpr int conflictMessageLeadingPadding = 3;
constexpr int conflictCloseImageSide = 18;
constexpr int conflictCloseImagePadding = 2;

// The close button's cross, drawn in the cancel colour: no icon theme is
// needed for it.
class CloseCrossButton : public QAbstractButton {
public:
    // Tab focus only: the cross can be reached from the keyboard, but clicking it does not take
    // the focus from the text being edited.
    explicit CloseCrossButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(conflictCloseImageSide, conflictCloseImageSide);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // QAbstractButton draws nothing itself, so the pressed and focused looks have to be painted
    // here too.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = qm_conflictAlertCancel();
        if (isDown())
            colour = colour.darker(140);
        QPen pen(colour, 1.8, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // An inset of 4.5 on each side of the 18-wide button leaves a 9 by 9 square, whose
        // diagonals form the cross.
        const QRectF cross = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
            // The half-pixel inset puts the 1-wide outline on pixel centres, which keeps it sharp
            // and inside the widget.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
    }
};

} // namespace

// Static, so the text can be had without a view; it is looked up once and then reused.
const QString& QMEntryVersionConflictHeaderView::message()
{
    static const QString text = QMCoreLocalizedString(
        QStringLiteral("A newer version of this entry exists from another device. Would you like to update this "
                       "device to match the newer entry?"),
        QStringLiteral("Warning that there is a version conflict on entry"));
    return text;
}

QMEntryVersionConflictHeaderView::QMEntryVersionConflictHeaderView(std::function<void()> dismissAction, QWidget* parent)
    : QWidget(parent)
    , m_dismissAction(std::move(dismissAction))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_message = new QLabel(message(), this);
    QFont font = m_message->font();
    font.setPointSizeF(conflictMessageFontSize * QMXFontScale());
    font.setBold(true);
    m_message->setFont(font);
    // Wraps onto as many lines as it needs, never cut short.
    m_message->setWordWrap(true);
    // setSizePolicy() replaces the whole policy, including the height-for-width flag that word
    // wrap had set. Without setting it again, the layout would not give a narrow label the extra
    // height its lines need.
    QSizePolicy messagePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    messagePolicy.setHeightForWidth(true);
    m_message->setSizePolicy(messagePolicy);
    m_message->setContentsMargins(conflictMessageLeadingPadding, 0, 0, 0);
    QPalette textPalette = m_message->palette();
    textPalette.setColor(QPalette::WindowText, qm_conflictAlertTextMac());
    m_message->setPalette(textPalette);
    row->addWidget(m_message, 1, Qt::AlignTop);

    // The box adds 2 above and 2 to the right of the 18-wide button, so it takes 20 by 20 and the
    // cross stays off the corner.
    auto* closeBox = new QWidget(this);
    auto* closeLayout = new QHBoxLayout(closeBox);
    closeLayout->setContentsMargins(0, conflictCloseImagePadding, conflictCloseImagePadding, 0);
    m_close = new CloseCrossButton(closeBox);
    m_close->setObjectName(QMEntryVersionConflictCloseButtonIdentifier);
    m_close->setAccessibleName(QMEntryVersionConflictCloseButtonIdentifier);
    closeLayout->addWidget(m_close);
    row->addWidget(closeBox, 0, Qt::AlignTop);

    connect(m_close, &QAbstractButton::clicked, this, [this] { closeTapped(); });
}

// Nothing here reads a member once the action has run: the tracking call is static and the
// identifier is a global constant. Keep it so when adding steps after the action.
void QMEntryVersionConflictHeaderView::closeTapped()
{
    // The action may take this view away; the tap is reported from a copy.
    const std::function<void()> action = m_dismissAction;
    if (action)
        action();
    QMEventTrackingManager::trackButtonTapped(QMEntryVersionConflictDismissButtonTappedIdentifier);
}
