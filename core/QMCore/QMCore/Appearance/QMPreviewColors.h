#pragma once
// Named colours of the core's shared interface components used by entry
// previews. Each is made once per process on first use and then shared.

#include <QColor>

// The core's colour "quillmarkBlue": link text in previews.
const QColor& qmi_quillmarkBlue();
// The core's colour "header6Preview": the text of level-6 headers in previews.
const QColor& qm_headerSixPreview();
