#pragma once
// The content of the format popover: a row of formatting buttons (bold,
// italic, three header levels, plain, quote, bulleted list, checklist)
// that act on a stored character range of the editor's text through its
// rich content mutator. Every formatting button but Plain first tells the
// editor (applyingStyleChange) so it can move the selection after the
// change. Three more buttons add to the text after the range instead of
// styling it: a line break (as Shift-Return makes), an emoji chosen from
// a picker, and images chosen from files (the editor's own work, asked for
// through insertImageRequest; the popover closes).
//
// The buttons never take the keyboard: typing stays in the editor while
// the popover shows.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EditorControls/QMXEmojiPicker.h"

#include "platform/text/TextRange.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>

class QMEditorRichContentMutator;
class QMXAssistantEditorPopover;

class QMXKIT_TESTING_EXPORT QMXAssistantEditorController : public platform::ViewController {
    Q_OBJECT
public:
    using StyleChangeHandler = std::function<void(QMXAssistantEditorController& controller)>;

    explicit QMXAssistantEditorController(QObject* parent = nullptr);
    ~QMXAssistantEditorController() override;

    QMXAssistantEditorPopover* popover() const { return m_popover.data(); }
    void setPopover(QMXAssistantEditorPopover* popover);
    const std::shared_ptr<QMEditorRichContentMutator>& contentMutator() const { return m_contentMutator; }
    void setContentMutator(std::shared_ptr<QMEditorRichContentMutator> mutator)
    {
        m_contentMutator = std::move(mutator);
    }
    platform::TextRange textRange() const { return m_textRange; }
    // Also brings the popover's size up to date.
    void setTextRange(platform::TextRange range);
    void setApplyingStyleChange(StyleChangeHandler handler) { m_applyingStyleChange = std::move(handler); }
    // Asked to add images after the range; without one the image button
    // does nothing.
    using InsertImageHandler = std::function<void(platform::TextRange range)>;
    void setInsertImageRequest(InsertImageHandler handler) { m_insertImageRequest = std::move(handler); }

    QToolButton* boldButton() const { return m_boldButton.data(); }
    QToolButton* italicButton() const { return m_italicButton.data(); }
    // The header button of `level` (1 to 3); null for another level.
    QToolButton* headerButton(int level) const;
    QToolButton* plainButton() const { return m_plainButton.data(); }
    QToolButton* quoteButton() const { return m_quoteButton.data(); }
    QToolButton* bulletedListButton() const { return m_bulletedListButton.data(); }
    QToolButton* checkButton() const { return m_checkButton.data(); }
    QToolButton* lineBreakButton() const { return m_lineBreakButton.data(); }
    QToolButton* insertImageButton() const { return m_insertImageButton.data(); }
    QToolButton* emojiButton() const { return m_emojiButton.data(); }
    // The picker the emoji button opened; null while none shows.
    QMXEmojiPicker* emojiPicker() const { return m_emojiPicker.data(); }

    // The popover takes the size the buttons need.
    void updateAvailableFunctions();
    void requestClose();
    // Escape: the popover closes ("cancelOperation:").
    void cancelOperation() { requestClose(); }
    void informOfApplyingStyle();

    void boldClicked();
    void italicClicked();
    // `level` is the header button's tag.
    void headerClicked(int level);
    void plainStyleClicked();
    void quoteClicked();
    void bulletedListClicked();
    void checkClicked();
    // A line break right after the range, the caret after it.
    void lineBreakClicked();
    void insertImageClicked();
    // Opens the emoji picker under its button.
    void emojiClicked();
    // `emoji` right after the range, the caret after it.
    void insertEmoji(const QString& emoji);

protected:
    QWidget* loadView() override;
    void viewWillAppear() override;

private:
    QPointer<QMXAssistantEditorPopover> m_popover;
    std::shared_ptr<QMEditorRichContentMutator> m_contentMutator;
    platform::TextRange m_textRange;
    // Puts `text` at the end of the range (one undo step named
    // `actionName`) and the caret after it.
    void insertAfterRange(const QString& text, const QString& actionName);

    StyleChangeHandler m_applyingStyleChange;
    InsertImageHandler m_insertImageRequest;
    QPointer<QToolButton> m_boldButton;
    QPointer<QToolButton> m_italicButton;
    QPointer<QToolButton> m_headerButtons[3];
    QPointer<QToolButton> m_plainButton;
    QPointer<QToolButton> m_quoteButton;
    QPointer<QToolButton> m_bulletedListButton;
    QPointer<QToolButton> m_checkButton;
    QPointer<QToolButton> m_lineBreakButton;
    QPointer<QToolButton> m_insertImageButton;
    QPointer<QToolButton> m_emojiButton;
    QPointer<QMXEmojiPicker> m_emojiPicker;
};
