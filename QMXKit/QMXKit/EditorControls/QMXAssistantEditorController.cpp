// The format popover's buttons: bold, italic, headers, plain, quote and lists applied to a stored
// text range.
#include "QMXKit/EditorControls/QMXAssistantEditorController.h"

#include "QMXKit/EditorControls/QMXAssistantEditorPopover.h"
#include "QMXKit/EditorControls/QMXEmojiPicker.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QToolButton>

// Turns clicks in the format popover into edits of one stored text range. loadView builds the
// buttons and connects them to the clicked methods, which hand m_textRange to the shared content
// mutator; range, mutator and handlers are set from outside, and without a mutator a formatting
// click changes no text. Line breaks and emoji share insertAfterRange, while images are left to a
// handler that runs once the popover has been asked to close.
QMXAssistantEditorController::QMXAssistantEditorController(QObject* parent)
    : platform::ViewController(parent)
{
    registerAction(QStringLiteral("cancelOperation:"), [this](const platform::ActionSender&) { cancelOperation(); });
}

QMXAssistantEditorController::~QMXAssistantEditorController() = default;

// Held weakly: the popover creates this controller as its child, so the pointer back must not own
// it and turns null when the popover is destroyed.
void QMXAssistantEditorController::setPopover(QMXAssistantEditorPopover* popover)
{
    m_popover = popover;
}

// Levels count from 1, the array from 0: level 3 reads index 2, levels 0 and 4 give null. The
// result is also null until loadView has made the buttons.
QToolButton* QMXAssistantEditorController::headerButton(int level) const
{
    return level >= 1 && level <= 3 ? m_headerButtons[level - 1].data() : nullptr;
}

// The buttons are children of the returned view and are deleted with it; the QPointer members then
// become null instead of dangling.
QWidget* QMXAssistantEditorController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("QMXAssistantEditor"));
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    // Adds to the row at once, so the order of the calls below is the order of the buttons from
    // left to right.
    const auto button = [&](const QString& text, const QString& tip, auto action) {
        auto* made = new QToolButton(view);
        made->setText(text);
        made->setToolTip(tip);
        made->setAutoRaise(true);
        // The editor keeps the keyboard while the popover shows.
        made->setFocusPolicy(Qt::NoFocus);
        // With `this` as context object, Qt drops the connection when the controller is destroyed,
        // so the lambdas' captured pointer is not used after that.
        connect(made, &QToolButton::clicked, this, action);
        row->addWidget(made);
        return made;
    };
    m_boldButton = button(QStringLiteral("B"),
        QMXKitLocalizedString(QStringLiteral("Bold"), QStringLiteral("Tooltip of the format popover's bold button.")),
        [this] { boldClicked(); });
    QFont bold = m_boldButton->font();
    bold.setBold(true);
    m_boldButton->setFont(bold);
    m_italicButton = button(QStringLiteral("I"),
        QMXKitLocalizedString(
            QStringLiteral("Italic"), QStringLiteral("Tooltip of the format popover's italic button.")),
        [this] { italicClicked(); });
    QFont italic = m_italicButton->font();
    italic.setItalic(true);
    m_italicButton->setFont(italic);
    // `level` is captured by value because the loop variable is gone by the time a button is
    // clicked. The number is filled in after translation, so a translation can place it where its
    // language needs it.
    for (int level = 1; level <= 3; ++level) {
        m_headerButtons[level - 1] = button(QStringLiteral("H%1").arg(level),
            QMXKitLocalizedString(
                QStringLiteral("Header %1"), QStringLiteral("Tooltip of a format popover's header button."))
                .arg(level),
            [this, level] { headerClicked(level); });
    }
    m_plainButton = button(QMXKitLocalizedString(QStringLiteral("Plain"),
                               QStringLiteral("Format popover button that removes all styling.")),
        QMXKitLocalizedString(
            QStringLiteral("Remove Formatting"), QStringLiteral("Menu item that will remove text formatting.")),
        [this] { plainStyleClicked(); });
    m_quoteButton = button(QString(QChar(0x201C)),
        QMXKitLocalizedString(
            QStringLiteral("Quote Block"), QStringLiteral("Menu item that will make the selected text a quote block.")),
        [this] { quoteClicked(); });
    m_bulletedListButton = button(QString(QChar(0x2022)),
        QMXKitLocalizedString(
            QStringLiteral("List"), QStringLiteral("Menu item that will make the selected text a list.")),
        [this] { bulletedListClicked(); });
    m_checkButton = button(QString(QChar(0x2611)),
        QMXKitLocalizedString(
            QStringLiteral("Check List"), QStringLiteral("Menu item that will make the selected text a check list.")),
        [this] { checkClicked(); });
    m_lineBreakButton = button(QString(QChar(0x21B5)),
        QMXKitLocalizedString(QStringLiteral("Line Break"),
            QStringLiteral("Tooltip of the format popover's button that adds a line break after the selected text.")),
        [this] { lineBreakClicked(); });
    // U+FE0F after the picture asks for its coloured form; without it a font may draw a plain
    // outline.
    m_insertImageButton = button(QStringLiteral("\U0001F5BC\uFE0F"),
        QMXKitLocalizedString(QStringLiteral("Insert Image..."),
            QStringLiteral("Tooltip of the format popover's button that adds images from files.")),
        [this] { insertImageClicked(); });
    m_emojiButton = button(QStringLiteral("\U0001F642"),
        QMXKitLocalizedString(QStringLiteral("Emoji"),
            QStringLiteral("Tooltip of the format popover's button that opens the emoji picker.")),
        [this] { emojiClicked(); });
    // Coloured pictures, as wide as the other buttons (the colour font
    // measures its glyphs wider than it draws them).
    const QSize buttonSize(30, m_boldButton->sizeHint().height());
    // Both buttons take their height from the bold button's size hint, so that button has to
    // exist, with its font set, before this point.
    for (QToolButton* pictured : { m_insertImageButton.data(), m_emojiButton.data() }) {
        pictured->setFont(QMXEmojiPicker::emojiFont(pictured->font()));
        pictured->setFixedSize(buttonSize);
    }
    return view;
}

