// QMXEditorTextView: the context menu (Format and Link submenus), which
// commands are enabled, copy, cut, paste and copy as markdown, and the
// add, edit and remove link commands.

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Pasteboard/QMXEmbeddedContentPasteboard.h"
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardItemReading.h"
#include "QMXKit/Pasteboard/QMXPasteboardReading.h"

#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Storage/QMTextStorageMutatorCalls.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/text/RTFReader.h"
#include "platform/text/TextValues.h"
#include "platform/ui/commands/BodyEditing.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// The Format item's tag: the Link submenu goes just after it.
constexpr int editorFormatMenuItemTag = static_cast<int>(formatMenuTag);

// Each row holds a title, a selector and a translator's comment, in the order menuForEvent adds
// the rows to the Format submenu. Title and comment go through localization; the selector is used
// as it stands, so its spelling and trailing colon matter.
const char* const editorTextFormatItems[][3] = {
    { "Header 1", "doHeader1:", "Menu item that will make the selected text a header." },
    { "Header 2", "doHeader2:", "Menu item that will make the selected text a header." },
    { "Header 3", "doHeader3:", "Menu item that will make the selected text a header." },
    { "Bold", "doBold:", "Menu item that will bold the selected text." },
    { "Italic", "doItalic:", "Menu item that will italicize the selected text." },
    { "Code Span", "doCodeSpan:", "Menu item that will make the selected text an inline code span." },
    { "List", "doList:", "Menu item that will make the selected text a list." },
    { "Check List", "doCheckList:", "Menu item that will make the selected text a check list." },
    { "Numbered List", "doNumberedList:", "Menu item that will make the selected text a numbered list." },
    { "Quote Block", "doQuoteBlock:", "Menu item that will make the selected text a quote block." },
    { "Code Block", "doCodeBlock:", "Menu item that will make the selected text a code block." },
    { "Indent", "doIndent:", "Menu item that will indent the selected text." },
    { "Outdent", "doOutdent:", "Menu item that will outdent (the opposite of indent) the selected text." },
    { "Remove Formatting", "removeFormatting:", "Menu item that will remove text formatting." },
};

// What a read-only text still offers.
bool editorTextReadOnlyCommand(const QString& selector)
{
    // An allow list: with a read-only text, validateUserInterfaceItem answers from this list
    // alone. A new command that only reads the text stays disabled there until its selector is
    // added.
    static const QStringList allowed { QStringLiteral("selectAll:"), QStringLiteral("copy:"),
        QStringLiteral("copyAsMarkdown:"), QStringLiteral("startSpeaking:"), QStringLiteral("stopSpeaking:"),
        QStringLiteral("performFindPanelAction:") };
    return allowed.contains(selector);
}

// Looks only at the menu's direct actions, not into submenus. The menu must not be null, so
// menuForEvent tests item->menu() before calling.
bool editorTextMenuHoldsSelector(const QMenu* menu, const QString& selector)
{
    for (const QAction* action : menu->actions())
        if (platform::TextView::selectorOfAction(action) == selector)
            return true;
    return false;
}

// Private types (the editor's own archive) are in no type table: equal
// counts as conforming.
bool editorTextTypeIs(const QString& type, const QString& other)
{
    // A result without a type reaches this as an empty string and matches nothing, so pasteResults
    // passes over it.
    return !type.isEmpty() && (type == other || platform::typeConformsTo(type, other));
}

