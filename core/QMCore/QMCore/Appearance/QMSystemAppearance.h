#pragma once
// The standard interface colours and label font of the system, as plain
// values for attributed texts built below the user interface (settings
// explanations, status labels). Light-appearance values, sRGB; each colour
// is made once per process and then shared.

#include <QColor>
#include <QFont>
#include <QPalette>

// The system's red, for warnings.
const QColor& qm_systemRedColor();
// Primary label text.
const QColor& qm_labelColor();
// Secondary label text: explanations beneath a setting.
const QColor& qm_secondaryLabelColor();

// The point size of label text.
double qm_labelFontSize();
// The system font at `size` points, as labels use it.
QFont qm_labelFontOfSize(double size);

// Whether a palette is that of a dark appearance: its window colour is
// darker than middle grey.
bool qm_paletteIsDark(const QPalette& palette);
