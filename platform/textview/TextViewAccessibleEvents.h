#pragma once
// The one place a text view tells screen readers what changed: every edit
// of its storage (typing, deleting, pasting, undo and redo, formatting,
// changes others make) as text inserted, removed or replaced at its offset
// in the reader's text, attribute-only edits and lines that became or left
// a heading (or changed level) as changed attributes, and every caret move
// and selection change. Events go out only while
// accessibility is active; the reader's text last told is kept meanwhile,
// so what a change removed can be said.
//
// Main thread only, like the view.

#include "platform_textview_export.h"
#include "platform/text/TextRange.h"
#include "platform/textview/TextViewReading.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAccessibleEvent;

namespace platform {

class TextView;

class PLATFORM_TEXTVIEW_TESTING_EXPORT TextViewAccessibleEvents {
public:
    explicit TextViewAccessibleEvents(TextView& view);
    ~TextViewAccessibleEvents();
    TextViewAccessibleEvents(const TextViewAccessibleEvents&) = delete;
    TextViewAccessibleEvents& operator=(const TextViewAccessibleEvents&) = delete;

    // The reader's text of the view as it is now.
    const TextViewReading& reading();

    // The storage processed an edit of `newCharRange` (view offsets, in the
    // new text): its characters changed, or only their attributes. What is
    // told is what differs in the reader's text (the range may hold more).
    void textDidChange(bool charactersChanged, TextRange newCharRange);
    // The view itself is about to replace `range` with `length` characters:
    // the change the next edit tells is found around that place (a storage
    // may report more of the text as edited than the view changed).
    void viewWillReplace(TextRange range, qsizetype length);
    void viewDidReplace() { m_viewReplacement.reset(); }
    // The view's selection changed from `oldRange`.
    void selectionDidChange(TextRange oldRange);
    // The text readers are told of starts anew from what the view shows
    // (accessibility became active, or the view shows another storage).
    void startTelling();
    void stopTelling();
    bool isTelling() const;

    // Sends `event` to readers (to the test's listener while one is set).
    static void tell(QAccessibleEvent& event);

    // Tests hear every view's events here, as a screen reader would, on a
    // platform without accessibility (empty: the platform's again).
    static void listenForTesting(std::function<void(QAccessibleEvent&)> listener);

private:
    TextView& m_view;
    std::optional<TextViewReading> m_reading;
    std::optional<QString> m_told;
    // The levels of the headings last told, first to last.
    std::vector<int> m_toldHeadingLevels;
    // The view's own replacement under way: its place and new length.
    std::optional<std::pair<qsizetype, qsizetype>> m_viewReplacement;
};

} // namespace platform