// What Cut removes of `range`: with every protected run (a photo's
// placeholder, say) whose object character it covers taken whole. Not found
// when it covers none, and the ordinary deletion does.
platform::TextRange rangeCutWithItsObjects(const QMRichTextStorage& storage, platform::TextRange range)
{
    // Without a usable range or any protected content there is nothing to widen. The not-found
    // result sends cut() to the platform's own deletion.
    if (range.isNotFound() || range.length == 0 || range.end() > storage.length()
        || !storage.containsProtectedContentInRange(range))
        return platform::TextRange::notFound();
    platform::TextRange cut = range;
    bool object = false;
    const QString& text = storage.string();
    // The enumeration yields only the parts inside the selection. A part without an object
    // character, such as protected text beside the object, is skipped without ending the walk, and
    // alone it does not widen the cut.
    storage.enumerateAttribute(QMTextAttributes::protectedContent(), range, platform::EnumerationOptions::Forward,
        [&](const QVariant& value, platform::TextRange part, bool&) {
            if (!value.isValid()
                || !QStringView(text).mid(part.location, part.length).contains(platform::AttachmentCharacter))
                return;
            // The lookup is limited by the whole text instead of the selection, so it gives the
            // full protected run. With a selection of (5, 3) and a run of (4, 2) whose object is
            // at 5, the start becomes min(5, 4) = 4 and the end max(8, 6) = 8, so the cut is (4,
            // 4). The range only grows, so several runs can widen it in turn.
            platform::TextRange run;
            storage.attribute(
                QMTextAttributes::protectedContent(), part.location, &run, platform::TextRange(0, storage.length()));
            const qsizetype start = std::min(cut.location, run.location);
            cut = platform::TextRange(start, std::max(cut.end(), run.end()) - start);
            object = true;
        });
    return object ? cut : platform::TextRange::notFound();
}

QString editorTextLocalized(const char* text, const char* comment)
{
    return QMXKitLocalizedString(QString::fromUtf8(text), QString::fromUtf8(comment));
}

} // namespace

void QMXEditorTextView::registerClipboardActions()
{
    // The selectors here must match, character for character, those that menuForEvent puts on its
    // items and those that validateUserInterfaceItem and the read-only list compare.
    setAction(QStringLiteral("copyAsMarkdown:"), [this](const QVariant&) { copyAsMarkdown(); });
    setAction(QStringLiteral("addLink:"), [this](const QVariant&) { addLink(); });
    setAction(QStringLiteral("editLink:"), [this](const QVariant&) { editLink(); });
    setAction(QStringLiteral("handleAddEditLink:"), [this](const QVariant&) { handleAddEditLink(); });
    setAction(QStringLiteral("removeLink:"), [this](const QVariant&) { removeLink(); });
}

// ---- The link of the selection ----

std::optional<QUrl> QMXEditorTextView::linkOfSelection() const
{
    // An empty selection, or one reaching past the end of the text, has no link. The end is tested
    // before the storage is asked for an attribute at the selection's start.
    const platform::TextRange selection = selectedRange();
    platform::TextStorage* storage = textStorage();
    if (!storage || selection.isNotFound() || selection.length == 0 || selection.end() > storage->length())
        return std::nullopt;
    platform::TextRange run;
    // The search is limited to the selection, so a longer link around it still gives a run equal
    // to the selection. With (4, 6) selected and a link covering only 4 to 7, the run is (4, 3),
    // which differs, and the selection counts as having no link.
    const QVariant link = storage->attribute(QMTextAttributes::linkURL(), selection.location, &run, selection);
    if (!link.isValid() || run != selection)
        return std::nullopt;
    // The attribute may hold a URL or its text; both come back as a QUrl.
    return link.typeId() == QMetaType::QUrl ? link.toUrl() : QUrl(link.toString());
}

// ---- Context menu ----

