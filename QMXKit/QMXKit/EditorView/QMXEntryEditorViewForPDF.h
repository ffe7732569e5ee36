#pragma once
// The entry view that the PDF exporter and printer lay entries out in: an
// off-screen editor view, read-only, in the light appearance, with the
// PDF-optimised pictures and the minimum margin, and no scroll bars. The
// PDF context sizes it to its paper. Main thread only.

#include <memory>

class QMEntryView;

std::shared_ptr<QMEntryView> QMXMakeEntryEditorViewForPDF();
