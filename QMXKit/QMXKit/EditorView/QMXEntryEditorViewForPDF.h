#pragma once
// The entry view that the PDF exporter and printer lay entries out in: an
// off-screen editor view, read-only, in the light appearance, with the
// PDF-optimised pictures and the minimum margin, and no scroll bars. The
// PDF context sizes it to its paper. Main thread only.

#include "qmxkit_export.h"
#include <memory>

class QMEntryView;

QMXKIT_TESTING_EXPORT std::shared_ptr<QMEntryView> QMXMakeEntryEditorViewForPDF();