QMenu* QMXEditorTextView::menuForEvent(QPoint point)
{
    QMenu* menu = platform::TextView::menuForEvent(point);
    if (!menu)
        return nullptr;
    // The platform's Font submenu becomes the editor's Format submenu.
    QAction* formatItem = nullptr;
    // The Font submenu is recognised by a command it holds and not by its title, which may be
    // translated. If no submenu holds it, no Format submenu is made and the Link submenu goes to
    // the top.
    for (QAction* item : menu->actions()) {
        if (item->menu() && editorTextMenuHoldsSelector(item->menu(), QStringLiteral("addFontTrait:"))) {
            formatItem = item;
            break;
        }
    }
    if (formatItem) {
        QMenu* format = formatItem->menu();
        // The submenu is emptied and refilled in place, so it keeps its position in the platform's
        // menu.
        format->clear();
        for (const auto& [title, selector, comment] : editorTextFormatItems) {
            QAction* action = format->addAction(editorTextLocalized(title, comment));
            setSelectorOfAction(action, QString::fromLatin1(selector));
            platform::markEditsEntryBody(action);
        }
        formatItem->setText(editorTextLocalized("Format", "Title of a menu that presents text formatting options."));
        formatItem->setData(editorFormatMenuItemTag);
        format->setTitle(formatItem->text());
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(formatItem);
        // Adds a separator above Format unless one is already there, so two never stand together.
        if (at <= 0 || !items.at(at - 1)->isSeparator())
            menu->insertSeparator(formatItem);
    }

    auto* link = new QMenu(QStringLiteral("Link"), menu);
    // Read once while the menu is built; the title and the selector of the first item both depend
    // on it, so they cannot disagree.
    const bool carriesLink = linkOfSelection().has_value();
    QAction* addOrEdit = carriesLink
        ? link->addAction(
            editorTextLocalized("Edit Link...", "Title for menu action to edit a link for the selected text."))
        : link->addAction(
            editorTextLocalized("Add Link...", "Title for menu action to add a link to the selected text."));
    setSelectorOfAction(addOrEdit, carriesLink ? QStringLiteral("editLink:") : QStringLiteral("addLink:"));
    platform::markEditsEntryBody(addOrEdit);
    QAction* remove = link->addAction(
        editorTextLocalized("Remove Link", "Title for menu action to remove a link from the selected text."));
    setSelectorOfAction(remove, QStringLiteral("removeLink:"));
    platform::markEditsEntryBody(remove);
    QAction* linkItem = link->menuAction();
    linkItem->setText(editorTextLocalized(
        "Link", "Title for menu that provides further options to add, edit, or remove a link from the selected text."));

    // Just after the Format item, else at the top; a separator follows.
    const QList<QAction*> items = menu->actions();
    // The action list is read again above because a separator may have been inserted and moved
    // Format. With Cut, separator, Format, Speech, Format is at 2 and the item before which Link
    // goes is Speech, giving Format, Link, separator, Speech. When Format is last or the menu is
    // empty, there is no such item and Link is appended.
    const qsizetype formatAt = formatItem ? items.indexOf(formatItem) : -1;
    QAction* before = formatAt >= 0 && formatAt + 1 < items.size() ? items.at(formatAt + 1)
        : formatAt >= 0                                            ? nullptr
        : items.isEmpty()                                          ? nullptr
                                                                   : items.first();
    if (before) {
        menu->insertAction(before, linkItem);
        menu->insertSeparator(before);
    } else {
        menu->addAction(linkItem);
        menu->addSeparator();
    }
    return menu;
}

bool QMXEditorTextView::validateUserInterfaceItem(const QString& selector, const QVariant& argument)
{
    // This test comes first, so none of the rules below can enable an editing command on a
    // read-only text.
    if (!isEditable())
        return editorTextReadOnlyCommand(selector);
    if (selector == QLatin1String("addLink:"))
        return !selectedRange().isNotFound() && selectedRange().length > 0;
    if (selector == QLatin1String("removeLink:"))
        return linkOfSelection().has_value();
    // These tests mirror what paste() can use: RTF counts because pasteResults falls back to its
    // plain text. One suitable item is enough; otherwise the platform decides.
    if (selector == QLatin1String("paste:")) {
        // Images the kit can take paste too, not only text.
        for (const platform::PasteboardItem& item : platform::Pasteboard::general().items())
            if (QMXPasteboardItemReading::hasRetrievableImage(item)
                || QMXPasteboardItemReading::hasRetrievableRichText(item) || item.hasType(UTTypeRTF))
                return true;
        return platform::TextView::validateUserInterfaceItem(selector, argument);
    }
    // The Edit menu greys what cannot be done now.
    static const QStringList standardEdits { QStringLiteral("undo:"), QStringLiteral("redo:"), QStringLiteral("cut:"),
        QStringLiteral("copy:"), QStringLiteral("delete:"), QStringLiteral("selectAll:") };
    if (standardEdits.contains(selector))
        return platform::TextView::validateUserInterfaceItem(selector, argument);
    // Other commands, such as the formatting ones and Edit Link, stay enabled whenever the text is
    // editable.
    return true;
}

// ---- Copy, cut, paste ----

