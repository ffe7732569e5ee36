#pragma once
// The template gallery: a sheet over the Preferences window offering the
// suggested templates as cards, one row per category: the content
// service's catalogue (version 1), then the sync server's (version 2). It
// shows what the store holds, refreshes both catalogues and shows each
// result as it comes.
//
// A clicked card opens the template editor on a user-owned copy of its
// template; the editor's Save saves the opener's context and closes the
// gallery (1), its Cancel rolls the context back and keeps the gallery open.
// Everything happens in the context the opener hands over.
//
// Main thread only.

#include "Quillmark/Templates/QMXSuggestedTemplateContainerView.h"
#include "Quillmark/Templates/QMXTemplateGalleryDataSource.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Sheet.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
class QMSuggestedTemplateService;
class QMXTemplateEditorWindowController;

class QMXTemplateGalleryWindowController : public QObject, public QMXSuggestedTemplateContainerViewDelegate {
    Q_OBJECT
public:
    using ServiceFactory = std::function<std::shared_ptr<QMSuggestedTemplateService>()>;

    explicit QMXTemplateGalleryWindowController(platform::ManagedObjectContext& context, QObject* parent = nullptr);
    ~QMXTemplateGalleryWindowController() override;

    // Makes the service of one update (called once per catalogue); tests
    // hand over services on their own servers.
    void setServiceFactory(ServiceFactory factory) { m_serviceFactory = std::move(factory); }

    // The sheet, made on first use (then windowDidLoad).
    platform::Sheet* window();
    bool beginSheet(QWidget* parentWindow, platform::SheetCompletion completion);

    platform::ManagedObjectContext& context() const { return *m_context; }
    QMXTemplateGalleryTableView* galleryTableView() const { return m_galleryTableView; }
    QMXTemplateGalleryDataSource& galleryDataSource() { return m_galleryDataSource; }
    QPushButton* closeButton() const { return m_closeButton; }
    // The editor sheet open over the gallery, if any.
    QMXTemplateEditorWindowController* editorController() const { return m_editor.get(); }

    void closeButtonClicked();
    void templateWasClicked(QMTemplate* aTemplate) override;
    // Shows the stored categories of both versions, reloading the table
    // only when the list of category objects changed.
    void reloadCategories();

private:
    platform::Sheet* loadWindow();
    void windowDidLoad();
    void editorDidEnd(platform::ModalResponse response);

    platform::ManagedObjectContext* m_context;
    QMXTemplateGalleryDataSource m_galleryDataSource;
    ServiceFactory m_serviceFactory;
    QPointer<platform::Sheet> m_window;
    QMXTemplateGalleryTableView* m_galleryTableView = nullptr;
    QPushButton* m_closeButton = nullptr;
    std::unique_ptr<QMXTemplateEditorWindowController> m_editor;
};
