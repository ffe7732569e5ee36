#pragma once
// What the developer pane's tabs share: the thin line between their groups.

#include <QFrame>

inline QFrame* QMXDeveloperDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
