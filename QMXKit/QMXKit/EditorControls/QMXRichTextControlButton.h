#pragma once
// The buttons the rich layout places on lines of the editor's text: the
// checkbox of a task line (QMXCheckBoxButton) and the button below a code
// block (QMXCodeBlockButton). The layout configures them through the core's
// control interfaces, positions them in the text view's coordinates and
// puts them into the text view's document surface. A button never changes
// the text: a click reaches the model only through its handler, and it
// always shows the state of its line style.
//
// The layout holds a button by shared pointer while its parent widget may
// go first; make one with makeShared().
//
// Main thread only.

#include "qmxkit_export.h"
#include "core/entities/TextLayout/QMRichTextControl.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

#include <memory>

class QMXEntryEditorView;

class QMXKIT_TESTING_EXPORT QMXRichTextControlButton : public QAbstractButton, public QMRichTextCheckbox {
    Q_OBJECT
public:
    ~QMXRichTextControlButton() override;

    // A button owned by a shared pointer that deletes it only while no
    // parent widget has deleted it before.
    template <class Button> static std::shared_ptr<Button> makeShared()
    {
        auto* button = new Button;
        QPointer<QObject> guard(button);
        return std::shared_ptr<Button>(button, [guard](Button* made) {
            if (guard)
                delete made;
        });
    }

    QMXEntryEditorView* editorView() const { return m_editorView.data(); }
    void setEditorView(QMXEntryEditorView* editorView) { m_editorView = editorView; }

    // ---- QMLayoutView ----
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override;
    bool isCurrentlyAttachedToContainer() const override { return parentWidget() != nullptr; }
    // Updates the button, then puts it over the text of its container's view.
    void addToContainerView() override;
    void removeFromSuperview() override;

    // ---- QMRichTextControl ----
    std::shared_ptr<const QMTextLineStyle> lineStyle() const override { return m_lineStyle; }
    // Shows the new style's state at once (an undo hands a box its old line).
    void setLineStyle(std::shared_ptr<const QMTextLineStyle> lineStyle) override;
    QMRichTextControlType type() const override { return m_type; }
    void setType(QMRichTextControlType type) override { m_type = type; }
    bool isEnabled() const override { return QWidget::isEnabled(); }
    void setEnabled(bool enabled) override { QWidget::setEnabled(enabled); }
    // Zero on both sides: a default QSizeF would be (-1, -1) and shrink the frame.
    QSizeF requestedPadding() const override { return QSizeF(0, 0); }
    QMRichTextStorage* textStorage() const override { return m_textStorage; }
    void setTextStorage(QMRichTextStorage* storage) override { m_textStorage = storage; }
    std::shared_ptr<platform::TextContainer> textContainer() const override { return m_textContainer; }
    // Moving to another container while shown moves the button into that
    // container's view.
    void setTextContainer(std::shared_ptr<platform::TextContainer> container) override;

    // ---- QMRichTextCheckbox ----
    QImage checkedImage() const override { return m_checkedImage; }
    void setCheckedImage(const QImage& image) override { m_checkedImage = image; }
    QImage uncheckedImage() const override { return m_uncheckedImage; }
    void setUncheckedImage(const QImage& image) override { m_uncheckedImage = image; }
    CheckedStateChanged checkedStateChanged() const override { return m_checkedStateChanged; }
    void setCheckedStateChanged(CheckedStateChanged handler) override { m_checkedStateChanged = std::move(handler); }

    // Brings font, kind, images, action and state up to date.
    virtual void updateButton() = 0;
    // The action of a click.
    virtual void buttonTapped() = 0;

    QSize sizeHint() const override;

protected:
    explicit QMXRichTextControlButton(QMRichTextControlType type);
    void paintEvent(QPaintEvent* event) override;
    // The button's state from its line style: on exactly when it is checked.
    void showLineStyleState();
    // Draws `image` scaled into the button, keeping its proportions
    // (`enlarge`: also above its own size).
    void drawImage(QPainter& painter, const QImage& image, bool enlarge) const;

private:
    QWidget* containerSurface() const;

    QRectF m_frame;
    std::shared_ptr<const QMTextLineStyle> m_lineStyle;
    QMRichTextControlType m_type;
    QMRichTextStorage* m_textStorage = nullptr;
    std::shared_ptr<platform::TextContainer> m_textContainer;
    QImage m_checkedImage;
    QImage m_uncheckedImage;
    CheckedStateChanged m_checkedStateChanged;
    QPointer<QMXEntryEditorView> m_editorView;
};

// The checkbox at the start of a task line.
class QMXKIT_TESTING_EXPORT QMXCheckBoxButton : public QMXRichTextControlButton {
    Q_OBJECT
public:
    QMXCheckBoxButton();
    void updateButton() override;
    // The handler gets the state the click gave; then the button shows its
    // line style's state again.
    void buttonTapped() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The button below a code block: the image of its line's button style,
// and a click hands the button to that style's handler.
class QMXKIT_TESTING_EXPORT QMXCodeBlockButton : public QMXRichTextControlButton {
    Q_OBJECT
public:
    QMXCodeBlockButton();
    // Without a line style with a button style: no images, no action.
    void updateButton() override;
    void buttonTapped() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
