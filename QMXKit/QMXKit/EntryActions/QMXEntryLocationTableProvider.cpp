// The location editor's search half: the chosen place header, buttons, search field and sectioned
// place list.
#include "QMXKit/EntryActions/QMXEntryLocationTableProvider.h"

#include "QMXKit/EntryActions/EntryLocationMapPopoverController.h"
#include "QMXKit/Foundation/QMXNotificationObserver.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/foundation/Appearance/QMDelayedOperation.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMPlaceSearchSquad.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows an entry's place in a header and, below it, a search field with a list of places to choose
// from. Typing goes to the squad, whose update handler makes reloadFromSquad rebuild m_rows and
// the list together, so a row number means the same in both. Selecting a row only zooms the map,
// while clicking it or pressing Return uses the place; both go through the controller, which may
// be null. The list stays hidden until the search field becomes active or an entry without a place
// is shown.
enum Role { IdentRole = Qt::UserRole + 1, SubtitleRole, SavedRole };

// Two lines a result (title, then the address in a quieter colour), one
// small caption a section; the selection as a plain grey fill.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Pen and font are changed below, so this save must be matched by a restore on both ways
        // out, including the early return for captions.
        painter->save();
        const bool section = index.data(IdentRole).toInt() == int(QMXELTPDataRow::CellIdent::SearchSection);
        const bool selected = option.state.testFlag(QStyle::State_Selected) && !section;
        const QPalette& palette = option.palette;
        if (selected)
            painter->fillRect(option.rect, palette.color(QPalette::Highlight));
        QRect box = option.rect.adjusted(8, 2, -8, -2);
        QFont font = option.font;
        if (section) {
            font.setBold(true);
            font.setPointSizeF(font.pointSizeF() * 0.85);
            painter->setFont(font);
            painter->setPen(palette.color(QPalette::PlaceholderText));
            painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
        const QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
        const QColor quiet
            = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::PlaceholderText);
        // The mark takes its space from the text. In a row 300 wide and 40 high, box spans x 8 to
        // 291, the star starts at 277 and the text then ends at 273, so a long title is elided
        // before it reaches the star.
        if (index.data(SavedRole).toBool()) {
            const QIcon star
                = QIcon::fromTheme(QStringLiteral("starred"), QIcon::fromTheme(QStringLiteral("emblem-favorite")));
            const int side = 14;
            const QRect mark(box.right() - side, box.center().y() - side / 2, side, side);
            if (!star.isNull())
                star.paint(painter, mark);
            else {
                painter->setPen(quiet);
                painter->drawText(mark, Qt::AlignCenter, QStringLiteral("★"));
            }
            box.setRight(mark.left() - 4);
        }
        const QFontMetrics metrics(font);
        const QRect top(box.left(), box.top(), box.width(), box.height() / 2);
        // The lower line takes what the integer halving leaves over: a box 37 high splits into 18
        // and 19.
        const QRect bottom(box.left(), box.top() + box.height() / 2, box.width(), box.height() - box.height() / 2);
        painter->setFont(font);
        painter->setPen(text);
        painter->drawText(top, Qt::AlignLeft | Qt::AlignBottom,
            metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, top.width()));
        QFont small = font;
        small.setPointSizeF(font.pointSizeF() * 0.9);
        painter->setFont(small);
        painter->setPen(quiet);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(small).elidedText(index.data(SubtitleRole).toString(), Qt::ElideRight, bottom.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool section = index.data(IdentRole).toInt() == int(QMXELTPDataRow::CellIdent::SearchSection);
        // Result rows grow with the font: a line height of 18 needs 18 * 2 + 8 = 44, and the
        // constant is only the least height. Captions keep their fixed height.
        const int height = section
            ? QMXEntryLocationTableProvider::kSectionRowHeight
            : std::max(QMXEntryLocationTableProvider::kResultRowHeight, QFontMetrics(option.font).height() * 2 + 8);
        return QSize(option.rect.width(), height);
    }
};

// Our own drawing where the theme has no icon: a crosshair or a cross.
QIcon drawnIcon(bool crosshair, const QColor& colour)
{
    QPixmap picture(QSize(32, 32));
    // A new pixmap has undefined contents, so it has to be cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    if (crosshair) {
        painter.drawEllipse(QPointF(16, 16), 9, 9);
        painter.drawLine(QPointF(16, 2), QPointF(16, 9));
        painter.drawLine(QPointF(16, 23), QPointF(16, 30));
        painter.drawLine(QPointF(2, 16), QPointF(9, 16));
        painter.drawLine(QPointF(23, 16), QPointF(30, 16));
    } else {
        painter.drawLine(QPointF(9, 9), QPointF(23, 23));
        painter.drawLine(QPointF(23, 9), QPointF(9, 23));
    }
    return QIcon(picture);
}

