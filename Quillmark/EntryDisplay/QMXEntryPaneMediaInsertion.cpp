// Files chosen in the entry pane become media of its entry. The kit's
// attachment handler imports them; while the entry is being edited the
// editor holds the text, so the media must go in through the editor: an
// import that only changed the stored body would be taken for a change made
// elsewhere and either lost under the editor's next save or end the editing.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include <QApplication>
#include <QPointer>

namespace {

// The photos and videos as one group, every other medium on its own, in
// the order they came.
QList<std::shared_ptr<QMTextEmbeddedContent>> contentsForAttachments(const QList<QMAttachment*>& attachments)
{
    QList<QUrl> group;
    QList<QUrl> singles;
    for (QMAttachment* attachment : attachments) {
        if (!attachment || !attachment->momentURL().isValid())
            continue;
        if (QMTextEmbeddedContent::groupableTypes().contains(attachment->momentType()))
            group.append(attachment->momentURL());
        else
            singles.append(attachment->momentURL());
    }
    QList<std::shared_ptr<QMTextEmbeddedContent>> contents;
    if (!group.isEmpty())
        if (auto content = QMTextEmbeddedContent::createWithMomentURLs(group))
            contents.append(content);
    for (const QUrl& url : std::as_const(singles))
        if (auto content = QMTextEmbeddedContent::createWithMomentURLs({ url }))
            contents.append(content);
    return contents;
}

std::shared_ptr<QMXWaitForPromiseDragSheetController> progressSheetOver(QWidget* window, int itemCount)
{
    auto sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
    if (itemCount > 0)
        sheet->setProgress(std::make_shared<QMNSProgress>(itemCount));
    std::weak_ptr<QMXWaitForPromiseDragSheetController> weak = sheet;
    sheet->setCompletionHandler([weak](platform::ModalResponse) {
        // Cancel only closes the sheet: the files already copied stay.
        if (const auto shown = weak.lock()) {
            shown->setProgress(nullptr);
            shown->dismissSheet();
        }
    });
    sheet->presentOverWindow(window);
    return sheet;
}

} // namespace

void QMXEntryDisplayViewController::insertURLs(
    const QList<QUrl>& urls, QMEntry* entry, bool atEnd, const QString& origin)
{
    QWidget* window = isViewLoaded() ? view()->window() : nullptr;
    if (!window) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        window = windows.isEmpty() ? nullptr : windows.first();
    }
    if (!window || !entry || urls.isEmpty())
        return;
    QList<QMXPasteboardResult> results;
    for (const QUrl& url : urls)
        results.append(QMXPasteboardResult::withURL(url, std::nullopt));
    const std::shared_ptr<QMXPasteboardAttachmentHandler> handler = QMXPasteboardAttachmentHandler::make(window, entry);
    handler->origin = origin;
    QPointer<QMXEntryDisplayViewController> self(this);
    handler->entryMetadataHandler = [self](QMAttachment* attachment) {
        if (self)
            self->askUserToUseInfoFromMedia(attachment);
    };
    handler->postAttachmentInsertionHandler = [self, entry, atEnd](const QList<QMAttachment*>& attachments) {
        if (atEnd || !self || self->m_entry != entry || !self->m_editController)
            return;
        QMXEntryEditorView* editor = self->m_editController->editorView();
        if (!editor)
            return;
        const QList<std::shared_ptr<QMTextEmbeddedContent>> contents = contentsForAttachments(attachments);
        if (contents.isEmpty())
            return;
        for (const auto& content : contents)
            editor->insertEmbeddedContent(content);
        self->m_editController->updateEntryTextFromEditor(true);
    };
    handler->insertAttachmentPasteboardResults(
        results, QMLoggedMediaSource::filePicker(), progressSheetOver(window, int(urls.size())));
}
