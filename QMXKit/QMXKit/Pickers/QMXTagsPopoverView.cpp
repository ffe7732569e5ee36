// The picker's widgets: the search header, the two lists with their rows,
// the sort buttons and the matching control, and the keys of the search
// field. The rules they call are in QMXTagsPopoverViewController.cpp.

#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Pickers/QMXTagCells.h"

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/accessibility/ItemViewAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Builds the picker's widgets and refills them from the controller's state. loadView() puts the
// parts together and connects them last; clicks and keys then run the rule methods, which change
// the state and call refreshInterface() or one of the narrower reloads. A reload clears its list
// and makes the rows anew, so a row number stands for an index into m_upperTableTags or
// m_filteredTags. The lists take no focus, which leaves the keys with the search field, where
// eventFilter() turns them into named commands.
QListWidget* makeList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    // The list's own selection stays out of use: the highlighted row is m_selectedLowerRow,
    // painted by the row view when the list is reloaded.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows of the lower list differ in height with their subtitle, so one row's size can't stand
    // for the rest.
    list->setUniformItemSizes(false);
    return list;
}

QFrame* makeDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Carries the clicks of one chosen row to the controller by row number. The number is fixed when
// the delegate is made, which works because reloadUpperList() makes new cells and delegates on
// each fill.
class UpperCellDelegate final : public QMXTagCellSelectedViewDelegate {
public:
    UpperCellDelegate(QMXTagsPopoverViewController* controller, int row)
        : m_controller(controller)
        , m_row(row)
    {
    }
    void tagSelectedCellViewDidUnselect(QMXTagCellSelectedView*) override
    {
        m_controller->upperRowUnselectClicked(m_row);
    }
    void tagSelectedCellViewDidClickStateButton(QMXTagCellSelectedView*) override
    {
        m_controller->upperRowStateClicked(m_row);
    }

private:
    QMXTagsPopoverViewController* m_controller;
    int m_row;
};

// Puts `rowViews` on the rows of `list`, one per row in order, once every
// row is in: a view added with its row has the list lay out all the rows
// it has so far again, a fill of many rows one layout per row.
void showRowViews(QListWidget* list, const QList<QWidget*>& rowViews)
{
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    // The list must already hold an item for each view, as the row number is the one link between
    // them.
    for (int row = 0; row < rowViews.size(); ++row)
        list->setItemWidget(list->item(row), rowViews.at(row));
    // Put back to what it was, so a caller that had turned updates off keeps them off.
    list->setUpdatesEnabled(updates);
}

QString countText(qint64 count)
{
    // A count of zero gives no text, which leaves the row's number blank and drops it from the
    // spoken text too.
    return count > 0 ? QLocale().toString(count) : QString();
}

// What a screen reader reads for a row: its texts as the row shows them.
QString rowReading(const QString& name, const std::optional<QString>& subtitle, const QString& count)
{
    // The name Travel without a subtitle and with the count 12 reads "Travel, 12"; with a count of
    // 0 the text is empty and just "Travel" is read.
    QStringList parts { name };
    if (subtitle && !subtitle->isEmpty())
        parts.append(*subtitle);
    if (!count.isEmpty())
        parts.append(count);
    return parts.join(QStringLiteral(", "));
}

// The field's placeholder, the chosen rows and the counts use the dimmer
// placeholder text, which many palettes (the toolkit's own: half-black, 4:1
// on white) leave too faint on the picker's base.
void followReadablePlaceholder(QWidget* root)
{
    platform::followPalette(root, [root] {
        // The colour is worked out from the application's palette, since the root's own may
        // already hold an adjusted placeholder colour from an earlier round.
        const QPalette desktop = QApplication::palette();
        const QColor readable
            = platform::readableOn(desktop.color(QPalette::PlaceholderText), { desktop.color(QPalette::Base) }, 4.5);
        QPalette palette = root->palette();
        // Stops when the colour is already in place, which also ends the round should setting the
        // palette lead back here.
        if (palette.color(QPalette::PlaceholderText) == readable)
            return;
        palette.setColor(QPalette::PlaceholderText, readable);
        root->setPalette(palette);
    });
}
}

