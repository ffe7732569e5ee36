// The tag picker's rows: the lower list's cell, the upper list's cell with its buttons, and the row
// background.
#include "QMXKit/Pickers/QMXTagCells.h"

#include "QMXKit/Extensions/QMXViewHelpers.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Builds picker rows from labels coloured by palette role, so that one selection pass can turn
// them white. A QMXTagRowView wraps the cell it is given, paints the background behind it and
// recolours the labels inside when the selection changes. The lower list's cell lets the mouse
// through, while the upper list's cell takes clicks on two buttons and hands them to its delegate.
// The accessible names of those buttons are derived from the stored state and item, and are
// renewed by setState and setItemName.
QLabel* makeLabel(QWidget* parent, qreal pointSizeDelta, QPalette::ColorRole role)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() + pointSizeDelta);
    label->setFont(font);
    label->setForegroundRole(role);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}
}

QMXTagCellView::QMXTagCellView(QWidget* parent)
    : QWidget(parent)
{
    m_name = makeLabel(this, 0, QPalette::WindowText);
    m_subtitle = makeLabel(this, -2, QPalette::PlaceholderText);
    m_count = makeLabel(this, -1, QPalette::PlaceholderText);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_name);
    texts->addWidget(m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->addLayout(texts, 1);
    row->addWidget(m_count);
    // Clicks fall through the cell and its labels to the widget beneath. QMXTagCellSelectedView
    // leaves this off, because its buttons need the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMXTagCellView::setAlreadyChosen(bool chosen)
{
    // Still a choice (choosing it again takes it away), so never the
    // disabled grey: the palette's dimmer text, readable in every theme.
    m_name->setForegroundRole(chosen ? QPalette::PlaceholderText : QPalette::WindowText);
}

QMXTagCellSelectedView::QMXTagCellSelectedView(QWidget* parent)
    : QWidget(parent)
{
    m_title = makeLabel(this, 0, QPalette::WindowText);
    m_subtitle = makeLabel(this, -2, QPalette::PlaceholderText);
    m_count = makeLabel(this, -1, QPalette::PlaceholderText);
    m_stateButton = new QToolButton(this);
    m_stateButton->setAutoRaise(true);
    m_deselectButton = new QToolButton(this);
    m_deselectButton->setAutoRaise(true);
    m_deselectButton->setText(QStringLiteral("\u2715"));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(m_stateButton);
    row->addLayout(texts, 1);
    row->addWidget(m_count);
    row->addWidget(m_deselectButton);
    connect(m_deselectButton, &QToolButton::clicked, this, [this] { unselectButtonClicked(); });
    connect(m_stateButton, &QToolButton::clicked, this, [this] { stateButtonClicked(); });
    // Comes after both buttons exist, since setState writes the state glyph and, through
    // nameButtons, the accessible names of both.
    setState(kStateOff);
}

void QMXTagCellSelectedView::setState(int state)
{
    m_state = state;
    // Drawn glyphs stand for the two images: a dash for mixed, a check otherwise.
    m_stateButton->setText(state == kStateMixed ? QStringLiteral("\u2012") : QStringLiteral("\u2713"));
    nameButtons();
}

// Works from the stored state, as setState works from the stored name, so the two can be called in
// either order when a row is filled.
void QMXTagCellSelectedView::setItemName(const QString& name, bool isTag)
{
    m_itemName = name;
    m_itemIsTag = isTag;
    nameButtons();
}

void QMXTagCellSelectedView::nameButtons()
{
    // The images' names mean nothing to a reader: the buttons say what
    // pressing them does (the state button of a mixed item puts it on every
    // entry; a checked one says it is there already).
    const bool mixed = m_state == kStateMixed;
    QString remove;
    QString state;
    if (m_itemName.isEmpty()) {
        remove = QMXKitLocalizedString(
            QStringLiteral("Remove"), QStringLiteral("Accessible name of a chosen row's cross"));
        state = mixed ? QMXKitLocalizedString(QStringLiteral("Add to Every Entry"),
                    QStringLiteral("Accessible name of the button that puts a partly chosen item on every entry"))
                      : QMXKitLocalizedString(QStringLiteral("On Every Entry"),
                          QStringLiteral("Accessible name of the mark of an item every entry has"));
    } else if (m_itemIsTag) {
        // Untranslated, the tag solo in the mixed state gives "Remove Tag solo" and "Add Tag solo
        // to Every Entry"; in another state the second is "Tag solo Is on Every Entry". Each is a
        // whole phrase with a place for the name, so a translation can move the name.
        remove = QMXKitLocalizedString(QStringLiteral("Remove Tag %1"),
            QStringLiteral("Accessible name of the cross that takes the tag named %1 off"))
                     .arg(m_itemName);
        state = (mixed ? QMXKitLocalizedString(QStringLiteral("Add Tag %1 to Every Entry"),
                     QStringLiteral("Accessible name of the button that puts the tag named %1 on every entry"))
                       : QMXKitLocalizedString(QStringLiteral("Tag %1 Is on Every Entry"),
                           QStringLiteral("Accessible name of the mark of the tag named %1 that every entry has")))
                    .arg(m_itemName);
    } else {
        remove = QMXKitLocalizedString(QStringLiteral("Remove %1"),
            QStringLiteral("Accessible name of the cross that takes the place named %1 off"))
                     .arg(m_itemName);
        state = (mixed ? QMXKitLocalizedString(QStringLiteral("Add %1 to Every Entry"),
                     QStringLiteral("Accessible name of the button that puts the place named %1 on every entry"))
                       : QMXKitLocalizedString(QStringLiteral("%1 Is on Every Entry"),
                           QStringLiteral("Accessible name of the mark of the place named %1 that every entry has")))
                    .arg(m_itemName);
    }
    m_deselectButton->setAccessibleName(remove);
    m_stateButton->setAccessibleName(state);
}

QString QMXTagCellSelectedView::stateImageName() const
{
    return m_state == kStateMixed ? QStringLiteral("popover-tags-mixed") : QStringLiteral("popover-tags-check");
}

// Reports the click and changes nothing itself: the row stays until the delegate acts. The
// delegate is a plain pointer that the cell does not own, so it must be cleared before its object
// goes away; with none set the click does nothing.
void QMXTagCellSelectedView::unselectButtonClicked()
{
    if (delegate)
        delegate->tagSelectedCellViewDidUnselect(this);
}

// Sent in the checked state too, so a delegate that cares about the difference has to read
// state().
void QMXTagCellSelectedView::stateButtonClicked()
{
    if (delegate)
        delegate->tagSelectedCellViewDidClickStateButton(this);
}

QMXTagRowView::QMXTagRowView(QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    // Keeps the content off the bottom pixel, where paintEvent draws the separator: in a row 30
    // high the content covers y 0 to 28 and the line lies at y 29.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->addWidget(content);
}

// Recolours the labels present at the moment of the change, at any depth; one added to a selected
// row later keeps its own colours until the selection changes again.
void QMXTagRowView::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Selected rows show every text white on the gradient, the dimmer ones
    // (counts, subtitles, an already chosen name) too; unselected ones take
    // the row's palette again.
    for (QLabel* label : findChildren<QLabel*>()) {
        // A default palette overrides no colour, so setting it on a label lets the row's colours
        // through again.
        QPalette palette;
        if (selected) {
            palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            palette.setColor(QPalette::PlaceholderText, Qt::white);
        }
        label->setPalette(palette);
    }
    update();
}

void QMXTagRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    if (m_selected) {
        QMXDrawSelectionGradient(painter, QPointF(0, 0), QPointF(width(), height()), Qt::white);
        return;
    }
    painter.fillRect(bounds, palette().color(QPalette::Base));
    painter.fillRect(QRectF(0, height() - 1, width(), 1), palette().color(QPalette::Mid));
}
