#pragma once
// The checkbox in front of a checked-list line of the headless entry view.
// The rich layout manager makes it through the view's delegate and places
// it where the editor's checkbox sits; the view paints it into its bands:
// the image the layout manager gave it for its state, or, when that image
// is missing, the box drawn as lines (an outlined square; when checked,
// filled with a check mark cut out), in the list marker's colour.
//
// Thread: the main thread.

#include "core/entities/TextLayout/QMRichTextControl.h"

class QPainter;

class QMHeadlessCheckbox final : public QMRichTextCheckbox {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override { m_frame = frame; }
    bool isCurrentlyAttachedToContainer() const override { return m_attached; }
    void addToContainerView() override { m_attached = true; }
    void removeFromSuperview() override { m_attached = false; }

    std::shared_ptr<const QMTextLineStyle> lineStyle() const override { return m_lineStyle; }
    void setLineStyle(std::shared_ptr<const QMTextLineStyle> lineStyle) override { m_lineStyle = std::move(lineStyle); }
    QMRichTextControlType type() const override { return QMRichTextControlType::checkbox; }
    void setType(QMRichTextControlType) override { }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    QSizeF requestedPadding() const override { return QSizeF(0, 0); }
    QMRichTextStorage* textStorage() const override { return m_storage; }
    void setTextStorage(QMRichTextStorage* storage) override { m_storage = storage; }
    std::shared_ptr<platform::TextContainer> textContainer() const override { return m_container; }
    void setTextContainer(std::shared_ptr<platform::TextContainer> container) override
    {
        m_container = std::move(container);
    }

    QImage checkedImage() const override { return m_checkedImage; }
    void setCheckedImage(const QImage& image) override { m_checkedImage = image; }
    QImage uncheckedImage() const override { return m_uncheckedImage; }
    void setUncheckedImage(const QImage& image) override { m_uncheckedImage = image; }
    CheckedStateChanged checkedStateChanged() const override { return m_checkedStateChanged; }
    void setCheckedStateChanged(CheckedStateChanged handler) override { m_checkedStateChanged = std::move(handler); }

    bool isChecked() const { return m_lineStyle && m_lineStyle->isChecked(); }
    // Paints the box into `rect` (the painter's coordinates).
    void draw(QPainter& painter, const QRectF& rect) const;

private:
    QRectF m_frame;
    bool m_attached = false;
    std::shared_ptr<const QMTextLineStyle> m_lineStyle;
    bool m_enabled = false;
    QMRichTextStorage* m_storage = nullptr;
    std::shared_ptr<platform::TextContainer> m_container;
    QImage m_checkedImage;
    QImage m_uncheckedImage;
    CheckedStateChanged m_checkedStateChanged;
};

// Makes the headless view's checkboxes; it makes no code-block buttons,
// which a printed entry does not show.
class QMHeadlessCheckboxFactory final : public QMRichLayoutDelegate {
public:
    bool respondsToCreateRichCheckboxButton() const override { return true; }
    std::shared_ptr<QMRichTextCheckbox> createRichCheckboxButton() override
    {
        return std::make_shared<QMHeadlessCheckbox>();
    }
};
