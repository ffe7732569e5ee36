// The developer sync status window: counters, the overall description and per-entry attachment and
// thumbnail states.
#include "Quillmark/Developer/QMXDeveloperSyncStatusViewController.h"

#include "core/model/Model/QMAppPlatform.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>

namespace {

// Eleven points where the system font is thirteen.
QFont rowFont()
{
    // Scaled from the current application font rather than fixed: 13 points give 11, and 26 give
    // 22.
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    return font;
}

// The left part of a copied line: padded with blanks, or cut, to 45.
QString column(const QString& text)
{
    // Text of 45 characters or more is cut and shorter text is filled up, so the result is 45
    // characters long either way. A 32-character identifier gets 13 blanks.
    constexpr int width = 45;
    return text.size() >= width ? text.left(width) : text.leftJustified(width, QLatin1Char(' '));
}

// Puts the state after the fixed-width left part and a two-character separator, so it starts after
// 47 characters in each copied line and the states align in a monospaced font.
QString line(const QString& left, QMDetailedSyncStatus::ItemStatus state)
{
    return column(left) + QStringLiteral(": ") + QMDetailedSyncStatus::description(state);
}

} // namespace

QMXDeveloperSyncStatusCellView::QMXDeveloperSyncStatusCellView(QWidget* parent)
    : QWidget(parent)
    , m_verticalStack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("DeveloperSyncStatusCell"));
    m_verticalStack->setContentsMargins(6, 4, 6, 4);
    m_verticalStack->setSpacing(2);
}

// Builds one line of a cell: a blank strip of the given width, the text, then the state. The row
// is returned without a parent; the caller has to put it in a layout or delete it.
QWidget* QMXDeveloperSyncStatusCellView::makeStatusRow(
    const QString& text, QMDetailedSyncStatus::ItemStatus state, int indent)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* spacer = new QWidget(row);
    spacer->setObjectName(QStringLiteral("indent"));
    spacer->setFixedWidth(indent);
    auto* textLabel = new QLabel(text, row);
    textLabel->setObjectName(QStringLiteral("text"));
    textLabel->setFont(rowFont());
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The horizontal hint of the text is ignored, so a long identifier is clipped in a narrow
    // window instead of widening the row and pushing the state out of view.
    textLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Since the hint is ignored, this floor of ten digit widths keeps the text from shrinking to
    // nothing.
    textLabel->setMinimumWidth(textLabel->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    auto* stateLabel = new QLabel(QMDetailedSyncStatus::description(state), row);
    stateLabel->setObjectName(QStringLiteral("state"));
    stateLabel->setFont(rowFont());
    stateLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addWidget(spacer);
    // The stretch of 1 gives the text all the spare width, which puts the states at the right
    // edge.
    layout->addWidget(textLabel, 1);
    layout->addWidget(stateLabel);
    return row;
}

