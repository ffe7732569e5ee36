// The quick-entry screen's view: editor, journal picker, tag line, media strip, and the Open and
// Save buttons.
#include "QMXKit/QuickEntry/QMXQuickEntryView.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/QuickEntry/QMXSharedAttachementCollectionViewItem.h"
#include "QMXKit/Controls/QMXImageViews.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Contrast.h"
#include "platform/textview/TextView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

QMXQuickEntryView::QMXQuickEntryView(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* header = new QHBoxLayout;
    m_journalPickerPopupButton = new QToolButton(this);
    m_journalPickerPopupButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // With an instant popup a press opens the menu at once, so no click handler is needed. The
    // menu itself arrives later, through setJournalPickerWithJournal().
    m_journalPickerPopupButton->setPopupMode(QToolButton::InstantPopup);
    m_journalPickerPopupButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Journal Picker"),
        QStringLiteral(
            "Accessibility label for a button that opens a picker. Try to keep this as short as possible.")));
    header->addWidget(m_journalPickerPopupButton);
    m_journalNameLabel = new QLabel(this);
    header->addWidget(m_journalNameLabel);
    m_tagsLabel = new QLabel(this);
    // The tag line takes the spare width of the row, which keeps the tag button at the far end
    // however short the names are.
    header->addWidget(m_tagsLabel, 1);
    m_tagPickerButton = new QToolButton(this);
    m_tagPickerButton->setText(QStringLiteral("#"));
    header->addWidget(m_tagPickerButton);
    layout->addLayout(header);

    m_editorView = new QMXEntryEditorView(this);
    // Headings keep the body size in the small frame.
    if (QMTextStylist* stylist = m_editorView->stylist())
        stylist->setUseVariableFontSizeForHeaders(false);
    layout->addWidget(m_editorView, 1);

    m_attachmentCollectionView = new QListWidget(this);
    m_attachmentCollectionView->setFlow(QListView::LeftToRight);
    m_attachmentCollectionView->setViewMode(QListView::IconMode);
    // The strip of pictures grows with the desktop's font like the rest of the window.
    m_attachmentCollectionView->setIconSize(QSize(QMXScaled(36), QMXScaled(36)));
    m_attachmentCollectionView->setSpacing(5);
    m_attachmentCollectionView->setWrapping(false);
    // Height and icon size both go through QMXScaled(), so the single row keeps room around its
    // pictures at larger fonts: 36 in 50 before scaling.
    m_attachmentCollectionView->setFixedHeight(QMXScaled(50));
    // Hidden until updateWithViewModel() brings at least one attachment.
    m_attachmentCollectionView->hide();
    layout->addWidget(m_attachmentCollectionView);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_openButton = new QPushButton(
        QMXKitLocalizedString(QStringLiteral("Open"), QStringLiteral("Text on a button that opens a journal entry")),
        this);
    m_saveButton = new QPushButton(
        QMXKitLocalizedString(QStringLiteral("Save"), QStringLiteral("Text on a button that saves a journal entry")),
        this);
    // Return saves.
    m_saveButton->setDefault(true);
    m_saveButton->setAutoDefault(true);
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);
    connect(m_openButton, &QPushButton::clicked, this, &QMXQuickEntryView::openClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &QMXQuickEntryView::saveClicked);
    // Return makes a new line in the text; Ctrl+Return, and the desktop's
    // Save key (Ctrl+S), save from anywhere in the view.
    QList<QKeySequence> saveKeys { QKeySequence(Qt::CTRL | Qt::Key_Return) };
    // A desktop can bind several keys to Save; each of them gets its own shortcut in the loop
    // below.
    saveKeys += QKeySequence::keyBindings(QKeySequence::Save);
    for (const QKeySequence& keys : saveKeys) {
        auto* saveShortcut = new QShortcut(keys, this);
        // The shortcut answers only while the focus is in this view or one of its children, so
        // other parts of a host's window keep their own use of the keys.
        saveShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The keys emit the same signal as the Save button, so a listener handles both in one
        // place.
        connect(saveShortcut, &QShortcut::activated, this, &QMXQuickEntryView::saveClicked);
    }

    applyTextViewHeightBounds();
    clearEntryText();
    auto* textView = static_cast<platform::TextView*>(m_editorView->firstTextView());
    // The editor's first text view is named as the sender to observe. The block reads m_delegate
    // at the time of each change, so a delegate set after construction is told too, and a null one
    // is skipped.
    m_textObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::TextDidChangeNotification, textView, {}, [this](const platform::Notification&) {
            if (m_delegate)
                m_delegate->textDidChange();
        });
}

QMXQuickEntryView::~QMXQuickEntryView()
{
    // The observer's block holds a bare pointer to this view, so its token is given up before
    // anything else goes.
    m_textObserver.reset();
    // The menu calls back into this view as its delegate. It can still exist while this object is
    // being torn down, so the link is cut here.
    if (m_journalMenu)
        m_journalMenu->clearDelegate();
}

QMXEntryEditorView* QMXQuickEntryView::editorView() const
{
    return m_editorView;
}

void QMXQuickEntryView::setTextViewHeightBounds(double minimum, double maximum)
{
    m_minTextViewHeight = minimum;
    m_maxTextViewHeight = maximum;
    applyTextViewHeightBounds();
}

void QMXQuickEntryView::applyTextViewHeightBounds()
{
    // Fractions are cut off and a maximum of 0 or less lifts the limit: bounds of 120.7 and 0 give
    // a minimum of 120 and no maximum.
    m_editorView->setMinimumHeight(int(m_minTextViewHeight));
    m_editorView->setMaximumHeight(m_maxTextViewHeight > 0 ? int(m_maxTextViewHeight) : QWIDGETSIZE_MAX);
}