QToolButton* makeButton(const QString& themeIcon, bool crosshair, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // The fallback is drawn in the parent's button text colour as it is now; a later palette
    // change does not redraw it.
    button->setIcon(QIcon::fromTheme(themeIcon, drawnIcon(crosshair, parent->palette().color(QPalette::ButtonText))));
    button->setToolTip(name);
    // The button shows only an icon, so its name has to reach both the tooltip and assistive
    // tools.
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}

} // namespace

QString QMXELTPDataRow::identifier(CellIdent ident)
{
    return ident == CellIdent::SearchSection ? QStringLiteral("SearchSection") : QStringLiteral("SearchResult");
}

QMXEntryLocationTableProvider::QMXEntryLocationTableProvider(QWidget* parent)
    : QWidget(parent)
{
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle = new QLabel(this);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    m_currentButton = makeButton(QStringLiteral("find-location"), true,
        QMXKitLocalizedString(QStringLiteral("Use Current Location"),
            QStringLiteral("Button that sets the entry's place to where the user is.")),
        this);
    m_removeButton = makeButton(QStringLiteral("edit-delete"), false,
        QMXKitLocalizedString(
            QStringLiteral("Remove Location"), QStringLiteral("Button that removes the entry's place.")),
        this);
    // Stays off until setUpSquad learns whether there is a current location.
    m_currentButton->setEnabled(false);
    m_searchField = new NotifyingTextField(this);
    m_searchField->setPlaceholderText(QMXKitLocalizedString(
        QStringLiteral("Search for a place"), QStringLiteral("Placeholder of the place search field.")));
    m_searchField->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Place search"), QStringLiteral("Accessible name of the place search field.")));
    m_searchField->setClearButtonEnabled(true);
    // The filter sees the arrow and Return keys before the line edit does, which lets them steer
    // the list while the focus stays in the field.
    m_searchField->installEventFilter(this);
    const QPointer<QMXEntryLocationTableProvider> weakSelf(this);
    m_searchFieldObserver = addQmxNotificationObserver(platform::NotificationCenter::defaultCenter(),
        NotifyingTextFieldWillBecomeActive, m_searchField, [weakSelf](const platform::Notification&) {
            if (weakSelf)
                weakSelf->searchFieldBecameActive();
        });
    m_table = new QListWidget(this);
    m_table->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Places"), QStringLiteral("Accessible name of the list of places to choose from.")));
    // A view does not take ownership of its delegate, so the table is given as its parent.
    m_table->setItemDelegate(new RowDelegate(m_table));
    // Captions and results differ in height; uniform sizes would give them all the height of the
    // first row.
    m_table->setUniformItemSizes(false);
    m_table->installEventFilter(this);
    m_table->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* header = new QHBoxLayout;
    header->addLayout(texts, 1);
    header->addWidget(m_currentButton);
    header->addWidget(m_removeButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->addLayout(header);
    column->addWidget(m_searchField);
    column->addWidget(m_table, 1);

    connect(m_currentButton, &QToolButton::clicked, this, &QMXEntryLocationTableProvider::currentLocation);
    connect(m_removeButton, &QToolButton::clicked, this, &QMXEntryLocationTableProvider::removeLocation);
    // textEdited reports only the user's typing, not setText. Text put in by code reaches the
    // squad when Return is handled.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_squad)
            m_squad->setSearchTerm(text);
    });
    connect(m_table, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { rowChosen(m_table->row(item)); });
    connect(m_table, &QListWidget::currentRowChanged, this, [this] { tableSelectionChanged(); });
    // Without a squad this shows "No Location" and disables removal, so the header is right before
    // any entry is configured.
    updateSelectedLocation();
}

QMXEntryLocationTableProvider::~QMXEntryLocationTableProvider()
{
    // The squad is shared and may outlive this widget, so its handlers are taken off here.
    if (m_squad) {
        m_squad->updateHandler = nullptr;
        m_squad->currentLocationHandler = nullptr;
    }
}

