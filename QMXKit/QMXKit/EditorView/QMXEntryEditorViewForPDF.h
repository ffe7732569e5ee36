#pragma once
// The PDF renderer lays entries out in the editor view, as the editor shows
// them (media views, line controls), instead of the core's headless entry
// view. Programs with widgets (a QApplication) call this once at their
// start; the renderer then makes one editor view per context, on the main
// thread.

void QMXUseEntryEditorViewForPDFs();
