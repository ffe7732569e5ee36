// QMXEntryEditorView: images the user chooses from files (the format
// popover's image button). The files take the road of a drop: the
// pasteboard retriever reads them and the attachment handler makes the
// photos, with the same limits and alerts.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/ui/Pasteboard.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace {

// Used when no chooser has been set. The list is empty if the user cancels, which the caller takes
// as nothing to do.
QStringList chooseImageFilesWithDialog(QWidget* parent)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileDialog::getOpenFileNames(parent,
        QMXKitLocalizedString(QStringLiteral("Insert Image"),
            QStringLiteral("Title of the window that chooses images to add to an entry.")),
        pictures,
        QMXKitLocalizedString(QStringLiteral("Images"), QStringLiteral("Name of the image files a chooser offers."))
            + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.heic *.heif *.tif *.tiff *.webp *.bmp)"));
}

} // namespace

// The chooser replaces the file dialog. An empty function brings the dialog back.
void QMXEntryEditorView::setImageFileChooser(ImageFileChooser chooser)
{
    m_imageFileChooser = std::move(chooser);
}

void QMXEntryEditorView::insertImagesChosenFromFiles(platform::TextRange range)
{
    // Tested before a chooser opens, so nobody picks files for an entry that can't take them.
    if (m_readOnly || refuseEditsOfUneditableEntry())
        return;
    QWidget* parent = window();
    const QStringList files = m_imageFileChooser ? m_imageFileChooser(parent) : chooseImageFilesWithDialog(parent);
    if (files.isEmpty())
        return;
    platform::Pasteboard pasteboard;
    QList<platform::PasteboardItem> items;
    for (const QString& file : files)
        items.append(platform::PasteboardItem::forURL(QUrl::fromLocalFile(file)));
    pasteboard.writeItems(items);

    // Below the paragraph the range ends in, as chosen now: the retrieval
    // may finish later.
    const qsizetype end = std::clamp<qsizetype>(range.location + range.length, 0, m_textStorage->length());
    // The end is held to the text's length: a range from 8 to 13 in a text of 10 characters counts
    // as 10. The true rounds forward to the following break.
    const qsizetype target = contentAnalyzer().contentBreakIndexForPosition(end, true);
    const std::shared_ptr<QMXPasteboardContentRetriever> retriever = QMXPasteboardContentRetriever::make(pasteboard);
    retriever->progressSheetWindow = parent;
    QPointer<QMXEntryEditorView> editor(this);
    // Remembered now, so the images go with the entry that was open when they were chosen, even if
    // the editor holds another one when the retrieval ends.
    QMEntry* entry = m_entry;
    retriever->retrieveContents([editor, target, entry](const QList<QMXPasteboardResult>& results,
                                    const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
        // On this path the sheet isn't passed on, so it is dismissed here. Otherwise
        // insertAttachmentPasteboardResults() takes it over. It may be null.
        if (!editor || results.isEmpty()) {
            if (sheet)
                sheet->dismissSheet();
            return;
        }
        editor->insertAttachmentPasteboardResults(
            results, target, QMLoggedMediaSource::filePicker(), sheet, true, entry);
    });
}