void QMXEntryLocationTableProvider::setSquad(std::shared_ptr<QMPlaceSearchSquad> squad)
{
    m_squad = std::move(squad);
    setUpSquad();
}

void QMXEntryLocationTableProvider::setUpSquad()
{
    // A set updateHandler marks a squad as already wired, so one that arrives with a handler is
    // left as it is.
    if (!m_squad || m_squad->updateHandler)
        return;
    // The chosen place is in the header, not in the list.
    m_squad->briefcaseFolders.removeAll(QMPlaceSearchFolder::currentPlace);
    const QPointer<QMXEntryLocationTableProvider> weak(this);
    m_squad->updateHandler = [weak](QMPlaceSearchSquad&) {
        if (weak)
            weak->reloadFromSquad();
    };
    m_squad->currentLocationHandler = [weak](QMPlaceSearchSquad& squad) {
        if (weak)
            weak->m_currentButton->setEnabled(squad.haveCurrentLocation());
    };
    // The button takes the present state at once; the handler then keeps it current.
    m_currentButton->setEnabled(m_squad->haveCurrentLocation());
    reloadFromSquad();
}

void QMXEntryLocationTableProvider::configureWithEntry(QMEntry* entry, platform::ManagedObjectContext* context)
{
    // The entry's own context wins over the one passed in, which serves when there is no entry or
    // the entry has no context.
    m_context = entry && entry->managedObjectContext() ? entry->managedObjectContext() : context;
    // The squad is made once and kept for later entries, even if the context changes. Its places
    // may then belong to another context, which sanitisedLocation deals with.
    if (!m_squad && m_context)
        setSquad(QMPlaceSearchSquad::create(*m_context));
    if (m_squad)
        m_squad->activate();
    QMLocation* location = entry ? entry->location() : nullptr;
    // An entry without a place opens straight into the search. The focus waits for the next turn
    // of the event loop and is set only if the field's window is visible by then.
    if (!location && !m_showSearchResults) {
        showSearchResults();
        QTimer::singleShot(0, m_searchField, [field = QPointer<QLineEdit>(m_searchField)] {
            if (field && field->window()->isVisible())
                field->setFocus(Qt::OtherFocusReason);
        });
    }
    if (controller)
        controller->setEntry(entry);
    if (m_squad) {
        if (entry && entry->creationDate().isValid())
            m_squad->setCurrentDate(entry->creationDate());
        // The squad must get the location before updateSelectedLocation runs, because the header
        // is read back from the squad. A null location is passed on as well.
        m_squad->setSelectedLocation(location);
    }
    updateSelectedLocation();
    askForPopoverSize();
}

void QMXEntryLocationTableProvider::selectedLocationChanged(QMLocation* location)
{
    if (m_squad)
        m_squad->setSelectedLocation(location);
    updateSelectedLocation();
    askForPopoverSize();
}