void QMXDeveloperSyncStatusCellView::configure(const QMDetailedSyncStatus::EntryStatus& entry)
{
    // takeAt passes the layout item to the caller, and deleting the item does not delete its
    // widget, so both are deleted here. The widget goes first because it is reached through the
    // item. On a new cell the loop ends at once.
    while (QLayoutItem* item = m_verticalStack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_verticalStack->addWidget(makeStatusRow(entry.entryID, entry.status, 0));
    for (const QMDetailedSyncStatus::AttachmentStatus& attachment : entry.attachments) {
        m_verticalStack->addWidget(
            makeStatusRow(attachment.type + QStringLiteral(": ") + attachment.identifier, attachment.fileStatus, 16));
        // The thumbnail state is optional; an attachment without one gets no second row. An entry
        // with two attachments, one of them with a thumbnail state, makes 1 + 2 + 1 = 4 rows.
        if (attachment.thumbnailStatus)
            m_verticalStack->addWidget(makeStatusRow(QStringLiteral("Thumbnail"), *attachment.thumbnailStatus, 34));
    }
}

// The environment for real use: the status comes from the store's own gathering and links go to
// the platform support object. When no such object is set, opening a link does nothing.
QMXDeveloperSyncStatusViewController::Environment QMXDeveloperSyncStatusViewController::Environment::application()
{
    Environment environment;
    environment.fetchStatus = [](std::function<void(std::optional<QMDetailedSyncStatus>)> completion) {
        QMDetailedSyncStatus::fetchCurrentStatus(std::move(completion));
    };
    environment.openURL = [](const QUrl& url) {
        if (const std::shared_ptr<QMAppPlatformSupport> platform = QMAppPlatform::shared())
            platform->openURL(url);
    };
    return environment;
}

QMXDeveloperSyncStatusViewController::QMXDeveloperSyncStatusViewController(Environment environment, QObject* parent)
    : platform::ViewController(parent)
    , m_environment(std::move(environment))
{
}

// Reads no storyboard; it only joins the controller to the application environment. The result has
// no parent, so the caller has to take care of its lifetime.
QMXDeveloperSyncStatusViewController* QMXDeveloperSyncStatusViewController::createFromStoryboard()
{
    return new QMXDeveloperSyncStatusViewController(Environment::application());
}

// Builds the widgets without any status text; viewDidLoad fills them through updateLabels. The
// widgets belong to the returned view, and the controller keeps QPointers to them, which turn null
// when the view is destroyed.
QWidget* QMXDeveloperSyncStatusViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("DeveloperSyncStatus"));
    view->setWindowTitle(QStringLiteral("Developer Sync Status"));
    auto* layout = new QVBoxLayout(view);
    const auto label = [view](const char* name) {
        auto* made = new QLabel(view);
        made->setObjectName(QString::fromLatin1(name));
        made->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return made;
    };
    m_overallStatusLabel = label("overallStatusLabel");
    m_overallStatusLabel->setWordWrap(true);
    QFont bold = m_overallStatusLabel->font();
    bold.setBold(true);
    m_overallStatusLabel->setFont(bold);
    layout->addWidget(m_overallStatusLabel);
    auto* counters = new QGridLayout;
    m_pendingEntryUploadsLabel = label("pendingEntryUploadsLabel");
    m_pendingMediaUploadsLabel = label("pendingMediaUploadsLabel");
    m_missingThumbnailsLabel = label("missingThumbnailsLabel");
    m_missingMediaLabel = label("missingMediaLabel");
    counters->addWidget(m_pendingEntryUploadsLabel, 0, 0);
    counters->addWidget(m_pendingMediaUploadsLabel, 0, 1);
    counters->addWidget(m_missingThumbnailsLabel, 1, 0);
    counters->addWidget(m_missingMediaLabel, 1, 1);
    layout->addLayout(counters);

    // One column is enough, because a row holds a whole cell widget with the entry and its
    // attachments stacked inside.
    m_tableView = new QTableWidget(0, 1, view);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setAccessibleName(QStringLiteral("Entries and their sync states"));
    m_tableView->horizontalHeader()->hide();
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows can be tall and of unequal height; scrolling by item would jump over a whole entry at a
    // time.
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_tableView, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { doubleClickedRow(row); });
    layout->addWidget(m_tableView, 1);

    auto* copyAction = new QAction(QStringLiteral("Copy"), view);
    copyAction->setShortcut(QKeySequence::Copy);
    // The shortcut works while the focus is in this view or one of its children, so it does not
    // take Copy from other windows. It needs the addAction call below, which ties the action to
    // the view.
    copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copyAction, &QAction::triggered, this, &QMXDeveloperSyncStatusViewController::copy);
    view->addAction(copyAction);
    // The first size follows the font: about 90 average characters wide and 36 lines high.
    view->resize(view->fontMetrics().averageCharWidth() * 90, view->fontMetrics().height() * 36);
    return view;
}

void QMXDeveloperSyncStatusViewController::viewDidLoad()
{
    if (m_environment.fetchStatus) {
        // Gathering may outlast the window. The QPointer lets the late answer find the controller
        // gone and drop the status.
        QPointer<QMXDeveloperSyncStatusViewController> weakSelf = this;
        m_environment.fetchStatus([weakSelf](std::optional<QMDetailedSyncStatus> status) {
            // The completion may run on any queue, while widgets may be touched on the main thread
            // only. The hop also defers an answer given at once, so updateLabels below shows
            // "Loading" first.
            platform::DispatchQueue::main().async([weakSelf, status = std::move(status)] {
                if (weakSelf)
                    weakSelf->setStatusDetails(status);
            });
        });
    }
    updateLabels();
}

