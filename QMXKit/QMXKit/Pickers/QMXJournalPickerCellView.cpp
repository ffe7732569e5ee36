// A journal list row: name in its colour, count, lock, optional buttons and the coloured row view.
#include "QMXKit/Pickers/QMXJournalPickerCellView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

// One number format for every cell.
const QLocale& journalCountFormatter()
{
    // Built on the first call from the default locale of that moment; a later change of the
    // default locale does not alter it.
    static const QLocale formatter;
    return formatter;
}

// `palette()` returns a reference to the current palette, so a changed copy has to be set back on
// the label. WindowText is the role a QLabel draws its text in; the other roles stay as they were.
void setJournalLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The style's own icon stands in when the icon theme has none of that name, so the button is not
// left blank.
QIcon journalRowIcon(const char* name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

} // namespace

// Builds the controls as children of the cell, so Qt deletes them with it and the raw member
// pointers hold for the cell's lifetime. The order of the addWidget calls is the order along the
// row.
QMXJournalPickerCellView::QMXJournalPickerCellView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(tableCellIdentifier());
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(10, 0, 10, 0);
    stack->setSpacing(8);

    m_dragIcon = new QLabel(QStringLiteral("≡"), this);
    m_dragIcon->setObjectName(QStringLiteral("dragAndDropIcon"));
    m_checkbox = new QCheckBox(this);
    m_checkbox->setObjectName(QStringLiteral("journalCheckbox"));
    m_nameField = new QLabel(this);
    m_nameField->setObjectName(QStringLiteral("journalNameTextField"));
    QFont nameFont = m_nameField->font();
    nameFont.setWeight(QFont::DemiBold);
    m_nameField->setFont(nameFont);
    // A QLabel guesses the format by default; plain text shows a name such as "<b>Trip</b>"
    // literally instead of as markup.
    m_nameField->setTextFormat(Qt::PlainText);
    m_encryptedIcon = new QLabel(this);
    m_encryptedIcon->setObjectName(QStringLiteral("encryptedIcon"));
    m_encryptedIcon->setPixmap(QIcon::fromTheme(
        QStringLiteral("changes-prevent"), QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning))
                                   .pixmap(14, 14));
    m_encryptedIcon->setToolTip(QMXKitLocalizedString(
        QStringLiteral("End-to-end encrypted"), QStringLiteral("Tooltip of the lock of an encrypted journal")));
    m_countField = new QLabel(this);
    m_countField->setObjectName(QStringLiteral("countTextField"));
    m_countField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_popoutButton = new QToolButton(this);
    m_popoutButton->setObjectName(QStringLiteral("popoutButton"));
    m_popoutButton->setAutoRaise(true);
    m_popoutButton->setIcon(journalRowIcon("window-new", QStyle::SP_TitleBarNormalButton));
    m_popoutButton->setToolTip(QMXKitLocalizedString(
        QStringLiteral("Open in New Window"), QStringLiteral("Tooltip of the pop-out button of a journal row")));
    m_infoButton = new QToolButton(this);
    m_infoButton->setObjectName(QStringLiteral("journalInfoButton"));
    m_infoButton->setAutoRaise(true);
    m_infoButton->setIcon(journalRowIcon("dialog-information", QStyle::SP_MessageBoxInformation));

    stack->addWidget(m_dragIcon);
    stack->addWidget(m_checkbox);
    // The only stretch in the row: the name takes the spare width and pushes what follows to the
    // far edge.
    stack->addWidget(m_nameField, 1);
    stack->addWidget(m_encryptedIcon);
    stack->addWidget(m_countField);
    stack->addWidget(m_popoutButton);
    stack->addWidget(m_infoButton);

    connect(m_popoutButton, &QToolButton::clicked, this, [this] { emit popoutButtonSelected(this); });
    // `clicked` comes from the user's action and not from setChecked, so setOption and
    // setJournalChecked can set the box without emitting journalCheckboxSelected.
    connect(m_checkbox, &QCheckBox::clicked, this, [this] { emit journalCheckboxSelected(this); });
    connect(m_infoButton, &QToolButton::clicked, this, [this] { emit infoButtonSelected(this); });

    // Every control starts hidden until its flag is set.
    m_dragIcon->setVisible(false);
    m_checkbox->setVisible(false);
    m_popoutButton->setVisible(false);
    m_infoButton->setVisible(false);
    m_encryptedIcon->setVisible(false);
    m_countField->setVisible(false);
    // A valid colour for updateTextColors to go back to if the emphasis changes before an option
    // is set.
    m_textColor = palette().color(QPalette::WindowText);
}

