// The editor's command-strip bar (see QMXEntryEditViewController.h).

#include "QMXKit/EditController/QMXEntryEditViewController.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMChangeNotification.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/TouchBar.h"

#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Builds the editor's command strip: a formatting popover, bold, header, a details popover and
// tags, followed by a proxy for other items. Some buttons send a selector up the chain from the
// focus, while others call a method on the editor view that the controller has at the moment of
// the press. Each popover holds a nested bar put together by the same helper as the outer one. The
// favourite button alone carries state: it writes the entry's flag and watches the entry's context
// to follow changes made elsewhere. The controller keeps one such watch, so building the details
// popover again moves it to the new button.
const QString markdownToolsIdentifier = QStringLiteral("com.quillmark.touchbar.editor.markdown");
const QString moreEditToolsIdentifier = QStringLiteral("com.quillmark.touchbar.editor.moretools");
const QString boldIdentifier = QStringLiteral("com.quillmark.touchbar.editor.bold");
const QString italicIdentifier = QStringLiteral("com.quillmark.touchbar.editor.italic");
const QString header1Identifier = QStringLiteral("com.quillmark.touchbar.editor.header1");
const QString header2Identifier = QStringLiteral("com.quillmark.touchbar.editor.header2");
const QString quoteIdentifier = QStringLiteral("com.quillmark.touchbar.editor.quote");
const QString listIdentifier = QStringLiteral("com.quillmark.touchbar.editor.list");
const QString taskIdentifier = QStringLiteral("com.quillmark.touchbar.editor.task");
const QString tagsIdentifier = QStringLiteral("com.quillmark.touchbar.editor.tags");
const QString locationIdentifier = QStringLiteral("com.quillmark.touchbar.editor.location");
const QString dateIdentifier = QStringLiteral("com.quillmark.touchbar.editor.date");
const QString favoriteIdentifier = QStringLiteral("com.quillmark.touchbar.editor.favorite");
const QString photoIdentifier = QStringLiteral("com.quillmark.touchbar.editor.photo");

// The English text doubles as the look-up key, so changing a title here also needs a matching
// change in the translations.
QString label(const char* english)
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QStringLiteral("Command strip button"));
}

// The desktop theme's icon; without one the button shows its title.
QIcon themeIcon(const char* name)
{
    return QIcon::fromTheme(QString::fromLatin1(name));
}

// A button showing only an icon has no readable text, so its name goes to assistive tools and the
// tooltip. Items without a view are passed over.
void nameView(platform::TouchBarItem& item, const QString& name)
{
    if (QWidget* view = item.view()) {
        view->setAccessibleName(name);
        view->setToolTip(name);
    }
}

// A button that sends `selector` up the chain from the focus; disabled while
// nobody there takes it.
std::shared_ptr<platform::CustomTouchBarItem> chainButton(
    const QString& identifier, const char* icon, const QString& title, const char* selector)
{
    auto item = platform::CustomTouchBarItem::commandButton(
        identifier, title, themeIcon(icon), QString::fromLatin1(selector));
    nameView(*item, title);
    return item;
}

// Makes a bar that shows its items in the order given. `extra` takes identifiers that have no item
// here: five items and one extra give six default identifiers.
std::shared_ptr<platform::TouchBar> barOf(
    std::vector<std::shared_ptr<platform::TouchBarItem>> items, QStringList extra = {})
{
    QStringList identifiers;
    // The identifiers are read before the vector is moved into the bar; afterwards it could no
    // longer be relied on to hold the items.
    for (const auto& item : items)
        identifiers.append(item->identifier());
    identifiers += extra;
    auto bar = std::make_shared<platform::TouchBar>();
    bar->setTemplateItems(std::move(items));
    bar->setDefaultItemIdentifiers(identifiers);
    return bar;
}

using EditorMessage = void (QMXEntryEditorView::*)();

std::shared_ptr<platform::CustomTouchBarItem> editorButton(QMXEntryEditViewController* controller,
    const QString& identifier, const char* icon, const QString& title, EditorMessage message)
{
    // The button may outlive the controller, so the callback holds a guarded pointer and does
    // nothing once the controller is gone.
    QPointer<QMXEntryEditViewController> weak(controller);
    auto item = platform::CustomTouchBarItem::callbackButton(identifier, title, themeIcon(icon), [weak, message] {
        // The editor view is looked up at each press, not when the button is made, so a view set
        // or replaced later is still the one that gets the command.
        if (QMXEntryEditorView* editor = weak ? weak->editorView() : nullptr)
            (editor->*message)();
    });
    nameView(*item, title);
    return item;
}

} // namespace

// Returns a new item on each call, since the tags button appears both in the outer bar and inside
// the details popover.
std::shared_ptr<platform::CustomTouchBarItem> QMXEntryEditViewController::makeTagsPopoverBtn()
{
    return chainButton(tagsIdentifier, "tag", label("Edit Tags"), "showTagEditor:");
}

