// The photo source picker popover: view, take with the camera, choose files, remove or cancel.
#include "Quillmark/Media/QMMPhotoSourcePickerViewController.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"

#include <QCamera>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QStyledItemDelegate>

namespace {

// Lists photo sources in a popover and turns the chosen row into a result, a preview or a close. A
// click or Enter becomes a row identifier, and performRow passes it to a method that opens a
// panel, camera sheet or alert through a replaceable runner, or toggles the preview panel. While a
// runner is busy the controller is detached from its popover, so it outlives a popover that closes
// meanwhile. The runner's callback delivers a result, if there is one, and then ends the detached
// state. The identifiers below tie together row order, titles and actions.
const QString viewPhotoCell = QStringLiteral("ViewPhotoCell");
const QString takePictureCell = QStringLiteral("TakePictureCell");
const QString finderCell = QStringLiteral("FinderCell");
const QString trashCell = QStringLiteral("TrashCell");
const QString cancelCell = QStringLiteral("CancelCell");
constexpr int identifierRole = Qt::UserRole + 1;

QString rowTitle(const QString& identifier)
{
    if (identifier == viewPhotoCell)
        return QMMainLocalizedString(QStringLiteral("View Photo"), QStringLiteral("Row that previews the photo"));
    if (identifier == takePictureCell)
        return QMMainLocalizedString(QStringLiteral("Take Picture"), QStringLiteral("Row that opens the camera"));
    if (identifier == finderCell)
        return QMMainLocalizedString(
            QStringLiteral("Choose from Files…"), QStringLiteral("Row that opens a file chooser"));
    if (identifier == trashCell)
        return QMMainLocalizedString(QStringLiteral("Remove Photo"), QStringLiteral("Row that removes the photo"));
    // Whatever matches none of the rows above gets the Cancel title, an unknown identifier
    // included.
    return QMMainLocalizedString(QStringLiteral("Cancel"));
}

// Rows with a separator under each but the last.
class PhotoSourceRowDelegate : public QStyledItemDelegate {
public:
    PhotoSourceRowDelegate(QMMPhotoSourcePickerViewController* picker, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_picker(picker)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width comes from the base class, but the height is fixed to the same rowHeight that
        // calculatedPreferredContentSize counts with.
        return QSize(
            QStyledItemDelegate::sizeHint(option, index).width(), QMMPhotoSourcePickerViewController::rowHeight);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem padded = option;
        // The 10 pixel inset applies to the row's content. The separator below uses the original
        // rectangle, so it spans the full row.
        padded.rect.adjust(10, 0, -10, 0);
        QStyledItemDelegate::paint(painter, padded, index);
        if (m_picker->drawsBottomGridLine(index.row())) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }

private:
    QMMPhotoSourcePickerViewController* m_picker;
};

// Calls done with the chosen URLs, or with an empty list when the panel is cancelled or cannot
// open. The failure path must report too, because the caller stays detached until done runs.
void runOpenPanel(QWidget* window, std::function<void(const QList<QUrl>&)> done)
{
    auto* dialog = new QFileDialog(window,
        QMMainLocalizedString(QStringLiteral("Choose Photo"), QStringLiteral("Title of a panel for choosing a photo")),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    // The filter is built from the formats Qt can read here: png and jpg would give "Images (*.png
    // *.jpg)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    dialog->setNameFilter(
        QMMainLocalizedString(QStringLiteral("Images"), QStringLiteral("Image files a chooser offers"))
        + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    const auto finish = [dialog, done](platform::ModalResponse response) {
        // The URLs are read while the dialog still exists. Its deletion is deferred because this
        // runs as its own sheet is ending.
        done(response == platform::ModalResponseOK ? dialog->selectedUrls() : QList<QUrl>());
        dialog->deleteLater();
    };
    // Accepting the dialog ends the sheet with 1, rejecting it with 0.
    if (!platform::SheetPresenter::beginSheet(dialog, window, finish)) {
        dialog->deleteLater();
        done({});
    }
}

// The camera sheet: the camera's live view, "Take Picture" and "Cancel";
// without a camera it says so and offers only Cancel. Ends with 1 and the
// picture, or 0.
class PictureTakerSheet : public platform::Sheet {
public:
    explicit PictureTakerSheet(QWidget* parent = nullptr);
    ~PictureTakerSheet() override;

    QImage outputImage() const { return m_outputImage; }
    bool hasCamera() const { return m_camera != nullptr; }
    QPushButton* takeButton() const { return m_takeButton; }

private:
    void showFrame();

    QLabel* m_preview;
    QPushButton* m_takeButton;
    // These four stay null when no camera is found, which hasCamera and the destructor rely on.
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QImageCapture* m_capture = nullptr;
    QVideoSink* m_sink = nullptr;
    // Null until a capture succeeds.
    QImage m_outputImage;
};

PictureTakerSheet::PictureTakerSheet(QWidget* parent)
    : platform::Sheet(parent)
    , m_preview(new QLabel(this))
    , m_takeButton(new QPushButton(
          QMMainLocalizedString(QStringLiteral("Take Picture"), QStringLiteral("Button that takes a camera picture")),
          this))
{
    setWindowTitle(QMMainLocalizedString(QStringLiteral("Take Picture"), QStringLiteral("Title of the camera sheet")));
    m_preview->setMinimumSize(480, 360);
    m_preview->setAlignment(Qt::AlignCenter);
    auto* cancel = new QPushButton(QMMainLocalizedString(QStringLiteral("Cancel")), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_takeButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_preview);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { endSheet(platform::ModalResponseCancel); });

    // The camera is looked up once, at construction. Without one the constructor returns early, so
    // the capture objects are not created and the disabled button has no handler that could reach
    // them.
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        m_preview->setText(QMMainLocalizedString(
            QStringLiteral("No camera is connected."), QStringLiteral("The camera sheet without a camera")));
        m_takeButton->setEnabled(false);
        return;
    }
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_capture = new QImageCapture(this);
    m_sink = new QVideoSink(this);
    // The session joins the camera to the still capture and to the sink that feeds the preview.
    // All of it is connected before the camera starts.
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &PictureTakerSheet::showFrame);
    connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage& image) {
        // The image is stored before the sheet ends, because runCamera's callback reads it through
        // outputImage.
        m_outputImage = image;
        endSheet(platform::ModalResponseOK);
    });
    // A failed capture shows its message and leaves the sheet open, so the user can try again or
    // cancel.
    connect(m_capture, &QImageCapture::errorOccurred, this,
        [this](int, QImageCapture::Error, const QString& message) { m_preview->setText(message); });
    connect(m_takeButton, &QPushButton::clicked, this, [this] {
        // A click while the camera is not ready is ignored. Capturing is asynchronous: the outcome
        // arrives through imageCaptured or errorOccurred.
        if (m_capture->isReadyForCapture())
            m_capture->capture();
    });
    m_camera->start();
}