// An empty status is stored like a full one, so a gathering that yields nothing leaves the window
// at "Loading".
void QMXDeveloperSyncStatusViewController::setStatusDetails(std::optional<QMDetailedSyncStatus> status)
{
    m_statusDetails = std::move(status);
    updateLabels();
}

void QMXDeveloperSyncStatusViewController::updateLabels()
{
    // Before the view is loaded there is nothing to fill. A status set by then is kept and shown
    // when viewDidLoad calls this method.
    if (!m_tableView)
        return;
    const bool present = m_statusDetails.has_value();
    m_tableView->setShowGrid(present);
    m_tableView->setGridStyle(Qt::SolidLine);
    if (present) {
        m_overallStatusLabel->setText(m_statusDetails->overallDescription);
        m_pendingEntryUploadsLabel->setText(
            QString::number(m_statusDetails->pendingEntryUploadCount) + QStringLiteral(" entries awaiting upload"));
        m_pendingMediaUploadsLabel->setText(
            QString::number(m_statusDetails->pendingMediaUploadCount) + QStringLiteral(" media awaiting upload"));
        m_missingThumbnailsLabel->setText(
            QString::number(m_statusDetails->missingThumbnailCount) + QStringLiteral(" thumbnails missing on server"));
        m_missingMediaLabel->setText(
            QString::number(m_statusDetails->missingMediaCount) + QStringLiteral(" media missing on server"));
    } else {
        m_overallStatusLabel->setText(QStringLiteral("Loading"));
        // The counters are emptied so that no numbers of an earlier status stand beside "Loading".
        for (QLabel* counter : { m_pendingEntryUploadsLabel.data(), m_pendingMediaUploadsLabel.data(),
                 m_missingThumbnailsLabel.data(), m_missingMediaLabel.data() })
            counter->clear();
    }
    // Reload: one cell per entry.
    const int rows = present ? static_cast<int>(m_statusDetails->entries.size()) : 0;
    m_tableView->clearContents();
    // Without a status the row count is 0, which empties the table.
    m_tableView->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        auto* cell = new QMXDeveloperSyncStatusCellView;
        // The cell must be configured before its sizeHint is read below, because its height
        // depends on how many rows it holds.
        cell->configure(m_statusDetails->entries.at(row));
        // The table takes ownership of the cell.
        m_tableView->setCellWidget(row, 0, cell);
        m_tableView->setRowHeight(row, cell->sizeHint().height());
    }
}

void QMXDeveloperSyncStatusViewController::doubleClickedRow(int row)
{
    // Row n of the table shows entry n of the status, so the row is used as an index after this
    // check of its range.
    if (!m_statusDetails || row < 0 || row >= m_statusDetails->entries.size())
        return;
    const QUrl url(
        QStringLiteral("quillmark2://view?entryId=") + m_statusDetails->entries.at(row).entryID, QUrl::StrictMode);
    if (m_environment.openURL)
        m_environment.openURL(url.isValid() ? url : QUrl());
}

// One line for the entry, one for each attachment and one more where a thumbnail state exists,
// joined without a final line break. An entry with one attachment and its thumbnail state gives
// three lines.
QString QMXDeveloperSyncStatusViewController::copyText(const QMDetailedSyncStatus::EntryStatus& entry)
{
    QStringList lines { line(entry.entryID, entry.status) };
    for (const QMDetailedSyncStatus::AttachmentStatus& attachment : entry.attachments) {
        lines << line(
            QStringLiteral("- ") + attachment.type + QLatin1Char(' ') + attachment.identifier, attachment.fileStatus);
        if (attachment.thumbnailStatus)
            lines << line(QStringLiteral("    Thumbnail:"), *attachment.thumbnailStatus);
    }
    return lines.join(QLatin1Char('\n'));
}

void QMXDeveloperSyncStatusViewController::copy()
{
    if (!m_tableView || !m_statusDetails)
        return;
    const int row = m_tableView->currentRow();
    const QList<QTableWidgetSelectionRange> ranges = m_tableView->selectedRanges();
    // A table can have a current row with nothing selected, so both are checked. In these cases
    // the clipboard keeps what it held.
    if (ranges.isEmpty() || row < 0 || row >= m_statusDetails->entries.size())
        return;
    QGuiApplication::clipboard()->setText(copyText(m_statusDetails->entries.at(row)));
}