QWidget* QMXTagsPopoverViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("QMX_TPVCTagsPopoverView"));
    // The popover's window takes this name.
    root->setAccessibleName(m_pickerName);
    root->setAutoFillBackground(true);
    root->setBackgroundRole(QPalette::Base);
    followReadablePlaceholder(root);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(buildSearchHeader(root));
    m_highlightLine = makeDivider(root);
    column->addWidget(m_highlightLine);
    m_upperList = makeList(root);
    m_upperList->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Chosen Tags"), QStringLiteral("Accessible name of the tag picker's list of chosen tags")));
    column->addWidget(m_upperList);
    QWidget* titleRow = buildSortTitleRow(root);
    column->addWidget(makeDivider(root));
    column->addWidget(titleRow);
    column->addWidget(makeDivider(root));
    m_lowerList = makeList(root);
    m_lowerList->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("All Tags"), QStringLiteral("Accessible name of the tag picker's list of all tags")));
    column->addWidget(m_lowerList, 1);
    column->addWidget(buildMatchingRow(root));
    // Up and Down in the search field move through all tags while the field
    // keeps the keys, and each row reached is told as the focus.
    platform::itemviewaccessible::rowsFollowKeysOf(m_lowerList, m_searchField);

    // Connected once the widgets exist and the field has its first text, so filling the field in
    // buildSearchHeader() doesn't run the filter.
    connectControls();
    // The root is watched for being shown, and for Escape and Ctrl+T when a key reaches it instead
    // of the field.
    root->installEventFilter(this);
    root->setMinimumWidth(300);
    return root;
}

// The search field and the add button.
QWidget* QMXTagsPopoverViewController::buildSearchHeader(QWidget* root)
{
    auto* header = new QWidget(root);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 8, 10, 8);
    m_searchField = new QLineEdit(header);
    m_searchField->setFrame(false);
    m_searchField->setFont(QMXScaledSystemFont(16));
    // The placeholder takes the picker's readable placeholder colour.
    m_searchField->setPlaceholderText(m_allowsCreatingTags
            ? QMXKitLocalizedString(QStringLiteral("Search / Add"),
                QStringLiteral("Placeholder for field that allows searching for or adding new tags"))
            : QMXKitLocalizedString(
                QStringLiteral("Search"), QStringLiteral("Placeholder for field that allows searching for tags")));
    m_searchField->setAccessibleName(m_searchField->placeholderText());
    // Takes over a search text set before there was a view. From here on searchText() reads the
    // field and no longer this member.
    m_searchField->setText(m_searchTextWithoutView);
    // The filter sees a key before the field does, so Up, Down, Return and Escape can be taken as
    // commands.
    m_searchField->installEventFilter(this);
    m_addButton = new QPushButton(QStringLiteral("+"), header);
    m_addButton->setFlat(true);
    m_addButton->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Add Tag")));
    // Hidden until updateFilterFromSearchField() finds text to add.
    m_addButton->setVisible(false);
    headerRow->addWidget(m_searchField, 1);
    headerRow->addWidget(m_addButton);
    return header;
}

// The all-tags title with its two sort buttons.
QWidget* QMXTagsPopoverViewController::buildSortTitleRow(QWidget* root)
{
    auto* titleRow = new QWidget(root);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(10, 4, 6, 4);
    m_allTagsLabel = new QLabel(titleRow);
    QFont titleFont = m_allTagsLabel->font();
    titleFont.setBold(true);
    m_allTagsLabel->setFont(titleFont);
    m_leftSortButton = new QPushButton(QStringLiteral("A–Z"), titleRow);
    m_rightSortButton = new QPushButton(QStringLiteral("#"), titleRow);
    for (QPushButton* button : { m_leftSortButton.data(), m_rightSortButton.data() }) {
        button->setCheckable(true);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Wide enough for its text in the desktop's font, never narrower than the design.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // With a scaled minimum of 40, a text 30 wide and a margin of 8 give 30 + 16 = 46, so the
        // button is 46 wide; a text 10 wide would need 26 and gets 40.
        button->setFixedWidth(
            std::max(QMXScaled(40), button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin));
    }
    m_leftSortButton->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Sort by Name")));
    m_rightSortButton->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Sort by Count")));
    titleLayout->addWidget(m_allTagsLabel, 1);
    titleLayout->addWidget(m_leftSortButton);
    titleLayout->addWidget(m_rightSortButton);
    return titleRow;
}

