// A colour view taking every click inside it, its children kept from the mouse.
#include "Quillmark/MultipleEntries/QMXClickableBackgroundView.h"

#include <QChildEvent>

QMXClickableBackgroundView::QMXClickableBackgroundView(QWidget* parent)
    : PlainColorView(parent)
{
    setCursor(Qt::PointingHandCursor);
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void QMXClickableBackgroundView::childEvent(QChildEvent* event)
{
    PlainColorView::childEvent(event);
    // Children (and theirs, which Qt hands to the first opaque ancestor) let
    // the mouse through to this view.
    if (event->added()) {
        if (auto* widget = qobject_cast<QWidget*>(event->child()))
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}
