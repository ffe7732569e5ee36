#pragma once
// The photo source picker: a short list in a popover offering where a
// photo should come from: view the current photo, take a picture with the
// camera, choose image files, remove the current photo, or cancel. The
// selection handler receives the chosen file URLs (QList<QUrl>), the
// camera's picture (QImage), or nothing (an empty QVariant) when the user
// confirmed removing the photo; cancelling anywhere calls nothing.
//
// The controller keeps itself alive while a panel, camera sheet or alert it
// started is open.
//
// Main thread only.

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/MediaViews/QMMQuickLookProvider.h"

#include "platform/ui/ModalResponse.h"
#include "platform/ui/Popover.h"
#include "platform/ui/QuickLookPanel.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QStandardItemModel>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QMMPhotoSourcePickerViewController : public platform::ViewController,
                                           public InteractionTableViewDelegate,
                                           public platform::QuickLookPanelController {
    Q_OBJECT
public:
    using SelectionHandler = std::function<void(const QVariant& result)>;
    // How the three sheets run; tests put in their own. Each calls back once,
    // with nothing for a cancel.
    using OpenPanelRunner = std::function<void(QWidget* window, std::function<void(const QList<QUrl>&)> done)>;
    using CameraRunner = std::function<void(QWidget* window, std::function<void(const QImage&)> done)>;
    using ConfirmRunner = std::function<void(QWidget* window, std::function<void(platform::ModalResponse)> done)>;

    static constexpr int rowHeight = 30;
    static constexpr int listWidth = 220;

    // A configured popover whose content is a new picker (rows for an
    // existing photo only with a URL); the caller sets the handler and shows it.
    static platform::Popover* popoverForPickingSourceFromWindow(
        QWidget* window, const QUrl& existingPhotoURL, QObject* parent = nullptr);

    explicit QMMPhotoSourcePickerViewController(QObject* parent = nullptr);
    ~QMMPhotoSourcePickerViewController() override;

    bool showsDeletePhotoRow = false;
    SelectionHandler selectionHandler;
    QPointer<QWidget> windowForSheets;
    QPointer<platform::Popover> popover;
    QUrl photoURL;
    OpenPanelRunner openPanelRunner;
    CameraRunner cameraRunner;
    ConfirmRunner confirmRunner;

    // "ViewPhotoCell", "TakePictureCell", "FinderCell", "TrashCell", "CancelCell".
    QStringList rowIdentifiers() const;
    // Every row but the last draws its bottom separator.
    bool drawsBottomGridLine(int row) const;
    InteractionTableView* tableView() const { return m_tableView; }
    QSize calculatedPreferredContentSize();
    const std::shared_ptr<QMMQuickLookProvider>& qlProvider() const { return m_qlProvider; }
    bool isKeptAlive() const { return m_selfKeepAlive; }

    // A click or Return on a row.
    void performRow(const QString& identifier);
    void sendResult(const QVariant& result);

    bool interactionTableViewDidClickRowAtIndex(InteractionTableView& table, int row) override;
    bool interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView& table, int row) override;
    bool acceptsPreviewPanelControl(platform::QuickLookPanel* panel) override;
    void beginPreviewPanelControl(platform::QuickLookPanel* panel) override;
    void endPreviewPanelControl(platform::QuickLookPanel* panel) override;

protected:
    QWidget* loadView() override;

private:
    void showQuickLook();
    void chooseFiles();
    void takePicture();
    void confirmRemoval();
    void keepAlive(bool keep);
    void reloadRows();

    QPointer<InteractionTableView> m_tableView;
    QStandardItemModel m_rows;
    std::shared_ptr<QMMQuickLookProvider> m_qlProvider;
    bool m_selfKeepAlive = false;
};