// Any or all of the chosen tags, for a filter.
QWidget* QMXTagsPopoverViewController::buildMatchingRow(QWidget* root)
{
    m_matchingContainer = new QWidget(root);
    auto* matchingRow = new QHBoxLayout(m_matchingContainer);
    matchingRow->setContentsMargins(10, 4, 10, 6);
    m_matchingPopup = new QComboBox(m_matchingContainer);
    // The item data is the matching mode itself. connectControls() reads it back and
    // updateMatchingControl() searches by it, so the entries' order can change without changing
    // the modes.
    m_matchingPopup->addItem(QMXKitLocalizedString(QStringLiteral("Match Any Tag")), 0);
    m_matchingPopup->addItem(QMXKitLocalizedString(QStringLiteral("Match All Tags")), 1);
    m_matchingPopup->setFocusPolicy(Qt::NoFocus);
    matchingRow->addWidget(m_matchingPopup);
    matchingRow->addStretch(1);
    return m_matchingContainer;
}

void QMXTagsPopoverViewController::connectControls()
{
    connect(m_searchField, &QLineEdit::textEdited, this, [this] {
        // Typing leaves no row selected. The field has the keys all along:
        // a reader is told of it again only when a row the arrows reached
        // had been told, not on every letter.
        const bool fromRow = m_selectedLowerRow >= 0;
        // Filtering selects the first match, so the selection has to be cleared after it and the
        // list filled again. Return after typing therefore looks up or makes a tag with the typed
        // name instead of toggling the first match. `fromRow` is read beforehand for the same
        // reason.
        updateFilterFromSearchField();
        m_selectedLowerRow = -1;
        reloadLowerList();
        if (fromRow)
            tellReaderOfLowerRow();
    });
    connect(m_searchField, &QLineEdit::textChanged, this, [this] {
        // setText() resets the field's modified flag and doesn't emit textEdited, so text set from
        // code is filtered here. Typing sets the flag and is left to the slot above, which keeps
        // it from being filtered twice.
        if (!m_searchField->isModified())
            updateFilterFromSearchField();
    });
    connect(m_addButton, &QPushButton::clicked, this, [this] { addTagButtonClicked(); });
    connect(m_leftSortButton, &QPushButton::clicked, this, [this] { leftSortButtonClicked(); });
    connect(m_rightSortButton, &QPushButton::clicked, this, [this] { rightSortButtonClicked(); });
    connect(m_lowerList, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { lowerRowChosen(m_lowerList->row(item)); });
    // `activated` comes from a choice by the user, not from setCurrentIndex(), so
    // updateMatchingControl() doesn't end up here. Picking the current mode again reports nothing.
    connect(m_matchingPopup, &QComboBox::activated, this, [this](int index) {
        const quint64 mode = m_matchingPopup->itemData(index).toULongLong();
        if (mode == m_matchingMode)
            return;
        // Stored before the callback, so that a listener reading the mode from the controller gets
        // the new one.
        m_matchingMode = mode;
        if (matchingModeChanged)
            matchingModeChanged(this, mode);
    });
}

QWidget* QMXTagsPopoverViewController::initialFirstResponder()
{
    // Called for its effect: the field doesn't exist until the view has been loaded.
    view();
    return m_searchField;
}

bool QMXTagsPopoverViewController::eventFilter(QObject* watched, QEvent* event)
{
    // viewIfLoaded() keeps a passing event from loading the view.
    if (event->type() == QEvent::KeyPress && (watched == m_searchField || watched == viewIfLoaded())) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Control; with Shift held as well the key goes on to the
        // field.
        if (key->key() == Qt::Key_T && key->modifiers() == Qt::ControlModifier) {
            requestClose();
            return true;
        }
        if (watched == m_searchField) {
            // The names match the actions registered in the controller's constructor, apart from
            // insertNewline:, which handleSearchFieldCommand() deals with itself. Modifiers don't
            // matter for these keys.
            QString selector;
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                selector = QStringLiteral("insertNewline:");
                break;
            case Qt::Key_Up:
                selector = QStringLiteral("moveUp:");
                break;
            case Qt::Key_Down:
                selector = QStringLiteral("moveDown:");
                break;
            case Qt::Key_Escape:
                selector = QStringLiteral("cancelOperation:");
                break;
            default:
                break;
            }
            // The result decides whether the field still gets the key: true swallows it, false
            // lets the field handle it.
            if (!selector.isEmpty())
                return handleSearchFieldCommand(selector);
        } else if (key->key() == Qt::Key_Escape) {
            requestClose();
            return true;
        }
    }
    // On being shown, the picker drops the last search and gives the field the keys. The event
    // isn't consumed and goes on to the base class.
    if (event->type() == QEvent::Show && watched == viewIfLoaded() && m_searchField) {
        m_searchField->clear();
        m_searchField->setFocus();
    }
    return platform::ViewController::eventFilter(watched, event);
}

