#pragma once
// A plain colour view that takes every click inside it for itself: its
// children never get the mouse, the pointer is a pointing hand over it, and
// the click, which the view does not handle, goes on to its parents (a card
// in a list then selects the card, whatever part of it was clicked).

#include "QMXKit/Controls/QMXColorViews.h"

class QMXClickableBackgroundView : public PlainColorView {
    Q_OBJECT
public:
    explicit QMXClickableBackgroundView(QWidget* parent = nullptr);

protected:
    void childEvent(QChildEvent* event) override;
};