platform::PasteboardItem QMXEditorTextView::pasteboardItemForSelected() const
{
    // The shared pointer given to the exporter has an empty owner, so it never deletes the
    // storage. That holds only while the exporter stays local to this call and is not kept.
    QMRichTextStorage& storage = richTextStorage();
    // The exporter wants shared ownership; the storage outlives it here.
    QMEditorRichTextExporter exporter(std::shared_ptr<QMRichTextStorage>(std::shared_ptr<void>(), &storage));
    exporter.setExportRange(selectedRange());
    exporter.setDefaultMapperUsesTextAttachmentForMoments(true);
    exporter.setMomentContext(qm_text_storage_mutator::managedObjectContext(storage.mutator()));
    platform::PasteboardItem item;
    const QVariantMap types = exporter.exportPasteboardTypes();
    // Each exported type becomes one more form of the same item: byte arrays as data, strings as
    // text. A value of any other kind is left out.
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QByteArray)
            item.setData(it.value().toByteArray(), it.key());
        else if (it.value().typeId() == QMetaType::QString)
            item.setString(it.value().toString(), it.key());
    }
    // A content selected on its own also travels as itself: its file for
    // other programs, its archive for an editor.
    const platform::TextRange selection = selectedRange();
    // The bounds are checked before the substring is taken. The extra forms go into the same item,
    // so the clipboard still receives a single one.
    if (!selection.isNotFound() && selection.end() <= storage.length())
        if (const auto content
            = QMXEmbeddedContentPasteboard::soleEmbeddedContent(storage.attributedSubstring(selection)))
            QMXEmbeddedContentPasteboard::writeForms(*content, item);
    return item;
}

void QMXEditorTextView::copy()
{
    // Made first: cut removes the text.
    const platform::PasteboardItem item = pasteboardItemForSelected();
    // The platform's copy runs before the clipboard is cleared and written, so whatever it puts
    // there is replaced by the item built above.
    platform::TextView::copy();
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.writeItems({ item });
}

void QMXEditorTextView::cut()
{
    if (!isEditable())
        return;
    const platform::PasteboardItem item = pasteboardItemForSelected();
    // A deletion keeps the photos it covers, but Cut has copied them: left
    // in place, the paste would make a second copy. So Cut takes them too.
    QMRichTextStorage& storage = richTextStorage();
    // The range is worked out before any change, since its positions refer to the text as it is
    // now.
    const platform::TextRange cut = rangeCutWithItsObjects(storage, selectedRange());
    if (QMEditorRichContentMutator* mutator = storage.mutator(); mutator && !cut.isNotFound()) {
        // Removal and caret move sit inside one begin and end pair, which must stay balanced. The
        // caret goes to the start of the widened range, which can lie before the old selection's
        // start.
        mutator->beginEditing();
        mutator->replaceContentInRange(cut, platform::AttributedString(), QStringLiteral("Cut"));
        mutator->safelySelectLocation(cut.location);
        mutator->endEditing();
    } else {
        platform::TextView::cut();
    }
    // Written after either branch, so the exported item is what remains on the clipboard even if
    // the platform's cut wrote its own.
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.writeItems({ item });
}

void QMXEditorTextView::copyAsMarkdown()
{
    const platform::TextRange selection = selectedRange();
    if (selection.isNotFound())
        return;
    QMEditorContentBuilder builder;
    // The markdown goes out as plain text only, with no rich form beside it, so a program that
    // receives it gets the markup itself.
    const QString markdown = QMAttributedStringMarkdownConverter::unescapeCommonSyntaxChars(
        builder.markdownTextStringFromAttributedString(richTextStorage().attributedSubstring(selection)));
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    platform::PasteboardItem item;
    item.setString(markdown, platform::TypeIdentifier::UTF8PlainText);
    pasteboard.writeItems({ item });
}

void QMXEditorTextView::paste()
{
    if (!isEditable())
        return;
    // The range is fixed here and handed to the callback, so the paste goes where the selection
    // was when the command came, even if the caret moves before the contents arrive. pasteResults
    // fits it to the text's length at that time.
    const platform::TextRange range = selectedRange();
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    // A delegate that returns true has taken over the paste, and nothing further is read or
    // inserted.
    if (QMXEditorTextViewDelegate* delegate = editorDelegate())
        if (delegate->editorTextViewHandlePaste(*this, pasteboard, range))
            return;
    // Read now: the clipboard may change before the retrieval ends.
    std::optional<QByteArray> rtf;
    // Once one item has given RTF, later ones are ignored.
    for (const platform::PasteboardItem& item : pasteboard.items())
        if (!rtf && item.hasType(UTTypeRTF))
            rtf = item.dataForType(UTTypeRTF);
    const std::shared_ptr<QMXPasteboardContentRetriever> retriever = QMXPasteboardContentRetriever::make(pasteboard);
    // The view may be gone when the results arrive; the weak pointer is then null and the results
    // are dropped, while a sheet is still dismissed.
    QPointer<QMXEditorTextView> self(this);
    retriever->retrieveContents([self, range, rtf](const QList<QMXPasteboardResult>& results,
                                    const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
        if (sheet)
            sheet->dismissSheet();
        if (self)
            self->pasteResults(results, range, rtf);
    });
}