// An operation queued by setCount looks at the block only when it runs, so clearing it here leaves
// that operation nothing to call.
QMXJournalPickerCellView::~QMXJournalPickerCellView()
{
    if (m_option)
        m_option->setCountUpdated({});
}

// Also serves to refill a cell that already shows an option. The copy is cut off from the option
// passed in: a later setCount on that one does not reach this cell, only one on `option()` does.
void QMXJournalPickerCellView::setOption(const QMXJournalPickerOption& option)
{
    if (m_option)
        m_option->setCountUpdated({});
    m_option = option.copy();
    m_textColor = option.color().isValid() ? option.color() : QApplication::palette().color(QPalette::WindowText);
    m_nameField->setText(option.name());
    m_checkbox->setChecked(option.isChecked());
    m_encryptedIcon->setVisible(option.isEncrypted());
    // Becomes null when the cell is destroyed, and the block then does nothing.
    QPointer<QMXJournalPickerCellView> weakCell = this;
    m_option->setCountUpdated([weakCell](QMXJournalPickerOption&) {
        if (weakCell)
            weakCell->updateCount();
    });
    // Setting the block does not call it, so the first count is shown from here.
    updateCount();
    updateTextColors();
}

// An empty text means that no count is shown and hides the field. A count of 0 with showCount on
// gives "0" and stays visible; 1234 reads "1,234" in a US English locale, while the accessible
// name has the ungrouped "1234".
void QMXJournalPickerCellView::updateCount()
{
    QString text;
    if (m_option && m_option->showCount()) {
        text = journalCountFormatter().toString(m_option->count());
        // The placeholder is replaced as literal text, so each translation must keep "%ld"
        // exactly.
        m_countField->setAccessibleName(QMXKitLocalizedString(
            QStringLiteral("%ld entries"), QStringLiteral("Accessibility label of a journal's entry count"))
                                            .replace(QStringLiteral("%ld"), QString::number(m_option->count())));
    }
    m_countField->setText(text);
    m_countField->setVisible(!text.isEmpty());
}

// Returning early is sound because setOption recolours the labels itself: a cell refilled while
// emphasized keeps its white texts.
void QMXJournalPickerCellView::setEmphasized(bool emphasized)
{
    if (m_emphasized == emphasized)
        return;
    m_emphasized = emphasized;
    updateTextColors();
}

// White is chosen here and not stored in m_textColor, so the journal's colour is still there when
// the emphasis ends.
void QMXJournalPickerCellView::updateTextColors()
{
    setJournalLabelColor(m_nameField, m_emphasized ? QColor(Qt::white) : m_textColor);
    setJournalLabelColor(m_countField, m_emphasized ? QColor(Qt::white) : countColor());
}

// This and the three setters below compare with their own flag, which starts false like the hidden
// control. The widget's isVisible would not do, since it is also false while the whole row is not
// shown.
void QMXJournalPickerCellView::setShowPopoutButton(bool show)
{
    if (m_showPopoutButton == show)
        return;
    m_showPopoutButton = show;
    m_popoutButton->setVisible(show);
}

void QMXJournalPickerCellView::setShowDragAndDropIcon(bool show)
{
    if (m_showDragAndDropIcon == show)
        return;
    m_showDragAndDropIcon = show;
    m_dragIcon->setVisible(show);
}

// Hiding the box keeps its check mark, so journalChecked answers the same either way.
void QMXJournalPickerCellView::setShowJournalCheckbox(bool show)
{
    if (m_showJournalCheckbox == show)
        return;
    m_showJournalCheckbox = show;
    m_checkbox->setVisible(show);
}

