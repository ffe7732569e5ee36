// The gallery sheet: the store's catalogues shown by category, both catalogues refreshed, a chosen
// template copied, and the close button.
#include "Quillmark/Templates/QMXTemplateGalleryWindowController.h"

#include "Quillmark/Templates/QMXTemplateEditorWindowController.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/NetServices/QMSuggestedTemplateService.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Registers itself as the click delegate, so card clicks arrive in templateWasClicked. The default
// factory makes a new service on each call, and no service is created until the window loads.
QMXTemplateGalleryWindowController::QMXTemplateGalleryWindowController(
    platform::ManagedObjectContext& context, QObject* parent)
    : QObject(parent)
    , m_context(&context)
    , m_serviceFactory([] { return QMSuggestedTemplateService::make(); })
{
    m_galleryDataSource.setTemplateClickDelegate(this);
}

QMXTemplateGalleryWindowController::~QMXTemplateGalleryWindowController()
{
    // The editor goes first, while the gallery window its sheet was begun on still exists.
    m_editor.reset();
    delete m_window.data();
}

platform::Sheet* QMXTemplateGalleryWindowController::window()
{
    if (!m_window) {
        m_window = loadWindow();
        windowDidLoad();
    }
    return m_window;
}

bool QMXTemplateGalleryWindowController::beginSheet(QWidget* parentWindow, platform::SheetCompletion completion)
{
    platform::Sheet* sheet = window();
    // The window is loaded even when there is no parent to show it on, and loading already starts
    // the catalogue updates.
    return sheet && parentWindow && sheet->beginSheet(parentWindow, std::move(completion));
}

platform::Sheet* QMXTemplateGalleryWindowController::loadWindow()
{
    auto* sheet = new platform::Sheet;
    sheet->setObjectName(QStringLiteral("QMXTemplateGallery"));
    sheet->setWindowTitle(
        QMMainLocalizedString(QStringLiteral("Template Gallery"), QStringLiteral("Template gallery title")));
    sheet->resize(760, 560);

    auto* title = new QLabel(
        QMMainLocalizedString(QStringLiteral("Template Gallery"), QStringLiteral("Template gallery title")), sheet);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* subtitle = new QLabel(QMMainLocalizedString(QStringLiteral("Choose a template to make it your own."),
                                    QStringLiteral("Template gallery subtitle")),
        sheet);
    subtitle->setForegroundRole(QPalette::PlaceholderText);

    m_galleryTableView = new QMXTemplateGalleryTableView(sheet);
    m_closeButton
        = new QPushButton(QMMainLocalizedString(QStringLiteral("Close"), QStringLiteral("Button title")), sheet);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeButtonClicked(); });
    connect(sheet, &QDialog::rejected, this, [this] {
        // Escape and the window's close button take the same path as Close, but only while the
        // sheet is open.
        if (m_window && m_window->isSheetOpen())
            closeButtonClicked();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(6);
    layout->addWidget(m_galleryTableView, 1);
    layout->addLayout(buttons);
    return sheet;
}

// Shows what the store already holds, then asks for both catalogues to be updated; each answer can
// refresh the rows on its own, in whichever order they arrive. An empty factory, or one that
// returns null, leaves just the stored rows.
void QMXTemplateGalleryWindowController::windowDidLoad()
{
    m_galleryTableView->setDataSource(&m_galleryDataSource);
    reloadCategories();
    // An answer may arrive after the gallery is gone; the guarded pointer is null by then and the
    // reload is skipped. Failures of the first update are logged in either case.
    QPointer<QMXTemplateGalleryWindowController> self(this);
    if (std::shared_ptr<QMSuggestedTemplateService> service = m_serviceFactory ? m_serviceFactory() : nullptr) {
        service->updateSuggestedTemplates(QMTemplateCategory::Version::v1, [self](QMStatus status) {
            if (!status.ok()) {
                QMLogError("%@",
                    QStringLiteral("Error updating v1 templates in template gallery window: ")
                        + status.error().description());
                return;
            }
            if (self)
                self->reloadCategories();
        });
    }
    // The sync server's catalogue too; its failures are only logged.
    if (std::shared_ptr<QMSuggestedTemplateService> service = m_serviceFactory ? m_serviceFactory() : nullptr) {
        // The status is not looked at here, so the rows are read again after a failure too.
        service->updateSuggestedTemplates(QMTemplateCategory::Version::v2, [self](QMStatus) {
            if (self)
                self->reloadCategories();
        });
    }
}

void QMXTemplateGalleryWindowController::reloadCategories()
{
    // The content service's categories first, then the sync server's.
    QList<QMTemplateCategory*> categories
        = QMTemplateCategory::sortedCategories(QMTemplateCategory::Version::v1, *m_context);
    categories.append(QMTemplateCategory::sortedCategories(QMTemplateCategory::Version::v2, *m_context));
    // The lists are compared by pointer and order. An update that brings the same categories in
    // the same order therefore leaves the rows, and the user's place in them, alone.
    if (categories == m_galleryDataSource.categories())
        return;
    m_galleryDataSource.setCategories(categories);
    if (m_galleryTableView)
        m_galleryTableView->reloadData();
}

void QMXTemplateGalleryWindowController::closeButtonClicked()
{
    if (m_window)
        m_window->endSheet(platform::ModalResponseAbort);
}

void QMXTemplateGalleryWindowController::templateWasClicked(QMTemplate* aTemplate)
{
    // One editor at a time: further clicks are ignored until editorDidEnd lets go of the current
    // one.
    if (!m_window || m_editor)
        return;
    // No template means a new one is created, and a suggested template is copied so the
    // catalogue's own entry stays unchanged. A template of the user's own is edited directly.
    QMTemplate* edited = nullptr;
    if (!aTemplate)
        edited = QMTemplate::createUserCreatedTemplateWithOrder(*m_context);
    else if (aTemplate->isSuggestedValue())
        edited = aTemplate->userCreatedCopy();
    else
        edited = aTemplate;
    // The editor works in the gallery's context, so the save or rollback in editorDidEnd covers a
    // template created or copied above.
    m_editor = std::make_unique<QMXTemplateEditorWindowController>(edited, *m_context);
    if (!m_editor->beginSheet(m_window, [this](platform::ModalResponse response) { editorDidEnd(response); })) {
        m_editor.reset();
        // Without an editor, the template just created or copied must not linger unsaved in the
        // context.
        m_context->rollback();
    }
}

void QMXTemplateGalleryWindowController::editorDidEnd(platform::ModalResponse response)
{
    // Read before the editor is let go, as the pointer to the template comes from it.
    QMTemplate* edited = m_editor ? m_editor->editedTemplate() : nullptr;
    // Let go of the editor once its completion has returned.
    if (m_editor)
        m_editor.release()->deleteLater();
    if (response == platform::ModalResponseOK) {
        // Taken before the save, because saving ends an object's inserted state. New templates and
        // copies are then reported as added, while edits to an existing one are not.
        const bool added = edited && edited->isInserted();
        saveIfPossible(*m_context);
        if (added)
            QMEventTrackingManager::trackTemplateAdded(edited);
        if (m_window)
            m_window->endSheet(platform::ModalResponseOK);
    } else {
        // After Cancel the gallery stays open. The rollback removes a template created or copied
        // for the editor, together with any other unsaved change in this context.
        m_context->rollback();
    }
}
