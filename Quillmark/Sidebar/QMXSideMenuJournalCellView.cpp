// The journal row's cell: its swatch, name, sort icon and count, the hover background, and the
// context menu with its outline.
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "QMXKit/Controls/QMXColorViews.h"

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QTableView>

namespace {

// One provider shared by all cells, created empty on the first call. While it is empty,
// showJournalMenu opens nothing.
QMXSideMenuJournalCellView::JournalMenuProvider& menuProvider()
{
    static QMXSideMenuJournalCellView::JournalMenuProvider provider;
    return provider;
}

// Without a colour group, setColor writes the active, inactive and disabled groups alike, so the
// caller's choice of colour holds in every widget state. Starting from the label's own palette
// keeps its other roles.
void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The sort-by-edit-date mark: the theme's, else a small pencil drawn here.
QPixmap sortByEditDateIcon(const QWidget* widget)
{
    const int side = QMXSideMenuRoundedCellView::markSide();
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-edit"));
    if (!themed.isNull())
        return themed.pixmap(side, side);
    // Twice the pixels with a device pixel ratio of 2: a side of 12 gives 24 by 24 pixels that are
    // still drawn in 12 by 12 coordinates. The ratio must be set before the painter opens.
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The strokes below are given on a 12-unit grid and scaled to the real side: at a side of 18
    // the factor is 1.5, so 9.5 lands at 14.25.
    painter.scale(side / 12.0, side / 12.0);
    painter.setPen(QPen(widget->palette().color(QPalette::PlaceholderText), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(2.5, 9.5), QPointF(9.5, 2.5));
    painter.drawLine(QPointF(2, 10), QPointF(4.5, 10));
    return QPixmap::fromImage(image);
}

} // namespace

QMXSideMenuJournalCellView::QMXSideMenuJournalCellView(QWidget* parent)
    : QMXSideMenuRoundedCellView(parent)
    , m_hover(new PlainColorView(this))
    , m_name(new QLabel(this))
    , m_count(new QLabel(this))
    , m_swatch(new QLabel(this))
    , m_icon(new QLabel(this))
{
    // The hover fill is a child outside the layout, kept beneath the labels and placed by
    // resizeEvent. It lets mouse events through, so presses still reach the cell.
    m_hover->lower();
    m_hover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setTextFormat(Qt::PlainText);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_swatch->setFixedSize(markSide(), markSide());
    m_icon->setFixedSize(markSide(), markSide());
    contentRow()->addWidget(m_swatch, 0, Qt::AlignVCenter);
    contentRow()->addSpacing(0);
    // The only stretch in the row is the name's, which pushes the icon and the count to the
    // trailing edge.
    contentRow()->addWidget(m_name, 1);
    contentRow()->addWidget(m_icon, 0, Qt::AlignVCenter);
    contentRow()->addWidget(m_count, 0);
    setAttribute(Qt::WA_Hover);
    setSwatch(nullptr);
    refreshDisplay();
    // The labels' colours are picked from the palette of the moment.
    platform::followAppearance(this, [this](platform::AppearanceChange change) {
        // The swatch is renewed too, because its fill without a journal colour is worked out from
        // the palette and refreshDisplay does not touch it.
        if (change != platform::AppearanceChange::palette)
            return;
        setSwatch(m_journal);
        refreshDisplay();
    });
}

void QMXSideMenuJournalCellView::setJournalMenuProvider(JournalMenuProvider provider)
{
    // The provider is read when a menu is opened, so a new one also applies to cells that already
    // exist.
    menuProvider() = std::move(provider);
}

const QMXSideMenuJournalCellView::JournalMenuProvider& QMXSideMenuJournalCellView::journalMenuProvider()
{
    return menuProvider();
}

QImage QMXSideMenuJournalCellView::journalIconImage(QMJournal* journal)
{
    QColor fill = RGBHex(0x363636);
    // Only the grey fallback is adjusted to the background; a journal's own colour is painted
    // exactly as it is. A journal without a colour takes the same path as no journal.
    if (journal && journal->colorHex().has_value()) {
        fill = journal->color();
    } else {
        // The charcoal square of "All Entries" vanishes on a dark sidebar;
        // it moves lighter there until it stands out from the row.
        const QPalette& palette = QApplication::palette();
        fill = platform::readableOn(fill,
            { palette.color(QPalette::Active, QPalette::Window),
                palette.color(QPalette::Inactive, QPalette::Midlight) },
            3.0);
    }
    const int side = markSide();
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, side, side), side / 4.0, side / 4.0);
    return image;
}

