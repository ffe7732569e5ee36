// QMXEntryEditorView: drags over the editor and clicks on links.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "platform/ui/Dragging.h"

bool QMXEntryEditorView::handleDraggingEntered(platform::DraggingInfo&) { return false; }

bool QMXEntryEditorView::handleDraggingUpdated(platform::DraggingInfo&) { return false; }

bool QMXEntryEditorView::handleDraggingEnded() { return false; }

bool QMXEntryEditorView::handleDraggingExited() { return false; }

bool QMXEntryEditorView::handlePrepareForDragOperation(platform::DraggingInfo&) { return false; }

bool QMXEntryEditorView::handlePerformDragOperation(platform::DraggingInfo&) { return false; }

bool QMXEntryEditorView::editorTextViewClickedOnLink(QMXEditorTextView&, const QVariant&, qsizetype) { return false; }
