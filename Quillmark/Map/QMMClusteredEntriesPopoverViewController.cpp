// A map pin's hover popover: the place and address, and the single entry it stands for.
#include "Quillmark/Map/QMMClusteredEntriesPopoverViewController.h"

#include "Quillmark/Map/QMMEntryAndPhotoCell.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Layout/QMXHairline.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMLocationFormatter.h"

#include "platform/ui/ResponderChain.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds the popover's view once, with two place labels above a list of at most one row, and
// refills both when the entries change. setEntries picks the entry to show, updates the labels at
// once and leaves the row to a later turn of the event loop. loadView fills labels and row itself,
// because entries may be set before the view exists and its size may be read straight after. A
// click and Return on the row both end in showSelectedEntryInRow, which sends the entry on through
// the presenting controller.
constexpr int kMapPopoverWidth = 320;

} // namespace

QMMClusteredEntriesPopoverViewController::QMMClusteredEntriesPopoverViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

QMMClusteredEntriesPopoverViewController::~QMMClusteredEntriesPopoverViewController() = default;

QWidget* QMMClusteredEntriesPopoverViewController::loadView()
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    root->setBackgroundRole(QPalette::Base);
    root->setFixedWidth(kMapPopoverWidth);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(2);
    m_locationField = new QLabel(root);
    QFont bold = m_locationField->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1);
    m_locationField->setFont(bold);
    m_locationField->setWordWrap(true);
    m_locationContextField = new QLabel(root);
    m_locationContextField->setWordWrap(true);
    QPalette grey = m_locationContextField->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    m_locationContextField->setPalette(grey);
    for (QLabel* label : { m_locationField, m_locationContextField }) {
        label->setContentsMargins(12, 0, 12, 0);
        // Plain text keeps a place name with angle brackets or ampersands from being read as
        // markup.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    layout->addSpacing(8);
    auto* separator = new QWidget(root);
    separator->setFixedHeight(kHairline);
    separator->setAutoFillBackground(true);
    QPalette line = separator->palette();
    line.setColor(QPalette::Window, QColor(0, 0, 0, int(0.12 * 255)));
    separator->setPalette(line);
    layout->addWidget(separator);
    m_tableView = new InteractionTableView(root);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The model belongs to the controller, not to the table that shows it.
    m_model = new QStandardItemModel(this);
    m_tableView->setModel(m_model);
    m_tableView->setInteractionDelegate(this);
    layout->addWidget(m_tableView);
    // Entries set before the view was loaded found no labels, so their texts are filled in here.
    updateLocationFields();
    // The first fill is synchronous, so the popover is measured with its row.
    m_model->clear();
    if (m_entryToDisplay) {
        m_model->appendRow(new QStandardItem);
        // The table takes ownership of the cell, and clearing the model removes the cell with its
        // row.
        m_tableView->setIndexWidget(m_model->index(0, 0), makeCell());
    }
    // Measured only after the cell is in the table, since heightOfRow looks the cell up there and
    // gives 0 without one.
    const int height = m_entryToDisplay ? heightOfRow(0) : 0;
    m_tableView->setFixedHeight(height);
    separator->setVisible(height > 0);
    if (height == 0)
        layout->addSpacing(2);
    return root;
}

QWidget* QMMClusteredEntriesPopoverViewController::initialFirstResponder()
{
    // Without a row the list has no height, so there is nothing in it to take the keyboard.
    return m_entryToDisplay ? m_tableView : nullptr;
}

void QMMClusteredEntriesPopoverViewController::setEntries(const QList<QMEntry*>& entries)
{
    m_entries = entries;
    // None and several both give null: 0 or 3 entries show the place alone, 1 entry gets a row.
    // The entries are held as bare pointers and must outlive their use here.
    m_entryToDisplay = entries.size() == 1 ? entries.first() : nullptr;
    updateLocationFields();
    reloadEntries();
}

