// The off-screen, read-only, light editor view that PDF export and printing lay entries out in.
#include "QMXKit/EditorView/QMXEntryEditorViewForPDF.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"

#include <QApplication>
#include <QStyle>

std::shared_ptr<QMEntryView> QMXMakeEntryEditorViewForPDF()
{
    auto view = std::make_shared<QMXEntryEditorView>();
    view->setFrame(QRectF(0, 0, 10, 10));
    // Paper is light whatever the desktop's theme.
    view->setPalette(QApplication::style()->standardPalette());
    view->setImageVariant(QMCacheImageTypePDFOptimized);
    view->setReadOnly(true);
    view->setAdjustForMinimumMargin(true);
    view->scrollView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->scrollView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}