std::shared_ptr<platform::PopoverTouchBarItem> QMXEntryEditViewController::makeMarkdownItem()
{
    auto item = std::make_shared<platform::PopoverTouchBarItem>(markdownToolsIdentifier);
    item->setCollapsedIcon(themeIcon("format-text-rich"));
    item->setCollapsedLabel(label("Format"));
    item->setCustomizationLabel(label("Edit Text Attributes Popover"));
    nameView(*item, label("Edit Text Attributes Popover"));
    // These buttons act on the editor view directly and leave the popover open, so several formats
    // can be applied in a row.
    item->setPopoverTouchBar(barOf({
        editorButton(this, boldIdentifier, "format-text-bold", label("Make Bold"), &QMXEntryEditorView::doBold),
        editorButton(this, italicIdentifier, "format-text-italic", label("Make Italic"), &QMXEntryEditorView::doItalic),
        editorButton(
            this, header1Identifier, "format-text-larger", label("Toggle Header"), &QMXEntryEditorView::doHeader1),
        editorButton(
            this, header2Identifier, "format-text-smaller", label("Make Header 2+"), &QMXEntryEditorView::doHeader2),
        editorButton(
            this, quoteIdentifier, "format-text-blockquote", label("Toggle Quote"), &QMXEntryEditorView::doQuote),
        editorButton(this, listIdentifier, "format-list-unordered", label("Toggle List"), &QMXEntryEditorView::doList),
        editorButton(this, taskIdentifier, "checkbox", label("Toggle Task"), &QMXEntryEditorView::doTask),
    }));
    return item;
}

// Besides building the popover this changes the controller: it replaces the favourite binding and
// the remembered favourite item, so an earlier popover's button stops following the entry.
std::shared_ptr<platform::PopoverTouchBarItem> QMXEntryEditViewController::makeMetadataItem()
{
    auto item = std::make_shared<platform::PopoverTouchBarItem>(moreEditToolsIdentifier);
    item->setCollapsedIcon(themeIcon("document-properties"));
    item->setCollapsedLabel(label("Details"));
    nameView(*item, label("Edit Metadata Popover"));

    // Only the newest favourite button follows the entry.
    m_favoriteBinding.reset();
    auto favorite = std::make_shared<platform::CustomTouchBarItem>(favoriteIdentifier);
    auto* button = new QToolButton;
    button->setObjectName(favoriteIdentifier);
    button->setCheckable(true);
    button->setIcon(themeIcon("emblem-favorite"));
    button->setText(label("Favorite"));
    // Read after the icon is set: a theme without this icon leaves it null, and the button then
    // shows its text instead of an empty face.
    button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // Set before the toggled signal is connected, so showing the initial state neither writes to
    // the entry nor dismisses the popover. Without an entry the button starts unchecked.
    button->setChecked(m_entryBackstore && m_entryBackstore->starredValue());
    favorite->setView(button);
    nameView(*favorite, label("Favorite"));
    QPointer<QMXEntryEditViewController> weak(this);
    // The popover holds the bar with this button, so a shared pointer in the button's slot would
    // form a cycle and keep them all alive.
    std::weak_ptr<platform::PopoverTouchBarItem> popover = item;
    // The flag is written, not saved: the editor's save takes it along.
    QObject::connect(button, &QToolButton::toggled, button, [weak, popover](bool on) {
        // The entry is read at the moment of the click, so a button left from an earlier entry
        // writes to the one the controller now holds.
        if (weak && weak->m_entryBackstore)
            weak->m_entryBackstore->setStarredValue(on);
        if (const auto open = popover.lock())
            open->dismissPopover();
    });
    // Changes are announced per context, so without one there is nothing to observe and the button
    // keeps the state it was given.
    if (m_entryBackstore && m_entryBackstore->managedObjectContext()) {
        QPointer<QToolButton> shown(button);
        QMEntry* entry = m_entryBackstore;
        m_favoriteBinding = platform::NotificationCenter::defaultCenter().addObserver(
            platform::ManagedObjectContextObjectsDidChangeNotification, entry->managedObjectContext(), {},
            [shown, entry, weak](const platform::Notification& notification) {
                // The captured entry is only compared as a pointer until it is known to be the
                // controller's current entry, and is dereferenced after that. Once the controller
                // moves to another entry, this observer stays silent. Changes to other objects in
                // the same context are ignored too.
                if (!shown || !weak || weak->m_entryBackstore != entry
                    || !managedObjectsOfType<QMEntry>(notification).contains(entry))
                    return;
                // setChecked emits toggled when the state changes. Unblocked, a change arriving
                // from elsewhere would be written back to the entry and would close an open
                // popover.
                const QSignalBlocker quiet(shown.data());
                shown->setChecked(entry->starredValue());
            });
    }
    m_favoriteTouchItem = favorite;

    item->setPopoverTouchBar(barOf({
        makeTagsPopoverBtn(),
        chainButton(locationIdentifier, "find-location", label("Edit Location"), "showLocationEditor:"),
        chainButton(dateIdentifier, "x-office-calendar", label("Edit Date"), "showDateEditor:"),
        favorite,
        chainButton(photoIdentifier, "insert-image", label("Insert Photo"), "showPhotoPicker:"),
    }));
    return item;
}

std::shared_ptr<platform::TouchBar> QMXEntryEditViewController::makeTouchBar()
{
    auto tags = makeTagsPopoverBtn();
    auto metadata = makeMetadataItem();
    auto markdown = makeMarkdownItem();
    // Bold and header repeat identifiers used inside the formatting popover; each bar has its own
    // items, so the two sets do not meet.
    auto bold = editorButton(this, boldIdentifier, "format-text-bold", label("Make Bold"), &QMXEntryEditorView::doBold);
    auto header = editorButton(
        this, header1Identifier, "format-text-larger", label("Toggle Header"), &QMXEntryEditorView::doHeader1);
    // The order on the strip comes from this list, not from the order in which the items were
    // built above.
    return barOf({ markdown, bold, header, metadata, tags }, { platform::TouchBar::OtherItemsProxy });
}