void QMXQuickEntryView::setShouldAllowDragging(bool allow)
{
    m_shouldAllowDragging = allow;
    m_editorView->setShouldAllowDragging(allow);
}

void QMXQuickEntryView::loadEntry(QMEntry* entry)
{
    m_editorView->loadEntry(entry);
}

void QMXQuickEntryView::clearEntryText()
{
    m_editorView->setString(QString());
}

QString QMXQuickEntryView::entryText() const
{
    return m_editorView->string();
}

void QMXQuickEntryView::setEntryText(const QString& markdown)
{
    m_editorView->setString(markdown);
}

platform::AttributedString QMXQuickEntryView::entryAttributedString() const
{
    return m_editorView->attributedString();
}

QWidget* QMXQuickEntryView::preferredFirstResponder() const
{
    return m_editorView->preferredFirstResponder();
}

void QMXQuickEntryView::appendString(const QString& string)
{
    m_editorView->textStorage().appendText(string);
}

void QMXQuickEntryView::appendMarkdown(const QString& markdown)
{
    QMRichTextStorage& storage = m_editorView->textStorage();
    // The range has length 0 and sits at the end, so the replacement only inserts: in a text of 12
    // characters it starts at 12 and overwrites nothing.
    storage.replaceCharactersWithMarkdownString(platform::TextRange(storage.length(), 0), markdown);
}

void QMXQuickEntryView::appendSpacingIfNeeded()
{
    QMRichTextStorage& storage = m_editorView->textStorage();
    // "abc" gets two line breaks, while "abc" with a line break at its end and an empty text stay
    // as they are.
    if (storage.length() > 0 && !storage.string().endsWith(u'\n'))
        storage.appendText(QStringLiteral("\n\n"));
}

void QMXQuickEntryView::scrollToCursor()
{
    m_editorView->ensureCursorIsVisible();
}

void QMXQuickEntryView::setJournalPickerWithJournal(QMJournal* journal, platform::ManagedObjectContext* context)
{
    // A choice in the old menu can lead straight back here, through the delegate and the
    // controller's setJournal(). The menu may then still be running its own code, so it is cut off
    // from this view at once but deleted later by the event loop.
    if (m_journalMenu) {
        m_journalMenu->clearDelegate();
        m_journalMenu->deleteLater();
    }
    m_journalMenu = new QMXJournalSelectorMenu(journal, context, this, this);
    m_journalPickerPopupButton->setMenu(m_journalMenu);
}

void QMXQuickEntryView::journalMenuSelectedJournal(QMXJournalSelectorMenu&, QMJournal* journal)
{
    // The view changes nothing by itself on a choice. The name, the colour and the new menu come
    // back from the controller.
    if (m_delegate)
        m_delegate->quickEntryViewSelectedJournal(*this, journal);
}

// Each call sets the whole state anew, so a default-made model is valid input and leaves empty
// labels and no strip.
void QMXQuickEntryView::updateWithViewModel(const QMXQuickEntryViewModel& model)
{
    m_journalNameLabel->setText(model.journalName);
    // A model without a valid colour falls back to the standard blue, which then serves both the
    // name and the dot.
    const QColor color = model.journalColor.isValid() ? model.journalColor : qmi_quillmarkBlue();
    // The journal's colour as the name's text, made to read on the view.
    QPalette palette = m_journalNameLabel->palette();
    // Only the text colour is adjusted against the label's window colour; the dot below keeps the
    // colour as it came.
    palette.setColor(QPalette::WindowText, platform::readableOn(color, { palette.color(QPalette::Window) }));
    m_journalNameLabel->setPalette(palette);
    // The picker shows the journal's colour as a dot.
    QPixmap dot(12, 12);
    // A new pixmap has undefined content, so it is made transparent before the dot is drawn.
    dot.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The circle is 10 wide in a pixmap of 12, which leaves one pixel on each side for the
        // smoothed edge.
        painter.drawEllipse(QRectF(1, 1, 10, 10));
    }
    m_journalPickerPopupButton->setIcon(QIcon(dot));
    m_tagsLabel->setText(model.tagString);
    // Kept as a flag of its own because a widget's visible state is also false while its window is
    // not shown. metadataViewHeightConstraintActive() answers from this flag.
    m_stripShown = !model.attachments.isEmpty();
    // The strip is rebuilt from nothing, so repeated updates with the same media do not pile up
    // cells.
    m_attachmentCollectionView->clear();
    for (const QMXQuickEntryAttachment& attachment : model.attachments) {
        // An item made with the list as its parent appends itself, so the strip keeps the order of
        // the model.
        auto* item = new QListWidgetItem(m_attachmentCollectionView);
        // The item has neither text nor icon to take a size from, so it is given the size of its
        // cell.
        item->setSizeHint(m_attachmentCollectionView->iconSize());
        auto* cell = new QMXSharedAttachementCollectionViewItem;
        cell->setFixedSize(m_attachmentCollectionView->iconSize());
        // Audio gets a look of its own instead of a preview. A null attachment takes the other
        // branch and shows whatever preview image it came with.
        if (attachment.attachment && attachment.attachment->momentType() == QLatin1String("audio")) {
            cell->configureCellForAudio();
            cell->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Audio")));
        } else {
            cell->scaleAspectImageView()->setImage(attachment.previewImage);
            cell->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Attachment")));
        }
        // The list takes ownership of the cell, which is why the cell is made without a parent.
        // The item must already be in the list at this point.
        m_attachmentCollectionView->setItemWidget(item, cell);
    }
    m_attachmentCollectionView->setVisible(m_stripShown);
}
