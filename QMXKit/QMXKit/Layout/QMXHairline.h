#pragma once
// The thickness of a separator line between parts of a window: one pixel
// whatever the font (a 2x screen draws it with two device pixels).

inline constexpr int kHairline = 1;
