// The keyboard-driven list: Return and clicks reported, focus handed back upward, Home and End
// selection, context menus.
#include "QMXKit/Controls/InteractionTableView.h"

#include "QMXKit/Controls/QMXKitAccessibility.h"
#include "QMXKit/KeyCommands/QMXKeyCommandHandler.h"

#include "platform/ui/ContextMenuKeys.h"
#include "platform/ui/accessibility/ItemViewAccessible.h"
#include "platform/ui/ResponderChain.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr int kSlideMilliseconds = 400;
}

InteractionTableView::InteractionTableView(QWidget* parent)
    : QListView(parent)
{
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QMXKitAccessibility::tellCurrentRowOnFocus(this);
    platform::itemviewaccessible::readTrueFocus(this);
}

bool InteractionTableView::isGroupRow(int row) const
{
    return model() && row >= 0 && row < model()->rowCount(rootIndex())
        && model()->index(row, 0, rootIndex()).data(GroupRowRole).toBool();
}

int InteractionTableView::firstOrdinaryRow() const
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    int row = 0;
    while (row < count && isGroupRow(row))
        ++row;
    return row;
}

int InteractionTableView::selectedRow() const
{
    if (!selectionModel() || !selectionModel()->hasSelection())
        return -1;
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        return current.row();
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The list view announces every new current row as the focus; a row chosen
// for the list from elsewhere (a new entry, whose editor has the keys) is
// not where the reader's attention goes.
void InteractionTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    m_toldTexts.remember(this, current);
    if (hasFocus())
        QListView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void InteractionTableView::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    // A row's new title, tags, star or journal is heard as its new name or
    // description, also while the keys are in the editor or a picker.
    m_toldTexts.tellChanged(this, topLeft, bottomRight, roles);
}

void InteractionTableView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    const QModelIndex current = currentIndex();
    const bool leaving = hasFocus() && !parent.isValid() && current.isValid() && current.row() >= start
        && current.row() <= end && selectionModel() && selectionModel()->isSelected(current);
    QListView::rowsAboutToBeRemoved(parent, start, end);
    if (!leaving)
        return;
    // Once the model has taken the rows out.
    QMetaObject::Connection* once = new QMetaObject::Connection;
    *once = connect(model(), &QAbstractItemModel::rowsRemoved, this, [this, once, start](const QModelIndex& from) {
        if (from.isValid())
            return;
        disconnect(*once);
        delete once;
        landAfterRemoval(start);
    });
}

void InteractionTableView::landAfterRemoval(int row)
{
    if (!model() || !selectionModel())
        return;
    const int count = model()->rowCount(rootIndex());
    const auto selectable = [this](int candidate) {
        return !isGroupRow(candidate)
            && (model()->flags(model()->index(candidate, 0, rootIndex())) & Qt::ItemIsSelectable);
    };
    int landing = -1;
    for (int candidate = std::max(0, row); candidate < count && landing < 0; ++candidate) {
        if (selectable(candidate))
            landing = candidate;
    }
    for (int candidate = std::min(row, count) - 1; candidate >= 0 && landing < 0; --candidate) {
        if (selectable(candidate))
            landing = candidate;
    }
    if (landing < 0)
        return;
    // After the model's batch of changes, as a choice of the user's: the
    // list's owner hears of the new selection.
    const QPersistentModelIndex target = model()->index(landing, 0, rootIndex());
    QTimer::singleShot(0, this, [this, target] {
        if (target.isValid() && hasFocus() && selectionModel() && !selectionModel()->hasSelection())
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

void InteractionTableView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard && platform::ContextMenuKeys::openOnCurrentRow(this)) {
        event->accept();
        return;
    }
    QListView::contextMenuEvent(event);
}

void InteractionTableView::keyPressEvent(QKeyEvent* event)
{
    if (QMXKeyCommandHandler::sharedHandler().handleKeyDownEvent(*event, this))
        return;
    const int selected = selectedRow();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && selected >= 0 && m_interactionDelegate
        && m_interactionDelegate->interactionTableViewDidPressEnterOnRowAtIndex(*this, selected))
        return;
    if (event->key() == Qt::Key_Up && selected <= firstOrdinaryRow() && m_interactionDelegate
        && m_interactionDelegate->interactionTableViewWantsMoveUpFromFirstRow(*this))
        return;
    // Delete acts on the selected rows when the list's owner takes "delete:".
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && selected >= 0
        && platform::ResponderChain::tryToPerform(this, QStringLiteral("delete:"), platform::ActionSender(this)))
        return;
    // Down into a list with nothing selected starts at its first row, as
    // Home does, rather than below a current row nobody sees.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && selected < 0) {
        moveToBeginningOfDocument();
        return;
    }
    if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier) {
        moveToBeginningOfDocument();
        return;
    }
    if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier) {
        moveToEndOfDocument();
        return;
    }
    QListView::keyPressEvent(event);
}