void QMXJournalPickerCellView::setShowJournalInfoButton(bool show)
{
    if (m_showJournalInfoButton == show)
        return;
    m_showJournalInfoButton = show;
    m_infoButton->setVisible(show);
}

bool QMXJournalPickerCellView::journalChecked() const
{
    return m_checkbox->isChecked();
}

// Changes the box but not the cell's option, so the next setOption overwrites it with that
// option's isChecked.
void QMXJournalPickerCellView::setJournalChecked(bool checked)
{
    m_checkbox->setChecked(checked);
}

// The provider is asked anew for each event. Without a menu the base class gets the event; with
// one, `exec` blocks until the menu closes. The menu is not deleted here.
void QMXJournalPickerCellView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = contextMenuProvider ? contextMenuProvider(*this) : nullptr;
    if (!menu) {
        QWidget::contextMenuEvent(event);
        return;
    }
    platform::keepMenuMnemonics(menu);
    menu->exec(event->globalPos());
    event->accept();
}

// With no margins the cell covers the whole row, and the row's fill shows behind its labels.
QMXJournalPickerRowView::QMXJournalPickerRowView(QWidget* parent)
    : QWidget(parent)
    , m_cell(new QMXJournalPickerCellView(this))
{
    setObjectName(rowIdentifier());
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cell);
}

// The repaint is needed because the fill takes its colour from the option. Selection and hover
// state carry over to the new one.
void QMXJournalPickerRowView::applyOption(const QMXJournalPickerOption& option)
{
    m_cell->setOption(option);
    update();
}

// Falls back to the palette's highlight before an option is set and for a journal without a
// colour.
QColor QMXJournalPickerRowView::selectionAndHighlightColor() const
{
    const QMXJournalPickerOption* shown = option();
    return shown && shown->color().isValid() ? shown->color() : palette().color(QPalette::Highlight);
}

void QMXJournalPickerRowView::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateEmphasis();
}

void QMXJournalPickerRowView::setMouseInside(bool inside)
{
    if (m_mouseInside == inside)
        return;
    m_mouseInside = inside;
    updateEmphasis();
}

void QMXJournalPickerRowView::setDrawSeparator(bool draw)
{
    if (m_drawSeparator == draw)
        return;
    m_drawSeparator = draw;
    // Only the bottom pixel line changes: in a row 40 high, that is y = 39.
    update(QRect(0, height() - 1, width(), 1));
}

void QMXJournalPickerRowView::setSeparatorColor(const QColor& color)
{
    m_separatorColor = color;
    if (m_drawSeparator)
        update(QRect(0, height() - 1, width(), 1));
}

// The selected state is kept while its fill is off, so turning this back on shows it again.
void QMXJournalPickerRowView::setHighlightsSelection(bool highlights)
{
    m_highlightsSelection = highlights;
    updateEmphasis();
}

void QMXJournalPickerRowView::updateEmphasis()
{
    // Must stay the same condition as in paintEvent, or white texts would land on the plain base
    // colour. With highlights off, a selected row is filled only while the pointer is inside.
    m_cell->setEmphasized(m_mouseInside || (m_selected && m_highlightsSelection));
    update();
}

void QMXJournalPickerRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Opaque: the list's own drawing of the row stays under it.
    const bool filled = m_mouseInside || (m_selected && m_highlightsSelection);
    // The fill covers the full row, so the separator has to be painted after it.
    painter.fillRect(rect(), filled ? selectionAndHighlightColor() : palette().color(QPalette::Base));
    if (m_drawSeparator)
        painter.fillRect(QRect(0, height() - 1, width(), 1), m_separatorColor);
}

void QMXJournalPickerRowView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setMouseInside(true);
}

// Qt sends the row no leave event when the pointer moves onto one of its child buttons, so the
// fill stays while a button is used.
void QMXJournalPickerRowView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setMouseInside(false);
}

// Ignored, an event goes on to the parent: the list's viewport.
void QMXJournalPickerRowView::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void QMXJournalPickerRowView::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

// QWidget's own handler would call mousePressEvent; ignoring the event here passes it on still as
// a double-click.
void QMXJournalPickerRowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}
