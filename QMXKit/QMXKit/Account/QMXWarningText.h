#pragma once
// The red of the account windows' warnings (a refused request, a dangerous
// button, a failing sync), made lighter or darker until it reads on the
// ground it is drawn on in the current palette, light or dark.

#include <QColor>
#include <QPalette>

class QWidget;

// The warning red as it reads on `background`.
QColor QMXWarningColourOn(const QColor& background);

// Draws `widget`'s text role in the warning red that reads on its
// background role.
void QMXShowTextAsWarning(QWidget* widget, QPalette::ColorRole text = QPalette::WindowText,
    QPalette::ColorRole background = QPalette::Window);
