// A recent prompt's row: its serif text, the answered look with a check mark, and the context menu
// of its answering entries and "Answer Again".
#include "Quillmark/Templates/QMXRecentPromptCellView.h"

#include "QMXKit/Extensions/QMXSmallAdditions.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Popovers/QMXPopoverAppearance.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/text/Mnemonics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Our own check mark, for a theme without one.
QIcon drawnCheckMark(const QColor& color)
{
    // The tick is laid out on a 16-unit square and scaled to each size. At 32 pixels the scale is
    // 2, so the start point (3, 8.5) lands on (6, 17) and the pen of width 2 draws 4 pixels wide.
    QIcon icon;
    for (const int size : { 16, 32 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4.5);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString viewEntriesTitle(int count)
{
    // The whole key, placeholder included, is what gets looked up. A translation has its %d
    // replaced by the number in the locale's format, so 1234 reads "1,234" in US English. Without
    // a translation the title carries no number.
    const std::optional<QString> plural = preferredLocalizationForKey(
        platform::Bundle::main(), QStringLiteral("View Entries pluralizedFor(entryCount: %d)"));
    if (plural)
        return QString(*plural).replace(QStringLiteral("%d"), QLocale().toString(count));
    return QMMainLocalizedString(QStringLiteral("View Entry"), QStringLiteral("Title for view entry menu item"));
}

} // namespace

QMXRecentPromptCellView::QMXRecentPromptCellView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(identifier);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    m_promptLabel = new QLabel(this);
    m_promptLabel->setWordWrap(true);
    // Plain text keeps a prompt that contains markup characters from being rendered as rich text.
    m_promptLabel->setTextFormat(Qt::PlainText);
    m_promptLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_promptLabel, 1);
    m_promptCheckImageView = new QLabel(this);
    m_promptCheckImageView->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Answered"), QStringLiteral("The daily writing prompt has been answered already.")));
    // Stays hidden until fill() finds the prompt answered.
    m_promptCheckImageView->hide();
    row->addWidget(m_promptCheckImageView, 0, Qt::AlignVCenter);
}

void QMXRecentPromptCellView::setPromptSchedule(QMPromptSchedule* schedule)
{
    // Null is accepted: fill() then clears the text and hides the check mark.
    m_promptSchedule = schedule;
    fill();
}

void QMXRecentPromptCellView::fill()
{
    QMPrompt* prompt = m_promptSchedule ? m_promptSchedule->prompt() : nullptr;
    m_promptLabel->setText(prompt ? prompt->content() : QString());
    m_answered = m_promptSchedule && m_promptSchedule->promptHasBeenAnswered();
    // Applied only after the contrast has been worked out, so readability is judged on the full
    // colour and an answered prompt is then drawn at half strength.
    const double opacity = m_answered ? 0.5 : 1.0;
    m_promptLabel->setFont(QMXNewYorkFont(15 * QMXFontScale()));
    // The palette's colour, deepened (or lightened) until it reads on the
    // list and on its chosen row; an answered prompt is dimmed on purpose.
    const QPalette& list = palette();
    QColor color = platform::readableOn(QMXUsesDarkAppearance(this) ? qmi_almostWhite() : qmi_metal(),
        { list.color(QPalette::Window), list.color(QPalette::Highlight) });
    color.setAlphaF(float(opacity));
    // The colour is set on the label's palette, not on the row's own. Changing the row's palette
    // here would send it a PaletteChange, and changeEvent() would call fill() again.
    QPalette palette = m_promptLabel->palette();
    palette.setColor(QPalette::WindowText, color);
    m_promptLabel->setPalette(palette);
    // Measured after the font is set above, so the check mark is as tall as one line of the scaled
    // text.
    const int side = m_promptLabel->fontMetrics().height();
    // The drawn tick is used only if the icon theme has no such icon. It takes the dimmed text
    // colour, while a theme icon keeps its own.
    const QIcon check = QIcon::fromTheme(QStringLiteral("object-select-symbolic"), drawnCheckMark(color));
    m_promptCheckImageView->setPixmap(check.pixmap(QSize(side, side), devicePixelRatioF()));
    m_promptCheckImageView->setVisible(m_answered);
    setAccessibleName(m_promptLabel->text());
}