bool InteractionTableView::respondsToAction(const QString& selector) const
{
    return selector == QLatin1String("moveToBeginningOfDocument:") || selector == QLatin1String("moveToEndOfDocument:")
        || platform::Responder::respondsToAction(selector);
}

bool InteractionTableView::performAction(const QString& selector, const platform::ActionSender& sender)
{
    if (selector == QLatin1String("moveToBeginningOfDocument:")) {
        moveToBeginningOfDocument();
        return true;
    }
    if (selector == QLatin1String("moveToEndOfDocument:")) {
        moveToEndOfDocument();
        return true;
    }
    return platform::Responder::performAction(selector, sender);
}

void InteractionTableView::moveToBeginningOfDocument()
{
    scrollToClipviewOriginY(0);
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (index.flags() & Qt::ItemIsSelectable) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

void InteractionTableView::moveToEndOfDocument()
{
    scrollToClipviewOriginY(verticalScrollBar()->maximum());
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    for (int row = count - 1; row >= 0; --row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (index.flags() & Qt::ItemIsSelectable) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

void InteractionTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_lastClickModifiers = event->modifiers();
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && m_interactionDelegate)
        m_interactionDelegate->interactionTableViewDidClickRowAtIndex(*this, index.row());
}

void InteractionTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && m_interactionDelegate)
        m_interactionDelegate->interactionTableViewDidDoubleClickRowAtIndex(*this, index.row());
}

void InteractionTableView::startDrag(Qt::DropActions supportedActions)
{
    if (m_interactionDelegate && m_interactionDelegate->interactionTableViewStartDrag(*this, supportedActions))
        return;
    QListView::startDrag(supportedActions);
}

void InteractionTableView::scrollRowToVisible(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return;
    const QRect rect = visualRect(model()->index(row, 0, rootIndex()));
    const QRect visible = viewport()->rect();
    int y = verticalScrollBar()->value();
    if (rect.top() < visible.top())
        y += rect.top() - visible.top();
    else if (rect.bottom() > visible.bottom())
        y += std::min(rect.bottom() - visible.bottom(), rect.top() - visible.top());
    scrollVerticallyTo(y);
}

void InteractionTableView::scrollToClipviewOriginY(int y)
{
    scrollVerticallyTo(y);
}

int InteractionTableView::scrollDestination() const
{
    if (m_scrollAnimation && m_scrollAnimation->state() == QAbstractAnimation::Running)
        return m_scrollAnimation->endValue().toInt();
    return verticalScrollBar()->value();
}

void InteractionTableView::scrollVerticallyTo(int y)
{
    QScrollBar* bar = verticalScrollBar();
    y = std::clamp(y, bar->minimum(), bar->maximum());
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (!m_animateScrolling || y == bar->value()) {
        bar->setValue(y);
        return;
    }
    if (!m_scrollAnimation) {
        m_scrollAnimation = new QVariantAnimation(this);
        m_scrollAnimation->setDuration(kSlideMilliseconds);
        m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    }
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(y);
    m_scrollAnimation->start();
}

int InteractionTableView::topMostSelectedVisibleRow() const
{
    if (!model() || !selectionModel())
        return -1;
    const QRect visible = viewport()->rect();
    const int count = model()->rowCount(rootIndex());
    const QModelIndex first = indexAt(QPoint(1, visible.top()));
    for (int row = first.isValid() ? first.row() : 0; row < count; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect rect = visualRect(index);
        if (rect.top() > visible.bottom())
            break;
        if (!selectionModel()->isSelected(index))
            continue;
        // At least half of the row shows.
        const int half = rect.height() / 2;
        if (rect.top() >= visible.top() - half && rect.bottom() <= visible.bottom() + half)
            return row;
    }
    return -1;
}