// Measured before the view shows, so that the popover has its final size when it appears.
void QMXAssistantEditorController::viewWillAppear()
{
    updateAvailableFunctions();
}

void QMXAssistantEditorController::updateAvailableFunctions()
{
    QWidget* content = view();
    // sizeHint can be out of date while a layout change is pending; activating the layout first
    // makes the popover get the current size.
    if (QLayout* layout = content->layout())
        layout->activate();
    if (m_popover)
        m_popover->setContentSize(content->sizeHint());
}

// The range is stored unchecked. insertAfterRange limits its end to the text, the formatting
// methods pass it on as it is.
void QMXAssistantEditorController::setTextRange(platform::TextRange range)
{
    m_textRange = range;
    updateAvailableFunctions();
}

void QMXAssistantEditorController::requestClose()
{
    if (m_popover)
        m_popover->performClose();
}

// The handler is optional and gets the controller itself, so it can read the range and the mutator
// of the change about to happen.
void QMXAssistantEditorController::informOfApplyingStyle()
{
    if (m_applyingStyleChange)
        m_applyingStyleChange(*this);
}

void QMXAssistantEditorController::boldClicked()
{
    // Runs before m_textRange is read, so a handler that sets a new range decides what gets
    // toggled. It is called even when there is no mutator.
    informOfApplyingStyle();
    if (m_contentMutator)
        m_contentMutator->toggleBold(m_textRange);
}

void QMXAssistantEditorController::italicClicked()
{
    informOfApplyingStyle();
    if (m_contentMutator)
        m_contentMutator->toggleItalic(m_textRange);
}

// The level is not checked here; the buttons send only 1 to 3, and another caller has to keep to
// levels the mutator accepts.
void QMXAssistantEditorController::headerClicked(int level)
{
    informOfApplyingStyle();
    if (m_contentMutator)
        m_contentMutator->setHeaderLevel(level, m_textRange);
}

