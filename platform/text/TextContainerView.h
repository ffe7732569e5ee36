#pragma once
// The view that shows a text container, as the layout manager sees it: a
// text view registers itself with its container (TextContainer::setTextView)
// and is then told, after every edit its storage processed and whenever
// layout it may have drawn became invalid, so it can adjust its selection,
// its child views and its display.
//
// Both calls arrive while the storage or the layout manager is changing:
// the view notes what happened and asks the layout questions later (after
// the edit, or when it next paints), never from inside the call.

#include "platform_text_export.h"
#include "platform/text/TextRange.h"

namespace platform {

class LayoutManager;

class PLATFORM_TEXT_EXPORT TextContainerView {
public:
    virtual ~TextContainerView() = default;

    // The storage processed an edit: `editMask` as
    // MutableAttributedString::editedMask(); the characters of `newCharRange`
    // (in the new text) replaced `newCharRange.length - delta` old ones
    // (none for an attribute-only edit).
    virtual void textStorageDidProcessEditing(
        LayoutManager& layoutManager, unsigned editMask, TextRange newCharRange, qsizetype delta)
        = 0;
    // Some layout is no longer valid (an edit, a container's geometry, an
    // invalidation by the layout manager's owner): draw again.
    virtual void layoutDidInvalidate(LayoutManager& layoutManager) = 0;
};

} // namespace platform