void QMXEditorTextView::pasteResults(
    const QList<QMXPasteboardResult>& results, platform::TextRange range, const std::optional<QByteArray>& rtf)
{
    QMRichTextStorage& storage = richTextStorage();
    QMEditorRichContentMutator* mutator = storage.mutator();
    bool pastedText = false;
    // The target is worked out anew for each result because the length may have changed. For a
    // range of (10, 5), a text of 12 characters gives (10, 2), and one of 8 gives (8, 0), an
    // insertion at the end.
    for (const QMXPasteboardResult& result : results) {
        // A later replacement must still fit the text.
        const platform::TextRange target(std::min(range.location, storage.length()),
            std::min(range.length, storage.length() - std::min(range.location, storage.length())));
        const QString type = result.type.value_or(QString());
        // An archive that can be used ends the whole paste: later results and the RTF fallback are
        // not reached. One without data, or with no mutator to apply it, is skipped and the next
        // result gets its turn.
        if (editorTextTypeIs(type, qmArchivedAttributedString())) {
            if (!result.data || !mutator)
                continue;
            mutator->replaceCharactersInRange(target, *result.data);
            if (QMXEditorTextViewDelegate* delegate = editorDelegate())
                delegate->editorTextViewRequestsAttachEmbeddedMoments(*this);
            return;
        }
        // The flag is set only when something was handed over, so an RTFD result without its text
        // still leaves the RTF fallback open.
        if (editorTextTypeIs(type, UTTypeFlatRTFD)) {
            if (result.attributedString && mutator) {
                mutator->replaceCharactersInRangeWithExternalAttributedString(target, *result.attributedString, 0);
                pastedText = true;
            }
            continue;
        }
        if (editorTextTypeIs(type, UTTypeText)) {
            // Plain text is read as markdown and goes straight to the storage, so this is the one
            // form that needs no mutator.
            if (result.string) {
                storage.replaceCharactersWithMarkdownString(target, *result.string);
                pastedText = true;
            }
            continue;
        }
    }
    // RTF is outside rich text as RTFD is, without attachments.
    if (pastedText || !rtf || !mutator)
        return;
    // Unreadable or empty RTF stops here, before the replacement, which would otherwise delete the
    // selected text and put nothing in its place.
    const std::optional<QString> text = platform::RTFReader::plainText(*rtf);
    if (!text || text->isEmpty())
        return;
    const platform::TextRange target(std::min(range.location, storage.length()),
        std::min(range.length, storage.length() - std::min(range.location, storage.length())));
    mutator->replaceCharactersInRangeWithExternalAttributedString(target, platform::AttributedString(*text), 0);
}

// ---- Link commands ----

void QMXEditorTextView::addLink()
{
    // No link is passed, which tells the delegate that this is a new one. Without a delegate the
    // command does nothing; the selection is tested in validateUserInterfaceItem, not here.
    if (QMXEditorTextViewDelegate* delegate = editorDelegate())
        delegate->presentAddEditLinkForTextView(*this, std::nullopt);
}

void QMXEditorTextView::editLink()
{
    // The link is looked up again instead of being taken from the menu, so the selection as it is
    // now decides. If it no longer carries one link, the delegate is asked as for a new one. The
    // address is passed percent-encoded, a space as %20.
    const std::optional<QUrl> link = linkOfSelection();
    if (QMXEditorTextViewDelegate* delegate = editorDelegate())
        delegate->presentAddEditLinkForTextView(
            *this, link ? std::optional<QString>(link->toString(QUrl::FullyEncoded)) : std::nullopt);
}

void QMXEditorTextView::handleAddEditLink()
{
    // Uses the same test as the context menu, so this command and the menu's first item choose
    // alike for the same selection.
    if (linkOfSelection())
        editLink();
    else
        addLink();
}
