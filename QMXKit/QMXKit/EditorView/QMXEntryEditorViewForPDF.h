#pragma once
// The PDF renderer lays entries out in the editor view, as the editor shows
// them (media views, line controls), instead of the core's headless entry
// view: the kit's exporter and printer make each context with one of these.
// Main thread only.

#include <memory>

class QMEntryView;

// A new editor view for one PDF context.
std::shared_ptr<QMEntryView> QMXMakeEntryEditorViewForPDF();
