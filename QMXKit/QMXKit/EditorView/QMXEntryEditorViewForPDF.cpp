#include "QMXKit/EditorView/QMXEntryEditorViewForPDF.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"

std::shared_ptr<QMEntryView> QMXMakeEntryEditorViewForPDF() { return std::make_shared<QMXEntryEditorView>(); }