void QMXSideMenuJournalCellView::setSwatch(QMJournal* journal)
{
    m_swatch->setPixmap(QPixmap::fromImage(journalIconImage(journal)));
}

// Setting the same journal again does nothing, so after a change to its name or count the caller
// uses refreshDisplay. Setting null always refreshes, even when there was no journal before. The
// swatch is redrawn before the texts.
void QMXSideMenuJournalCellView::setJournal(QMJournal* journal)
{
    QMJournal* old = m_journal;
    m_journal = journal;
    if (journal && journal == old)
        return;
    setSwatch(journal);
    refreshDisplay();
}

void QMXSideMenuJournalCellView::setBackgroundStyle(BackgroundStyle style)
{
    if (style == m_backgroundStyle)
        return;
    m_backgroundStyle = style;
    refreshDisplay();
}

// Brings the labels and the hover fill in line with the stored state. Setters such as
// setEntryCount, setEnabled and setJournalDirectly only store their value, so this has to be
// called after them for the change to show.
void QMXSideMenuJournalCellView::refreshDisplay()
{
    QString name = QMJournalDisplayName(m_journal);
    if (name.isEmpty())
        name = QMMainLocalizedString(QStringLiteral("All Entries"), QStringLiteral("Row title for all entries row"));
    m_name->setText(name);
    m_imageType = m_journal ? m_journal->journalCellImageType() : QMJournalCellImageType::none;
    if (m_imageType == QMJournalCellImageType::sortByEditDate)
        m_icon->setPixmap(sortByEditDateIcon(this));
    else
        m_icon->clear();
    // A hidden widget takes no room in the layout, so the name gets the icon's width when there is
    // no mark.
    m_icon->setVisible(m_imageType == QMJournalCellImageType::sortByEditDate);
    // The locale adds its own digit grouping: 1234 reads "1,234" in US English.
    m_count->setText(m_numberFormatter.toString(qulonglong(m_entryCount)));

    const QPalette& palette = QApplication::palette();
    const bool emphasized = m_backgroundStyle == BackgroundStyle::emphasized;
    // The order sets the priority: disabled wins over emphasized, and both clear the hover fill.
    // m_hovered is still tracked meanwhile, so the fill returns on the first refresh in the normal
    // state if the pointer is still over the cell.
    if (!m_enabled) {
        const QColor disabled = palette.color(QPalette::Disabled, QPalette::WindowText);
        setTextColour(m_name, disabled);
        setTextColour(m_count, disabled);
        m_hover->setColor(std::nullopt);
    } else if (emphasized) {
        setTextColour(m_name, palette.color(QPalette::Active, QPalette::HighlightedText));
        setTextColour(m_count, palette.color(QPalette::Active, QPalette::HighlightedText));
        m_hover->setColor(std::nullopt);
    } else {
        setTextColour(m_name, palette.color(QPalette::Active, QPalette::WindowText));
        // Also on the fill of a selected row whose list lost the focus.
        setTextColour(m_count,
            platform::readableOn(palette.color(QPalette::Active, QPalette::PlaceholderText),
                { palette.color(QPalette::Active, QPalette::Window),
                    palette.color(QPalette::Inactive, QPalette::Midlight) },
                5.0));
        m_hover->setColor(m_hovered ? qm_colorNamed(QStringLiteral("SideMenuHoverColor")) : std::nullopt);
    }
}

