// A beep and a notice under the caret once an entry reaches the editor's length limit.
#include "QMXKit/EditorView/QMXLengthLimitNotice.h"

#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"

#include "platform/textview/TextView.h"

#include <QApplication>
#include <QLocale>
#include <QToolTip>

// The locale also groups the digits: a limit of 100000 would read 100,000 in US English.
QString QMXLengthLimitNoticeText()
{
    return QStringLiteral(
        "This entry has reached its length limit of %1 characters. Start a new entry to go on writing.")
        .arg(QLocale().toString(qlonglong(QMEditorEditingDelegate::maximumTextLength)));
}

void QMXShowLengthLimitNotice(platform::TextView& textView)
{
    QApplication::beep();
    const QRectF caret = textView.insertionRectForCharacterIndex(textView.selectedRange().location);
    // The viewport's top left corner serves when the caret has no rectangle.
    QPoint below = textView.viewport()->rect().topLeft();
    if (!caret.isNull())
        below = textView.viewportPointFromDocument(caret.bottomLeft()).toPoint();
    // Tooltips take global coordinates. A caret ending at (30, 50) in the viewport puts the notice
    // at (30, 54) before mapping.
    QToolTip::showText(
        textView.viewport()->mapToGlobal(below + QPoint(0, 4)), QMXLengthLimitNoticeText(), textView.viewport());
}
