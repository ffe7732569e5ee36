#pragma once
// The standard interface colours and label font of the system, as plain
// values for attributed texts built below the user interface (settings
// explanations, status labels). Light-appearance values, sRGB; each colour
// is made once per process and then shared.

#include "qmcorefoundation_export.h"
#include <QColor>
#include <QFont>
#include <QPalette>

// The system's red, for warnings.
QMCOREFOUNDATION_EXPORT const QColor& qm_systemRedColor();
// Primary label text.
QMCOREFOUNDATION_EXPORT const QColor& qm_labelColor();
// Secondary label text: explanations beneath a setting.
QMCOREFOUNDATION_EXPORT const QColor& qm_secondaryLabelColor();

// The point size of label text.
QMCOREFOUNDATION_EXPORT double qm_labelFontSize();
// The system font at `size` points, as labels use it.
QMCOREFOUNDATION_EXPORT QFont qm_labelFontOfSize(double size);

// Whether a palette is that of a dark appearance: its window colour is
// darker than middle grey.
QMCOREFOUNDATION_EXPORT bool qm_paletteIsDark(const QPalette& palette);