void QMXSideMenuJournalCellView::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    refreshDisplay();
    QMXSideMenuRoundedCellView::enterEvent(event);
}

void QMXSideMenuJournalCellView::leaveEvent(QEvent* event)
{
    m_hovered = false;
    refreshDisplay();
    QMXSideMenuRoundedCellView::leaveEvent(event);
}

void QMXSideMenuJournalCellView::resizeEvent(QResizeEvent* event)
{
    QMXSideMenuRoundedCellView::resizeEvent(event);
    // The fill is inset 5 at the sides and 1 above and below, so a cell of 200 by 28 gets a fill
    // of 190 by 26. No layout manages it, so it has to be set on each resize.
    m_hover->setGeometry(rect().adjusted(5, 1, -5, -1));
}

void QMXSideMenuJournalCellView::mousePressEvent(QMouseEvent* event)
{
    // On macOS Qt reports the Control key as Meta, which makes this the Control-click; on other
    // platforms it is the Meta key itself.
    const bool contextClick = event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier));
    if (contextClick) {
        event->accept();
        showJournalMenu();
        // The base handler is skipped, since it would let the press travel on to the parent
        // widgets, and the table could treat it as a click on the row.
        return;
    }
    QMXSideMenuRoundedCellView::mousePressEvent(event);
}

// The right press above has opened the mouse's menu already; this is the
// keyboard's (the Menu key or Shift+F10).
void QMXSideMenuJournalCellView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted for every reason, so the event does not travel on to the parent, but only the
    // keyboard's request opens a menu. Otherwise a right-click would open two.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        showJournalMenu();
}

// A journal row offers its own journal. Without a journal the menu is for all visible journals of
// the context, and without a context either there is no menu.
void QMXSideMenuJournalCellView::showJournalMenu()
{
    QList<QMJournal*> journals;
    if (m_journal)
        journals = { m_journal };
    else if (m_context)
        journals = QMJournal::allVisibleJournals(*m_context);
    else
        return;
    // Calling an empty std::function throws, so this check has to come before the call.
    if (!menuProvider())
        return;
    QMenu* menu = menuProvider()(journals, this);
    if (!menu)
        return;
    // Connected before popup, or the first aboutToShow would be missed and no outline drawn. With
    // this cell as the receiver, the connections end if it is destroyed while the menu is open.
    connect(menu, &QMenu::aboutToShow, this, [this] { menuWillOpen(); });
    connect(menu, &QMenu::aboutToHide, this, [this] { menuDidClose(); });
    // The menu deletes itself when it closes, so the provider has to hand out a fresh one on each
    // call. popup returns at once, which is why the outline is removed by a signal and not after
    // the call.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height() + 6)));
}

void QMXSideMenuJournalCellView::menuWillOpen()
{
    m_drawOutline = true;
    update();
}

void QMXSideMenuJournalCellView::menuDidClose()
{
    m_drawOutline = false;
    update();
}

void QMXSideMenuJournalCellView::paintEvent(QPaintEvent* event)
{
    QMXSideMenuRoundedCellView::paintEvent(event);
    if (!m_drawOutline)
        return;
    // A selected row already stands out; the outline marks only others.
    if (auto* table = qobject_cast<QTableView*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        // The cell's parent is taken to be the table's viewport, whose coordinates indexAt
        // expects. The point (1, 1) lies just inside the cell's corner and so within its row.
        // Under any other parentage the cast above fails and the outline is drawn without asking
        // the selection.
        const QModelIndex index = table->indexAt(parentWidget()->mapFromGlobal(mapToGlobal(QPoint(1, 1))));
        if (index.isValid() && table->selectionModel() && table->selectionModel()->isRowSelected(index.row(), {}))
            return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(painter.pen());
    pen.setWidthF(2);
    if (const std::optional<QColor> charcoal = qm_colorNamed(QStringLiteral("CharcoalText")))
        pen.setColor(*charcoal);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so a path 1 inside the edge covers 0 to 2 and
    // none of the stroke is cut off.
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(bounds, 6, 6);
}
