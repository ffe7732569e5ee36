#pragma once
// The attributed text behind a text view: a mutable attributed string that
// keeps the layout managers showing it and tells them, once per processed
// edit, what changed.
//
// Processing an edit runs, in this order:
//   1. fixAttributesInRange() over the edited range (a hook for subclasses:
//      attribute repair, styling); changes made there join the edit;
//   2. for each layout manager, in the order they were added,
//      LayoutManager::processEditing() with the edited mask
//      (EditedAttributes 1, EditedCharacters 2, both 3), the edited range in
//      the current text, the change in length and the invalidated range
//      (the edited range grown to whole paragraphs, through the paragraph
//      holding its end).
// Subclasses that override processEditing() call this one to keep the order.
//
// The storage does not own its layout managers: a layout manager that is
// destroyed leaves its storage, and a storage that is destroyed detaches
// its layout managers (their textStorage() becomes null).
//
// Thread: the thread of its text system; nothing is locked.

#include "platform_text_export.h"
#include "platform/text/AttributedString.h"

#include <vector>

namespace platform {

class LayoutManager;

class PLATFORM_TEXT_EXPORT TextStorage : public MutableAttributedString {
public:
    TextStorage() = default;
    explicit TextStorage(const QString& string, const TextAttributes& attributes = {})
        : MutableAttributedString(string, attributes)
    {
    }
    explicit TextStorage(const AttributedString& text)
        : MutableAttributedString(text)
    {
    }
    ~TextStorage() override;
    TextStorage(const TextStorage&) = delete;
    TextStorage& operator=(const TextStorage&) = delete;

    // Attaches `layoutManager` (detaching it from any other storage first)
    // and has it lay out the current text. Adding one twice does nothing.
    void addLayoutManager(LayoutManager* layoutManager);
    void removeLayoutManager(LayoutManager* layoutManager);
    const std::vector<LayoutManager*>& layoutManagers() const { return m_layoutManagers; }

    // True while processEditing() runs (fixing and layout notification).
    bool isFixingOrNotifying() const { return m_notifyingDepth > 0; }

protected:
    void processEditing() override;
    // Repairs attributes over `range` (clipped to the text) during
    // processing; the default does nothing.
    virtual void fixAttributesInRange(TextRange range) { Q_UNUSED(range); }

    // The range handed to layout managers as invalidated: `editedRange`
    // grown to whole paragraphs, through the paragraph holding its end (a
    // break typed at the end splits that one), clipped to the text.
    virtual TextRange invalidatedRangeForEditedRange(TextRange editedRange) const;

private:
    friend class LayoutManager;
    std::vector<LayoutManager*> m_layoutManagers;
    int m_notifyingDepth = 0;

    // Called by LayoutManager::setTextStorage; no notification.
    void attachLayoutManager(LayoutManager* layoutManager);
    void detachLayoutManager(LayoutManager* layoutManager);
};

} // namespace platform