void QMXTagsPopoverViewController::refreshInterface()
{
    // Before the view is loaded there is nothing to bring up to date, so the picker can be
    // configured first. interfaceRefreshed isn't emitted in that case.
    if (!isViewLoaded())
        return;
    const bool hasUpper = !m_upperTableTags.isEmpty();
    m_upperList->setVisible(hasUpper);
    m_highlightLine->setVisible(hasUpper);
    // Both heights come from the number of chosen items and share one total, so they are set
    // together: what the upper list gains the lower one gives up.
    m_upperList->setFixedHeight(upperListHeight());
    m_lowerList->setFixedHeight(lowerListHeight());
    m_allTagsLabel->setText(allTagsTableTitle());
    m_lowerList->setAccessibleName(allTagsTableTitle());
    reloadUpperList();
    reloadLowerList();
    updateSortButtons();
    updateMatchingControl();
    // A refresh hides the add button. The next filter run with text in the field shows it again
    // where making tags is allowed.
    m_addButton->setVisible(false);
    reloadScrubber();
    emit interfaceRefreshed();
}

void QMXTagsPopoverViewController::reloadUpperList()
{
    // The setters may call this before the view is loaded.
    if (!m_upperList)
        return;
    m_upperList->clear();
    QList<QWidget*> rowViews;
    rowViews.reserve(m_upperTableTags.size());
    for (int row = 0; row < m_upperTableTags.size(); ++row) {
        const auto& item = m_upperTableTags.at(row);
        auto* cell = new QMXTagCellSelectedView;
        cell->setObjectName(QStringLiteral("StateTagCell"));
        // The delegate lives as long as the cell.
        auto* delegate = new UpperCellDelegate(this, row);
        connect(cell, &QObject::destroyed, this, [delegate] { delete delegate; });
        cell->delegate = delegate;
        cell->stateButton()->setVisible(showStateButton);
        cell->deselectButton()->setVisible(!m_hideDeselectButtons);
        cell->tagTitleTextField()->setText(item->popoverTagDisplayName());
        // The second argument is true for a stored tag and false for the other kinds of item.
        cell->setItemName(item->popoverTagDisplayName(), dynamic_cast<QMXTagsPopoverTagItem*>(item.get()) != nullptr);
        const auto subtitle = item->popoverTagSubtitle();
        cell->subtitleField()->setVisible(subtitle.has_value() && !subtitle->isEmpty());
        cell->subtitleField()->setText(subtitle.value_or(QString()));
        cell->countTextField()->setText(countText(countForTag(item)));
        if (showStateButton) {
            // A partly chosen item, carried by some of the entries but not by all, shows the mixed
            // state; a fully chosen one shows kStateOff.
            cell->setState(indexOfPopoverItem(m_partiallySelectedTags, item) >= 0 ? QMXTagCellSelectedView::kStateMixed
                                                                                  : QMXTagCellSelectedView::kStateOff);
        }
        auto* rowView = new QMXTagRowView(cell);
        rowView->setObjectName(QStringLiteral("TagRowView"));
        auto* listItem = new QListWidgetItem;
        listItem->setSizeHint(QSize(0, kUpperRowHeight));
        // Enabled but not selectable: the row's clicks are meant for the buttons inside its cell.
        listItem->setFlags(Qt::ItemIsEnabled);
        listItem->setData(Qt::AccessibleTextRole,
            rowReading(item->popoverTagDisplayName(), subtitle, cell->countTextField()->text()));
        m_upperList->addItem(listItem);
        rowViews.append(rowView);
    }
    showRowViews(m_upperList, rowViews);
    // Newly chosen items are appended to m_upperTableTags, so the bottom is where the latest one
    // appears.
    m_upperList->scrollToBottom();
}