void QMMClusteredEntriesPopoverViewController::updateLocationFields()
{
    if (!m_locationField)
        return;
    QList<QMLocation*> locations;
    for (QMEntry* entry : std::as_const(m_entries)) {
        // Entries without a location are left out, so the formatter may be handed an empty list.
        if (QMLocation* location = entry->location())
            locations.append(location);
    }
    const QMLocationFormatter formatter;
    m_locationField->setText(formatter.localLocationStringForLocations(locations));
    const QString context = formatter.contextStringForLocations(locations);
    m_locationContextField->setText(context);
    // A hidden label takes no room in the layout, where an empty one would leave a gap.
    m_locationContextField->setVisible(!context.isEmpty());
}

// Needs an entry to display, which both callers check first. The cell comes back without a parent,
// so the caller must give it to the table.
QMMEntryAndPhotoCell* QMMClusteredEntriesPopoverViewController::makeCell() const
{
    auto* cell = new QMMEntryAndPhotoCell(QMMEntryAndPhotoCell::identifierForEntry(m_entryToDisplay));
    cell->setShowsBottomSeparator(false);
    cell->resize(kMapPopoverWidth, cell->sizeHint().height());
    const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache();
    cell->configureWithEntry(m_entryToDisplay, cache.get());
    return cell;
}

void QMMClusteredEntriesPopoverViewController::reloadEntries()
{
    if (!m_model)
        return;
    QPointer<QMMClusteredEntriesPopoverViewController> self(this);
    // The refill reads m_entryToDisplay when it runs, not when it was asked for, so after several
    // setEntries calls in one turn each refill shows the last entry.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_model)
            return;
        self->m_model->clear();
        if (self->m_entryToDisplay) {
            self->m_model->appendRow(new QStandardItem);
            self->m_tableView->setIndexWidget(self->m_model->index(0, 0), self->makeCell());
        }
        // The height follows the new cell, and 0 folds the list away when there is no entry.
        self->m_tableView->setFixedHeight(self->m_entryToDisplay ? self->heightOfRow(0) : 0);
    });
}

QMMEntryAndPhotoCell* QMMClusteredEntriesPopoverViewController::cellInRow(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return nullptr;
    return qobject_cast<QMMEntryAndPhotoCell*>(m_tableView->indexWidget(m_model->index(row, 0)));
}

int QMMClusteredEntriesPopoverViewController::heightOfRow(int row)
{
    QMMEntryAndPhotoCell* cell = cellInRow(row);
    if (!cell)
        return 0;
    // A viewport that has no width yet is measured as if it filled the popover, 320 wide.
    const int width = m_tableView->viewport()->width() > 0 ? m_tableView->viewport()->width() : kMapPopoverWidth;
    const int height
        = cell->layout()->hasHeightForWidth() ? cell->layout()->totalHeightForWidth(width) : cell->sizeHint().height();
    // Measuring also writes to the model: the item keeps the size just found.
    if (QStandardItem* item = m_model->item(row))
        item->setSizeHint(QSize(width, height));
    return int(std::ceil(double(height)));
}

void QMMClusteredEntriesPopoverViewController::showSelectedEntryInRow(int row)
{
    // A row of -1 means no row. Other numbers are not looked at, since the list can hold only the
    // one entry.
    if (row == -1 || !m_entryToDisplay)
        return;
    // If the presenting controller is gone nothing is sent, but the selection is still cleared.
    if (QObject* presenter = m_presentingController.data()) {
        platform::ResponderChain::tryToPerform(presenter, QMXResponderActions::handleReadForEntry,
            platform::ActionSender::withValue(m_entryToDisplay, presenter));
    }
    m_tableView->clearSelection();
}

bool QMMClusteredEntriesPopoverViewController::interactionTableViewDidClickRowAtIndex(InteractionTableView&, int row)
{
    showSelectedEntryInRow(row);
    return true;
}

bool QMMClusteredEntriesPopoverViewController::interactionTableViewDidPressEnterOnRowAtIndex(
    InteractionTableView&, int row)
{
    showSelectedEntryInRow(row);
    return true;
}