void QMXAssistantEditorController::plainStyleClicked()
{
    if (m_contentMutator)
        m_contentMutator->removeAllStyling(m_textRange);
}

// Quote, list and check list keep the order of boldClicked: the handler first, while the text is
// still unchanged, then the mutator. A new style button should do the same.
void QMXAssistantEditorController::quoteClicked()
{
    informOfApplyingStyle();
    if (m_contentMutator)
        m_contentMutator->toggleQuotes(m_textRange);
}

void QMXAssistantEditorController::bulletedListClicked()
{
    informOfApplyingStyle();
    if (m_contentMutator)
        m_contentMutator->applyList(m_textRange);
}

void QMXAssistantEditorController::checkClicked()
{
    informOfApplyingStyle();
    if (m_contentMutator)
        m_contentMutator->applyTask(m_textRange);
}

// Adds text behind the range without replacing it or calling the style-change handler. m_textRange
// stays as it was, so the next insertion point follows from the range set at that time.
void QMXAssistantEditorController::insertAfterRange(const QString& text, const QString& actionName)
{
    if (!m_contentMutator)
        return;
    // The text may have become shorter since the range was stored. Range (4, 5) gives end 9 in a
    // text of 20 characters, but 7 in one of 7, where 9 would lie past the end.
    const qsizetype end = std::min(m_textRange.location + m_textRange.length, m_contentMutator->textStorage().length());
    // Asked for at the insertion point, so the new text takes on the style that typing there would
    // have.
    const platform::TextAttributes typing
        = m_contentMutator->textStorage().suggestedTypingAttributesForInsertionLocation(end);
    // An empty range at `end` makes this a pure insertion; passing m_textRange would overwrite the
    // selected text.
    m_contentMutator->replaceContentInRange(
        platform::TextRange(end, 0), platform::AttributedString(text, typing), actionName);
    // Counted in UTF-16 units like the range itself: U+1F642 takes two, so an insertion at 9
    // leaves the caret at 11.
    m_contentMutator->safelySelectLocation(end + text.size());
}

// U+2028 is a single unit, so the caret moves on by one; a newline character would start a new
// paragraph instead.
void QMXAssistantEditorController::lineBreakClicked()
{
    // The soft break of Shift-Return: the next text stays in the same paragraph.
    insertAfterRange(QString(QChar(0x2028)),
        QMXKitLocalizedString(QStringLiteral("Insert Line Break"),
            QStringLiteral("Undo action name of a line break added from the format popover.")));
}

void QMXAssistantEditorController::insertImageClicked()
{
    // Handler and range are copied first so that nothing after requestClose reads a member,
    // whatever closing does to the controller.
    const InsertImageHandler request = m_insertImageRequest;
    const platform::TextRange range = m_textRange;
    // Closed first: the file chooser takes the screen.
    requestClose();
    // Calling an empty std::function throws, hence the test. The popover is asked to close even
    // when no handler is set.
    if (request)
        request(range);
}

void QMXAssistantEditorController::emojiClicked()
{
    // Connected only when a picker is created: connecting on each click would insert a chosen
    // emoji several times. The picker belongs to the view, and once it is deleted the QPointer is
    // null and the next click makes a new one.
    if (!m_emojiPicker) {
        m_emojiPicker = new QMXEmojiPicker(view());
        QPointer<QMXAssistantEditorController> self(this);
        connect(m_emojiPicker, &QMXEmojiPicker::emojiChosen, this, [self](const QString& emoji) {
            if (self)
                self->insertEmoji(emoji);
        });
    }
    m_emojiPicker->popupBelow(m_emojiButton);
}

void QMXAssistantEditorController::insertEmoji(const QString& emoji)
{
    // Returning early keeps an empty choice from running an edit that adds nothing but still
    // carries an undo name.
    if (emoji.isEmpty())
        return;
    insertAfterRange(emoji,
        QMXKitLocalizedString(QStringLiteral("Insert Emoji"),
            QStringLiteral("Undo action name of an emoji added from the format popover.")));
}
