// Loading an entry's text into the rich editor.

#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <vector>

using platform::TextRange;

// Loads an entry's text into the rich editor's storage. setupStorage cleans a mutable copy of the
// text, replaces the whole storage content inside one beginEditing and endEditing pair, and then
// cuts out embedded content that has no URLs left. The caret block is handed to the storage before
// the replacement, and it ends by clearing undo again. History is therefore emptied both before
// the old text goes and after the caret is set, so Undo does not lead back past the load.
bool QMRichEditorEditingDelegate::hasVisibleText(const platform::AttributedString& text)
{
    QString string = text.string();
    std::vector<TextRange> embedded;
    text.enumerateAttribute(QMTextAttributes::embeddedContent(), TextRange(0, text.length()),
        platform::EnumerationOptions::Forward, [&embedded](const QVariant& value, TextRange run, bool&) {
            if (value.isValid())
                embedded.push_back(run);
        });
    // Cutting from back to front keeps the remaining ranges valid: with runs at 1 and 5, removing
    // the one at 5 first leaves 1 where it was.
    for (auto run = embedded.rbegin(); run != embedded.rend(); ++run)
        string.remove(run->location, run->length);
    return !string.trimmed().isEmpty();
}

void QMRichEditorEditingDelegate::clearUndo()
{
    // There may be no undo manager. The storage is told about the cleared history in either case.
    if (QMUndoManager* undoManager = mutator().undoManager())
        undoManager->removeAllActions();
    richStorage().removedAllUndoActions();
}

void QMRichEditorEditingDelegate::placeInitialCaret()
{
    QMRichTextStorage& storage = richStorage();
    const TextRange all(0, storage.length());
    qsizetype caret = -1;
    storage.enumerateAttribute(QMTextAttributes::cursorPlacement(), all, platform::EnumerationOptions::Forward,
        [&caret](const QVariant& value, TextRange run, bool& stop) {
            if (value.isValid()) {
                caret = run.location;
                stop = true;
            }
        });
    // Without a placement marker, text holding any embedded content starts with the caret at 0,
    // other text with the caret at its end. Empty text gives 0 both ways.
    if (caret < 0)
        caret = storage.analyzer().firstEmbeddedContentInRange(all) ? 0 : storage.length();
    mutator().safelySelectLocation(caret);
    clearUndo();
}

void QMRichEditorEditingDelegate::setupStorage(
    const std::optional<platform::AttributedString>& initialString, bool shouldAddAutomaticHeader)
{
    platform::MutableAttributedString content
        = initialString ? platform::MutableAttributedString(*initialString) : platform::MutableAttributedString();
    // Each search resumes at index - 1, below the part the deletion shifted. After a hit at 0 the
    // loop must stop by itself, because lastIndexOf takes a start of -1 as the last character.
    for (qsizetype index = content.string().lastIndexOf(QChar(0x200B)); index >= 0;
         index = index > 0 ? content.string().lastIndexOf(QChar(0x200B), index - 1) : -1)
        content.deleteCharacters(TextRange(index, 1));

    // The length test comes first because the attribute is read at index 0, which empty text
    // lacks.
    if (content.length() > 0 && shouldAddAutomaticHeader && !hasVisibleText(content)
        && !content.attribute(QMTextAttributes::lineStyle(), 0).isValid()) {
        const std::shared_ptr<const QMTextLineStyle> header = QMTextLineStyle::automaticHeaderLineStyle();
        content.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(header), TextRange(0, 1));
    }

    QMRichTextStorage& storage = richStorage();
    clearUndo();
    storage.resetInternalState();

    QMEditorRichContentMutator& richMutator = mutator();
    richMutator.beginEditing();
    QMRichEditorEditingDelegate* self = this;
    storage.executeNowOrAddProcessingDoneBlock([self](QMTextStorage&) { self->placeInitialCaret(); }, true);
    storage.replaceCharactersWithUnmodifiedAttributedString(TextRange(0, storage.length()), content);

    // Embedded content whose attachments are gone: repaired, and removed
    // when nothing of it is left. The attachments are looked up in the
    // editor's own (main-queue) context.
    std::vector<TextRange> emptied;
    // With no context the repair is skipped, but content without URLs is still collected for
    // removal.
    platform::ManagedObjectContext* context = richMutator.managedObjectContext();
    storage.analyzer().enumerateEmbeddedContent(
        [&](const std::shared_ptr<const QMTextEmbeddedContent>& embedded, TextRange range, qsizetype, bool&) {
            if (context)
                std::const_pointer_cast<QMTextEmbeddedContent>(embedded)->removeInvalidAttachments(*context);
            if (embedded->embeddedURLs().isEmpty())
                emptied.push_back(range);
        });
    // Removal waits until the enumeration is over, so the text does not change under it.
    for (auto range = emptied.rbegin(); range != emptied.rend(); ++range)
        storage.replaceCharacters(*range, QString());
    richMutator.endEditing();
}
