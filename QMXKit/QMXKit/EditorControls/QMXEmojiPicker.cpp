// The emoji popup grid of the format popover: a click reports and closes, Escape or outside closes.
#include "QMXKit/EditorControls/QMXEmojiPicker.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include <QGridLayout>
#include <QScreen>
#include <QToolButton>

namespace {

// Builds a button for each offered emoji at construction, inside a popup frame that Qt closes on
// Escape or an outside click. A click hides the picker and sends the button's emoji through
// emojiChosen, while popupBelow() sizes, places and shows the finished grid. Buttons are found
// again by their text, so the emoji string serves as the key throughout. This column count turns a
// list index into a cell: index 10 lands in row 1, column 2.
constexpr int emojiColumns = 8;

} // namespace

QMXEmojiPicker::QMXEmojiPicker(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("qm_emojiPicker"));
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(2);
    QFont shown = emojiFont(font());
    shown.setPointSizeF(shown.pointSizeF() * 1.4);
    const QStringList emoji = offeredEmoji();
    // The emoji are drawn at a multiple of the desktop's font; their buttons follow it.
    const int side = QMXScaled(34);
    for (int i = 0; i < emoji.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(emoji[i]);
        button->setFont(shown);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(side, side);
        // A copy for the lambda to capture, because the click comes long after the loop and its
        // list are gone.
        const QString chosen = emoji[i];
        connect(button, &QToolButton::clicked, this, [this, chosen] {
            // Hiding first means receivers of the signal run when the popup is already closed.
            hide();
            emit emojiChosen(chosen);
        });
        grid->addWidget(button, i / emojiColumns, i % emojiColumns);
        m_buttons.append(button);
    }
}

// The list is built on the first call and then shared by later ones. Some entries end in U+FE0F,
// which requests the coloured form of a character that also has a plain one. It is part of the
// string, so buttonForEmoji() finds such an entry only with it.
QStringList QMXEmojiPicker::offeredEmoji()
{
    // Faces, hearts and hands first, then what journals are often about:
    // weather, food, travel, sport and celebrations.
    static const QStringList emoji {
        QStringLiteral("\U0001F600"),
        QStringLiteral("\U0001F602"),
        QStringLiteral("\U0001F60A"),
        QStringLiteral("\U0001F60D"),
        QStringLiteral("\U0001F914"),
        QStringLiteral("\U0001F622"),
        QStringLiteral("\U0001F620"),
        QStringLiteral("\U0001F634"),
        QStringLiteral("\u2764\uFE0F"),
        QStringLiteral("\U0001F44D"),
        QStringLiteral("\U0001F44E"),
        QStringLiteral("\U0001F44F"),
        QStringLiteral("\U0001F64F"),
        QStringLiteral("\U0001F4AA"),
        QStringLiteral("\U0001F389"),
        QStringLiteral("\u2728"),
        QStringLiteral("\u2600\uFE0F"),
        QStringLiteral("\u2601\uFE0F"),
        QStringLiteral("\U0001F327\uFE0F"),
        QStringLiteral("\u2744\uFE0F"),
        QStringLiteral("\U0001F308"),
        QStringLiteral("\U0001F319"),
        QStringLiteral("\U0001F30A"),
        QStringLiteral("\U0001F332"),
        QStringLiteral("\u2615"),
        QStringLiteral("\U0001F37D\uFE0F"),
        QStringLiteral("\U0001F382"),
        QStringLiteral("\U0001F377"),
        QStringLiteral("\U0001F34E"),
        QStringLiteral("\U0001F355"),
        QStringLiteral("\U0001F3E0"),
        QStringLiteral("\u2708\uFE0F"),
        QStringLiteral("\U0001F697"),
        QStringLiteral("\U0001F6B2"),
        QStringLiteral("\U0001F3C3"),
        QStringLiteral("\u26BD"),
        QStringLiteral("\U0001F4DA"),
        QStringLiteral("\u270F\uFE0F"),
        QStringLiteral("\U0001F4F7"),
        QStringLiteral("\U0001F3B5"),
    };
    return emoji;
}

QFont QMXEmojiPicker::emojiFont(const QFont& base)
{
    QFont font = base;
    QStringList families { QStringLiteral("Noto Color Emoji") };
    // Families are tried in order, so the base font's own come second and supply what the emoji
    // font lacks. A font without a family list contributes its single family name.
    families += base.families().isEmpty() ? QStringList { base.family() } : base.families();
    font.setFamilies(families);
    return font;
}

QToolButton* QMXEmojiPicker::buttonForEmoji(const QString& emoji) const
{
    for (QToolButton* button : m_buttons)
        if (button->text() == emoji)
            return button;
    return nullptr;
}

void QMXEmojiPicker::popupBelow(QWidget* anchor)
{
    // The layout must set the size first, since the placement below relies on width() and
    // height().
    adjustSize();
    // Without an anchor the picker opens at its present position, and the screen checks are
    // skipped.
    QPoint origin = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : pos();
    if (QScreen* screen = anchor ? anchor->screen() : nullptr) {
        const QRect room = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the picker is
        // wider than the screen, which std::clamp does not allow. With room from 0 to 1919 and a
        // width of 300, an x of 1800 becomes 1619.
        origin.setX(std::clamp(origin.x(), room.left(), std::max(room.left(), room.right() - width())));
        // Too little room below puts the picker above the anchor. With a height of 200 and room
        // down to 1079, an origin at 1000 would reach 1200, so an anchor top of 970 gives a y of
        // 770.
        if (origin.y() + height() > room.bottom() && anchor)
            origin.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(origin);
    show();
    raise();
}