void QMXEntryLocationTableProvider::searchFieldBecameActive()
{
    // Focus can arrive many times, but the list is opened only once. This also ends the loop that
    // setting the focus again below could start.
    if (m_showSearchResults)
        return;
    showSearchResults();
    askForPopoverSize();
    // Showing the list may move the focus into it; the user is typing.
    const QPointer<NotifyingTextField> field(m_searchField);
    platform::DispatchQueue::main().async([field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void QMXEntryLocationTableProvider::showSearchResults()
{
    // Must be set before the reload, which returns at once while the flag is false.
    m_showSearchResults = true;
    m_table->show();
    reloadFromSquad();
}

void QMXEntryLocationTableProvider::updateSelectedLocation()
{
    const std::optional<QMPlaceSearchFile> place = m_squad ? m_squad->currentPlace() : std::nullopt;
    m_title->setText(place ? place->title() : QString());
    m_subtitle->setText(place ? place->subtitle() : QString());
    // Empty labels are hidden so that they take no height. When there is no place at all, the
    // title is filled and shown again just below.
    m_title->setVisible(!m_title->text().isEmpty());
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    if (!place) {
        m_title->setText(QMXKitLocalizedString(QStringLiteral("No Location"),
            QStringLiteral("Header of the location editor when the entry has no place.")));
        m_title->show();
    }
    m_removeButton->setEnabled(place.has_value());
}

QMLocation* QMXEntryLocationTableProvider::sanitisedLocation(QMLocation* location) const
{
    // A managed object may be used only with its own context, so a location from another one is
    // looked up here by its ID. A location without a context, one already in ours, and null pass
    // through unchanged; a failed lookup gives null.
    if (location && location->managedObjectContext() && m_context && location->managedObjectContext() != m_context) {
        const QMResult<platform::ManagedObject*> existing = m_context->existingObjectWithID(location->objectID());
        return existing ? dynamic_cast<QMLocation*>(*existing) : nullptr;
    }
    return location;
}

QMXELTPDataRow QMXEntryLocationTableProvider::searchFileRow(const QMPlaceSearchFile& file) const
{
    QMXELTPDataRow row;
    row.ident = QMXELTPDataRow::CellIdent::SearchResult;
    row.file = file;
    row.title = file.title();
    row.subtitle = file.subtitle();
    // The closures copy the file, so they still work after the squad has replaced its results. The
    // provider comes in as an argument and need not be captured.
    row.click = [file](QMXEntryLocationTableProvider* provider) {
        if (provider->controller)
            provider->controller->useLocation(provider->sanitisedLocation(file.location));
    };
    row.selected = [file](QMXEntryLocationTableProvider* provider) {
        if (provider->controller)
            provider->controller->zoomToLocation(provider->sanitisedLocation(file.location));
    };
    return row;
}

void QMXEntryLocationTableProvider::reloadFromSquad()
{
    if (!m_showSearchResults || !m_squad)
        return;
    const int selected = m_table->currentRow();
    QList<QMXELTPDataRow> rows;
    const QMPlaceSearchBriefcase& briefcase = m_squad->briefcase();
    // A null file announces a new section. A titled section with two results gives a caption and
    // two result rows; a section without a title gives just its results.
    briefcase.enumerateFiles([&](const QMPlaceSearchFile* file, int section) {
        if (!file) {
            const QString title = briefcase.sectionTitle(section);
            if (!title.isEmpty()) {
                QMXELTPDataRow head;
                head.ident = QMXELTPDataRow::CellIdent::SearchSection;
                head.title = title;
                rows.append(head);
            }
            return;
        }
        rows.append(searchFileRow(*file));
    });
    m_rows = rows;
    // Clearing and filling the list changes the current row. Without this guard each change would
    // reach tableSelectionChanged and could move the map although the user chose nothing.
    m_ignoreSelectionDidChange = true;
    m_table->clear();
    for (const QMXELTPDataRow& row : m_rows) {
        // Constructing the item with the table as parent also appends it, so the list gets the
        // order of m_rows.
        auto* item = new QListWidgetItem(row.title, m_table);
        item->setData(IdentRole, int(row.ident));
        item->setData(SubtitleRole, row.subtitle);
        // The star is for places that are in a context and have a label from the user; a bare
        // search result has neither mark nor star.
        const bool saved = row.file && row.file->location && row.file->location->managedObjectContext()
            && !row.file->location->userLabel().isEmpty();
        item->setData(SavedRole, saved);
        item->setData(Qt::AccessibleTextRole,
            row.subtitle.isEmpty() ? row.title : row.title + QStringLiteral(", ") + row.subtitle);
        if (row.ident == QMXELTPDataRow::CellIdent::SearchSection)
            item->setFlags(Qt::ItemIsEnabled);
    }
    m_table->setCurrentRow(-1);
    m_ignoreSelectionDidChange = false;
    // The old row is selected again on the next turn of the event loop, by number and not by
    // place. If row 4 was current and only three rows remain, nothing is selected. The guard is
    // raised again so that this does not zoom the map.
    QTimer::singleShot(0, this, [this, selected] {
        if (selected >= 0 && selected < m_table->count()) {
            m_ignoreSelectionDidChange = true;
            m_table->setCurrentRow(selected);
            m_ignoreSelectionDidChange = false;
        }
    });
    askForPopoverSize();
}

void QMXEntryLocationTableProvider::askForPopoverSize()
{
    // The size is asked for a tenth of a second later, when the layout has had time to settle. The
    // widget may be gone by then, hence the guarded pointer.
    addOperationAfterDelay(platform::OperationQueue::main(), 0.1, [self = QPointer(this)] {
        if (self && self->controller)
            self->controller->updatePopoverSize();
    });
}

void QMXEntryLocationTableProvider::tableSelectionChanged()
{
    if (m_ignoreSelectionDidChange)
        return;
    const int row = m_table->currentRow();
    // Captions have no selected function, so reaching one leaves the map where it is.
    if (row >= 0 && row < m_rows.size() && m_rows.at(row).selected)
        m_rows.at(row).selected(this);
}

void QMXEntryLocationTableProvider::rowChosen(int row)
{
    // Accepts any number, including the -1 of a list without a current row, and ignores captions,
    // which have no click function.
    if (row >= 0 && row < m_rows.size() && m_rows.at(row).click)
        m_rows.at(row).click(this);
}

void QMXEntryLocationTableProvider::removeLocation()
{
    if (!controller)
        return;
    controller->removeLocationFromEntry();
}

void QMXEntryLocationTableProvider::currentLocation()
{
    if (!m_squad || !m_squad->haveCurrentLocation() || !controller)
        return;
    // The local variable holds the detached location until the controller's call returns.
    const QMDetachedObject here = m_squad->currentLocation();
    controller->useLocationAsCurrentLocation(static_cast<QMLocation*>(here.get()));
}

void QMXEntryLocationTableProvider::selectNextRow()
{
    const auto selectable = [this](int row) {
        return row >= 0 && row < m_rows.size() && m_rows.at(row).ident == QMXELTPDataRow::CellIdent::SearchResult;
    };
    if (m_rows.isEmpty())
        return;
    int next = -1;
    // Captions are skipped. With captions at rows 0 and 3 and results at 1, 2 and 4, Down goes
    // from 2 to 4, and from 4 the second loop wraps to 1. With no current row the search starts at
    // 0 and finds 1.
    for (int row = m_table->currentRow() + 1; row < m_rows.size(); ++row) {
        if (selectable(row)) {
            next = row;
            break;
        }
    }
    if (next < 0) {
        for (int row = 1; row < m_rows.size(); ++row) {
            if (selectable(row)) {
                next = row;
                break;
            }
        }
    }
    if (next < 0)
        return;
    // Changing the current row runs tableSelectionChanged, so moving with the arrow key also zooms
    // the map to the place.
    m_table->setCurrentRow(next);
    m_table->scrollToItem(m_table->item(next));
}

void QMXEntryLocationTableProvider::dismissPopoverOnceAnswered()
{
    if (!controller)
        return;
    // The place is written only once its confirmation, a sheet of the
    // popover's window, is answered: closing the popover first would take
    // the question away with it.
    if (QDialog* question = platform::SheetPresenter::attachedSheet(window())) {
        // Asks again once the sheet has finished, so a second sheet is waited for too. The queued
        // connection lets the sheet's own finishing work complete before the next look.
        connect(
            question, &QDialog::finished, this, [this] { dismissPopoverOnceAnswered(); }, Qt::QueuedConnection);
        return;
    }
    controller->dismissPopover();
}

bool QMXEntryLocationTableProvider::handleSearchFieldCommand(const QString& selector)
{
    if (selector == QLatin1String("moveUp:")) {
        const int row = m_table->currentRow();
        // At the top, or with no current row, nothing moves, but the key still counts as handled
        // and does not reach the field.
        if (row >= 1)
            m_table->setCurrentRow(row - 1);
        return true;
    }
    if (selector == QLatin1String("moveDown:")) {
        selectNextRow();
        return true;
    }
    if (selector == QLatin1String("insertNewline:")) {
        // Brings the squad up to date with text that did not come through typing, before Return is
        // acted on.
        if (m_squad)
            m_squad->setSearchTerm(m_searchField->text());
        const int row = m_table->currentRow();
        if (row < 0) {
            // With no row chosen, Return means "search now"; otherwise it uses the chosen place
            // and closes the popover.
            if (m_squad)
                m_squad->forceSearch();
        } else {
            rowChosen(row);
            // Waits one turn of the event loop, so that a confirmation opened by the choice is
            // already attached when the check for it runs.
            QTimer::singleShot(0, this, [this] { dismissPopoverOnceAnswered(); });
        }
        return true;
    }
    return false;
}

bool QMXEntryLocationTableProvider::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_searchField) {
            QString selector;
            if (key->key() == Qt::Key_Up)
                selector = QStringLiteral("moveUp:");
            else if (key->key() == Qt::Key_Down)
                selector = QStringLiteral("moveDown:");
            else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                selector = QStringLiteral("insertNewline:");
            // Only a handled command swallows the key; with an empty selector the event goes on to
            // the field as ordinary typing.
            if (!selector.isEmpty() && handleSearchFieldCommand(selector))
                return true;
        } else if (watched == m_table && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Return in the list uses the place like a click does and leaves the popover open,
            // unlike Return in the search field.
            rowChosen(m_table->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