PictureTakerSheet::~PictureTakerSheet()
{
    // The camera is stopped here, before the QObject base destroys it along with the sheet's other
    // children.
    if (m_camera)
        m_camera->stop();
}

void PictureTakerSheet::showFrame()
{
    // A frame that cannot be converted is skipped and the last picture stays. Scaling keeps the
    // proportions: a 1280 by 720 frame in a 480 by 360 label becomes 480 by 270.
    const QImage frame = m_sink->videoFrame().toImage();
    if (!frame.isNull())
        m_preview->setPixmap(
            QPixmap::fromImage(frame.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Reports a null image both for a cancel and for a sheet that could not begin, so the caller has a
// single "no picture" case to handle.
void runCamera(QWidget* window, std::function<void(const QImage&)> done)
{
    auto* sheet = new PictureTakerSheet(window);
    if (!sheet->beginSheet(window, [sheet, done](platform::ModalResponse response) {
            done(response == platform::ModalResponseOK ? sheet->outputImage() : QImage());
            sheet->deleteLater();
        })) {
        sheet->deleteLater();
        done({});
    }
}

void runConfirm(QWidget* window, std::function<void(platform::ModalResponse)> done)
{
    auto* alert = new platform::Alert(window);
    alert->setMessageText(QMMainLocalizedString(QStringLiteral("Remove photo from entry?"),
        QStringLiteral("Prompt text confirming the user wants to remove a photo")));
    // The button order matters: confirmRemoval takes the first button's response as consent, so
    // putting Cancel first would make it remove the photo.
    alert->addButton(
        QMMainLocalizedString(QStringLiteral("Move To Trash"), QStringLiteral("Button that deletes a photo")));
    alert->addButton(QMMainLocalizedString(QStringLiteral("Cancel")));
    alert->beginSheetModal(window, [alert, done](platform::ModalResponse response) {
        done(response);
        alert->deleteLater();
    });
}

} // namespace

// The picker is a child of the popover and refers back to it through a QPointer, so deleting the
// popover deletes the picker unless keepAlive has detached it. The fields are filled in before the
// size is calculated, because showsDeletePhotoRow decides the number of rows: five with a URL, two
// without.
platform::Popover* QMMPhotoSourcePickerViewController::popoverForPickingSourceFromWindow(
    QWidget* window, const QUrl& existingPhotoURL, QObject* parent)
{
    auto* popover = new platform::Popover(parent);
    auto* picker = new QMMPhotoSourcePickerViewController(popover);
    picker->popover = popover;
    picker->showsDeletePhotoRow = !existingPhotoURL.isEmpty();
    picker->windowForSheets = window;
    picker->photoURL = existingPhotoURL;
    popover->setContentViewController(picker);
    popover->setContentSize(picker->calculatedPreferredContentSize());
    popover->setBehavior(platform::Popover::Behavior::Transient);
    return popover;
}

// The real sheets are the default runners. They are public members, so a replacement must be in
// place before a row is performed.
QMMPhotoSourcePickerViewController::QMMPhotoSourcePickerViewController(QObject* parent)
    : platform::ViewController(parent)
    , openPanelRunner(runOpenPanel)
    , cameraRunner(runCamera)
    , confirmRunner(runConfirm)
{
}

QMMPhotoSourcePickerViewController::~QMMPhotoSourcePickerViewController()
{
    // The table view may outlive the controller, so it must stop pointing at it. The QPointer is
    // null if the view went first.
    if (m_tableView)
        m_tableView->setInteractionDelegate(nullptr);
}

// The list order is the row order on screen. beginPreviewPanelControl takes "View Photo" to be row
// 0, so that row must stay first.
QStringList QMMPhotoSourcePickerViewController::rowIdentifiers() const
{
    if (showsDeletePhotoRow)
        return { viewPhotoCell, takePictureCell, finderCell, trashCell, cancelCell };
    return { takePictureCell, finderCell };
}

bool QMMPhotoSourcePickerViewController::drawsBottomGridLine(int row) const
{
    // With five rows, rows 0 to 3 get a line and row 4 does not. A negative row gets none.
    return row >= 0 && row < rowIdentifiers().size() - 1;
}

QWidget* QMMPhotoSourcePickerViewController::loadView()
{
    m_tableView = new InteractionTableView;
    m_tableView->setModel(&m_rows);
    // A Qt view does not take ownership of its model or item delegate. The model is a member of
    // the controller, and the delegate is parented to the table so that it goes with it.
    m_tableView->setItemDelegate(new PhotoSourceRowDelegate(this, m_tableView));
    m_tableView->setInteractionDelegate(this);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reloadRows();
    return m_tableView;
}

void QMMPhotoSourcePickerViewController::reloadRows()
{
    m_rows.clear();
    for (const QString& identifier : rowIdentifiers()) {
        auto* item = new QStandardItem(rowTitle(identifier));
        item->setData(identifier, identifierRole);
        item->setAccessibleText(identifier);
        m_rows.appendRow(item);
    }
}

QSize QMMPhotoSourcePickerViewController::calculatedPreferredContentSize()
{
    // The table view must exist before a row can be measured. The rows are then rebuilt, since
    // showsDeletePhotoRow may have changed after the view was loaded.
    view();
    reloadRows();
    const int rows = int(rowIdentifiers().size());
    const QRect last = rows > 0 ? m_tableView->visualRect(m_rows.index(rows - 1, 0)) : QRect();
    // QRect's bottom is the last pixel inside, hence the added 1: five rows of 30 end at 149 and
    // give 150. Without a valid rectangle, the row count times rowHeight is used, which is also
    // the minimum below.
    const int height = last.isValid() ? last.bottom() + 1 : rows * rowHeight;
    return QSize(listWidth, std::max(height, rows * rowHeight));
}

bool QMMPhotoSourcePickerViewController::interactionTableViewDidClickRowAtIndex(InteractionTableView&, int row)
{
    // For a row out of range, value() yields an empty string, which performRow ignores.
    performRow(rowIdentifiers().value(row));
    return true;
}

bool QMMPhotoSourcePickerViewController::interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView&, int row)
{
    performRow(rowIdentifiers().value(row));
    return true;
}

// Does nothing for an unknown identifier, or for Cancel once the popover is gone. Cancel closes
// the popover without calling the selection handler.
void QMMPhotoSourcePickerViewController::performRow(const QString& identifier)
{
    if (identifier == viewPhotoCell)
        showQuickLook();
    else if (identifier == takePictureCell)
        takePicture();
    else if (identifier == finderCell)
        chooseFiles();
    else if (identifier == trashCell)
        confirmRemoval();
    else if (identifier == cancelCell && popover)
        popover->close();
}

// Moves ownership around the life of a sheet. While kept, the controller has no parent, so
// destroying the popover does not destroy it. On release it returns to the popover if that still
// exists; otherwise nothing owns it and it deletes itself. That deletion is deferred because
// release happens inside a callback still using the object.
void QMMPhotoSourcePickerViewController::keepAlive(bool keep)
{
    m_selfKeepAlive = keep;
    if (keep) {
        // Out of the popover's hands while a sheet is open.
        setParent(nullptr);
    } else if (popover) {
        setParent(popover);
    } else {
        deleteLater();
    }
}

// The handler runs before the popover is closed here. The popover is tested afterwards, since the
// handler may have destroyed it.
void QMMPhotoSourcePickerViewController::sendResult(const QVariant& result)
{
    if (selectionHandler)
        selectionHandler(result);
    if (popover)
        popover->close();
}

void QMMPhotoSourcePickerViewController::chooseFiles()
{
    // This must precede the runner, which may call back at once when its sheet cannot open.
    // Detaching afterwards would undo that release and leave the controller detached for good.
    keepAlive(true);
    // The callback may run long after this method returns, so it holds a QPointer and does nothing
    // if the controller is gone.
    const QPointer<QMMPhotoSourcePickerViewController> self(this);
    openPanelRunner(windowForSheets, [self](const QList<QUrl>& urls) {
        if (!self)
            return;
        if (!urls.isEmpty())
            self->sendResult(QVariant::fromValue(urls));
        // Releasing comes last because it may schedule the controller's deletion. It runs after a
        // cancel too.
        self->keepAlive(false);
    });
}

void QMMPhotoSourcePickerViewController::takePicture()
{
    keepAlive(true);
    const QPointer<QMMPhotoSourcePickerViewController> self(this);
    cameraRunner(windowForSheets, [self](const QImage& image) {
        if (!self)
            return;
        // A null image means that no picture was taken, so the handler is not called.
        if (!image.isNull())
            self->sendResult(QVariant::fromValue(image));
        self->keepAlive(false);
    });
}

void QMMPhotoSourcePickerViewController::confirmRemoval()
{
    keepAlive(true);
    const QPointer<QMMPhotoSourcePickerViewController> self(this);
    confirmRunner(windowForSheets, [self](platform::ModalResponse response) {
        if (!self)
            return;
        // The empty QVariant is the removal signal, so a refusal must not reach the handler.
        // Nothing is deleted here; that is left to the handler.
        if (response == platform::AlertFirstButtonReturn)
            self->sendResult(QVariant());
        self->keepAlive(false);
    });
}

// Works as a toggle: a visible panel is hidden, a hidden one is shown if there is a photo URL.
// When another controller holds the panel, this call just has it update its controller and leaves
// its visibility alone.
void QMMPhotoSourcePickerViewController::showQuickLook()
{
    if (m_tableView)
        m_tableView->setFocus();
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    if (panel->currentController() && panel->currentController() != static_cast<QObject*>(this)) {
        panel->updateController();
        return;
    }
    if (panel->isVisible())
        panel->orderOut();
    else if (!photoURL.isEmpty())
        panel->makeKeyAndOrderFront();
}

bool QMMPhotoSourcePickerViewController::acceptsPreviewPanelControl(platform::QuickLookPanel*)
{
    return true;
}

void QMMPhotoSourcePickerViewController::beginPreviewPanelControl(platform::QuickLookPanel* panel)
{
    QWidget* source = nullptr;
    if (m_tableView && rowIdentifiers().contains(viewPhotoCell))
        source = m_tableView->viewport();
    m_qlProvider = QMMQuickLookProvider::providerForURL(photoURL, source);
    // visualRect answers in viewport coordinates, which is why the viewport, not the table, is the
    // source view.
    if (m_tableView && source)
        m_qlProvider->sourceFrameWithinView = m_tableView->visualRect(m_rows.index(0, 0));
    // The panel gets a plain pointer, so m_qlProvider must keep the provider alive until
    // endPreviewPanelControl.
    panel->setDataSource(m_qlProvider.get());
}

void QMMPhotoSourcePickerViewController::endPreviewPanelControl(platform::QuickLookPanel* panel)
{
    // The data source is cleared only if it is still this provider, so that another controller's
    // is left in place. This happens before the reset, which may destroy the provider.
    if (panel->dataSource() == m_qlProvider.get())
        panel->setDataSource(nullptr);
    m_qlProvider.reset();
}
