#pragma once
// The small views the rich editor floats over its text: a checkbox in front
// of each checked-list line and a button after the last line of each code
// block. The user-interface kit implements them and makes them as the rich
// layout manager's delegate; the layout manager keys them by the identifier
// of the line style they serve, positions, enables and removes them.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/TextLayout/QMLayoutView.h"

#include <QImage>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QMRichTextStorage;

namespace platform {
class TextContainer;
}

enum class QMRichTextControlType : int {
    checkbox = 0,
    codeBlock = 1,
};

// The type of a raw value; none for any value but 0 and 1.
QMCOREENTITIES_EXPORT std::optional<QMRichTextControlType> QMRichTextControlTypeFromRawValue(qint64 rawValue);

class QMCOREENTITIES_EXPORT QMRichTextControl : public QMLayoutView {
public:
    // The line style served (held strongly).
    virtual std::shared_ptr<const QMTextLineStyle> lineStyle() const = 0;
    virtual void setLineStyle(std::shared_ptr<const QMTextLineStyle> lineStyle) = 0;
    // Set by the view itself.
    virtual QMRichTextControlType type() const = 0;
    virtual void setType(QMRichTextControlType type) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Room around a checkbox's box.
    virtual QSizeF requestedPadding() const = 0;
    // Held weakly: the storage outlives its controls in the editor.
    virtual QMRichTextStorage* textStorage() const = 0;
    virtual void setTextStorage(QMRichTextStorage* storage) = 0;
    // The container of the measured character (held strongly).
    virtual std::shared_ptr<platform::TextContainer> textContainer() const = 0;
    virtual void setTextContainer(std::shared_ptr<platform::TextContainer> container) = 0;
};

class QMCOREENTITIES_EXPORT QMRichTextCheckbox : public QMRichTextControl {
public:
    // Called by the view when the user toggles it, with the new state.
    using CheckedStateChanged = std::function<void(QMRichTextCheckbox& checkbox, bool isChecked)>;

    virtual QImage checkedImage() const = 0;
    virtual void setCheckedImage(const QImage& image) = 0;
    virtual QImage uncheckedImage() const = 0;
    virtual void setUncheckedImage(const QImage& image) = 0;
    virtual CheckedStateChanged checkedStateChanged() const = 0;
    virtual void setCheckedStateChanged(CheckedStateChanged handler) = 0;
};

// Makes the control views. A delegate that cannot make a kind answers
// false from its `responds…` method and gets no control of that kind.
class QMCOREENTITIES_EXPORT QMRichLayoutDelegate {
public:
    virtual ~QMRichLayoutDelegate() = default;

    virtual bool respondsToCreateRichCheckboxButton() const { return false; }
    virtual std::shared_ptr<QMRichTextCheckbox> createRichCheckboxButton() { return nullptr; }
    virtual bool respondsToCreateRichCodeBlockButton() const { return false; }
    virtual std::shared_ptr<QMRichTextControl> createRichCodeBlockButton() { return nullptr; }
};
