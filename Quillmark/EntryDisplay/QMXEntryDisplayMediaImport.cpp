// The entry pane's part in bringing media into its entry: the question
// whether the entry takes the media's date and place belongs to the
// window's controller.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXWindowMediaImport.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

void QMXEntryDisplayViewController::askUserToUseInfoFromMedia(QMAttachment* attachment)
{
    QWidget* window = isViewLoaded() ? view()->window() : nullptr;
    if (platform::WindowController* controller = window ? platform::WindowController::forWindow(window) : nullptr)
        QMXWindowMediaImport::askUserToUseInfoFromMedia(controller, attachment);
}