void QMXRecentPromptCellView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The text colour follows a change between light and dark.
    if (event->type() == QEvent::PaletteChange && m_promptLabel)
        fill();
}

QMenu* QMXRecentPromptCellView::makeContextMenu()
{
    // The menu is returned without actions when there is no prompt or it is unanswered;
    // popUpContextMenu() relies on that to show nothing. The row is its parent, so a menu still
    // alive is deleted with the row.
    auto* menu = new QMenu(QStringLiteral("Prompt Menu"), this);
    QMPrompt* prompt = m_promptSchedule ? m_promptSchedule->prompt() : nullptr;
    if (!prompt || !m_promptSchedule->promptHasBeenAnswered())
        return menu;
    if (platform::ManagedObjectContext* context = prompt->managedObjectContext()) {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = QMEntryQueries::predicateForHasPromptWithPromptId(prompt->id());
        const QMResult<platform::FetchRequestResult> found = context->executeFetchRequest(request);
        // If the fetch fails, the menu leaves out the view item but still offers to answer again.
        if (found) {
            // Refilled for each menu, since showEntries() reads this list when the item is chosen.
            // It selects the entries found when the menu was built, the same ones its title
            // counts.
            m_promptEntries.clear();
            for (platform::ManagedObject* object : found->objects) {
                if (auto* entry = dynamic_cast<QMEntry*>(object))
                    m_promptEntries.append(entry);
            }
            menu->addAction(viewEntriesTitle(int(m_promptEntries.size())), this, [this] { showEntries(); });
        }
    }
    menu->addAction(
        QMMainLocalizedString(QStringLiteral("Answer Again"), QStringLiteral("Title for answer again menu item")), this,
        [this] { createEntryFromPrompt(); });
    return menu;
}

void QMXRecentPromptCellView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        popUpContextMenu();
}

// The right press above has opened the mouse's menu already; this is the
// keyboard's (the Menu key or Shift+F10).
void QMXRecentPromptCellView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted for the mouse too, although nothing opens then: an ignored event would go on to the
    // parent widget, which could show a menu of its own.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        popUpContextMenu();
}

void QMXRecentPromptCellView::popUpContextMenu()
{
    QMenu* menu = makeContextMenu();
    // A menu that is never shown never closes, so delete-on-close would not free it and it would
    // stay with the row.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    platform::keepMenuMnemonics(menu);
    // popup() returns while the menu is still open, so the menu has to delete itself once it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Opens at the row's top left corner for mouse and keyboard alike, not at the pointer.
    menu->popup(mapToGlobal(QPoint(0, 0)));
}

void QMXRecentPromptCellView::showEntries()
{
    if (m_promptEntries.isEmpty() || !m_delegate)
        return;
    // The filter comes from the delegate at the moment of the click and may be empty; it is tested
    // before being dereferenced below.
    const QMXFilter list = m_delegate->promptFilter();
    if (!list)
        return;
    // Entries are selected through the selection object found for that filter; if there is none,
    // the click does nothing.
    if (std::shared_ptr<QMFilteredEntriesSelection> selection = QMFilteredEntriesSelection::selectionForFilter(*list))
        selection->selectEntries(m_promptEntries);
}

void QMXRecentPromptCellView::createEntryFromPrompt()
{
    // Read again when the item is chosen, not captured with the menu, so a schedule set in the
    // meantime decides which prompt is answered. Without a prompt or a delegate nothing is
    // created.
    QMPrompt* prompt = m_promptSchedule ? m_promptSchedule->prompt() : nullptr;
    if (prompt && m_delegate)
        m_delegate->createEntryFromPrompt(prompt);
}
