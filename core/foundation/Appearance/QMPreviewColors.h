#pragma once
// The palette colours entry previews use (QMPaletteColors.h): link text
// in qmi_quillmarkBlue(), level-6 header text in qm_headerSixPreview().

#include "core/foundation/Appearance/QMPaletteColors.h"