void QMXTagsPopoverViewController::reloadLowerList()
{
    if (!m_lowerList)
        return;
    // Rows follow m_filteredTags one to one, which lowerRowChosen() relies on when it takes a
    // clicked row as an index. Whatever changes that list has to reload this one.
    m_lowerList->clear();
    QList<QWidget*> rowViews;
    rowViews.reserve(m_filteredTags.size());
    for (int row = 0; row < m_filteredTags.size(); ++row) {
        const auto& item = m_filteredTags.at(row);
        auto* cell = new QMXTagCellView;
        cell->setObjectName(QStringLiteral("TagWithSubtitleCell"));
        cell->tagNameTextField()->setText(item->popoverTagDisplayName());
        const auto subtitle = item->popoverTagSubtitle();
        cell->tagSubtitleTextField()->setVisible(subtitle.has_value() && !subtitle->isEmpty());
        cell->tagSubtitleTextField()->setText(subtitle.value_or(QString()));
        cell->countTextField()->setText(countText(countForTag(item)));
        auto* rowView = new QMXTagRowView(cell);
        rowView->setObjectName(QStringLiteral("TagRowView"));
        rowView->setSelected(row == m_selectedLowerRow);
        // Looked up in the upper table, which holds the fully and the partly chosen items, so both
        // are marked as chosen here.
        cell->setAlreadyChosen(indexOfPopoverItem(m_upperTableTags, item) >= 0);
        auto* listItem = new QListWidgetItem;
        // A subtitle needs the taller row. An empty subtitle counts as none, matching the field
        // hidden above.
        listItem->setSizeHint(QSize(0, subtitle && !subtitle->isEmpty() ? 44 : 32));
        listItem->setData(Qt::AccessibleTextRole,
            rowReading(item->popoverTagDisplayName(), subtitle, cell->countTextField()->text()));
        m_lowerList->addItem(listItem);
        rowViews.append(rowView);
    }
    showRowViews(m_lowerList, rowViews);
    // Clearing the list loses its scroll position, so the selected row is brought back into view.
    // The range is checked because the selection may be -1.
    if (m_selectedLowerRow >= 0 && m_selectedLowerRow < m_lowerList->count())
        m_lowerList->scrollToItem(m_lowerList->item(m_selectedLowerRow));
}

void QMXTagsPopoverViewController::tellReaderOfLowerRow()
{
    // While the field lacks the focus the user is somewhere else, and a reader mustn't be drawn
    // back here.
    if (!m_lowerList || !m_searchField || !m_searchField->hasFocus())
        return;
    // With no row selected the reader is told that it is in the search field again, for example
    // after Up from the first row.
    if (m_selectedLowerRow < 0 || m_selectedLowerRow >= m_lowerList->count()) {
        QAccessibleEvent back(m_searchField, QAccessible::Focus);
        QAccessible::updateAccessibility(&back);
        return;
    }
    // NoUpdate moves the list's current row without selecting it. The list doesn't take the real
    // focus; the event below just reports the row as if it had.
    m_lowerList->setCurrentRow(m_selectedLowerRow, QItemSelectionModel::NoUpdate);
    QAccessibleEvent focus(m_lowerList, QAccessible::Focus);
    focus.setChild(m_selectedLowerRow);
    QAccessible::updateAccessibility(&focus);
}

void QMXTagsPopoverViewController::updateSortButtons()
{
    if (!m_rightSortButton)
        return;
    // One of the two ends up checked: 1 means by count and any other value by name, the same split
    // as in sortFilteredTags().
    m_rightSortButton->setChecked(m_sort == 1);
    m_leftSortButton->setChecked(m_sort != 1);
}

void QMXTagsPopoverViewController::updateMatchingControl()
{
    if (!m_matchingContainer)
        return;
    m_matchingContainer->setVisible(m_showMatchingModeControl);
    // Searched by mode, not by position. A mode that no entry carries gives -1, which leaves the
    // popup without a choice.
    m_matchingPopup->setCurrentIndex(m_matchingPopup->findData(m_matchingMode));
    m_matchingPopup->adjustSize();
}
