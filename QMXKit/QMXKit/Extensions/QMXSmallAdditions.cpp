// Shared small additions: file access tests, trash-or-delete, fonts, key event tests, view order
// and checked-item menus.
#include "QMXKit/Extensions/QMXSmallAdditions.h"

#include "QMXKit/Extensions/QMXViewHelpers.h"

#include "core/foundation/Appearance/QMFont.h"

#include "platform/foundation/Process/Bundle.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <cerrno>
#include <unistd.h>

namespace {

// access() judges by the real user and group of the process and follows symbolic links, so a link
// whose target is gone gives false. The answer holds only for the moment of the call.
bool qmxFileIsAccessible(const QUrl& url, int mode)
{
    if (!url.isLocalFile())
        return false;
    return ::access(QFile::encodeName(url.toLocalFile()).constData(), mode) == 0;
}

QFont qmxSystemFontOfSize(double pointSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace

bool QMXIsReadable(const QUrl& url)
{
    return qmxFileIsAccessible(url, R_OK);
}

bool QMXIsWritable(const QUrl& url)
{
    return qmxFileIsAccessible(url, W_OK);
}

QMStatus QMXRemoveItemAtURL(const QUrl& url, bool moveToTrash)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // toLocalFile() is empty for a URL that is not a local file, so that ends as ENOENT too.
    // exists() follows links and is false for a dangling one; isSymLink() keeps such a link
    // removable.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return QMError::fromErrno(ENOENT, path);
    if (moveToTrash) {
        // A failed move is returned as an error and never falls through to deletion, so the item
        // is not lost when there is no usable trash.
        QFile file(path);
        if (!file.moveToTrash())
            return QMError(QMCocoaErrorDomain, QMFileWriteUnknownError,
                { { QMLocalizedDescriptionKey,
                      QStringLiteral("“%1” could not be moved to the trash.").arg(info.fileName()) },
                    { QMFilePathErrorKey, path } });
        return {};
    }
    // isDir() follows links. Without the isSymLink() test a link to a folder would go to
    // removeRecursively(); this way only the link itself is removed.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        return QMError(QMCocoaErrorDomain, QMFileWriteUnknownError,
            { { QMLocalizedDescriptionKey, QStringLiteral("“%1” could not be removed.").arg(info.fileName()) },
                { QMFilePathErrorKey, path } });
    return {};
}

QFont QMXRoundedFont(double pointSize, QFont::Weight weight)
{
    return qmxSystemFontOfSize(pointSize, weight);
}

QFont QMXNewYorkFont(double pointSize)
{
    const QFont plain = qmxSystemFontOfSize(pointSize, QFont::Normal);
    // The plain font serves twice: the serif family is looked up for it, and it is the result when
    // there is none.
    const std::optional<QString> family = serifFontFamily(plain);
    if (!family)
        return plain;
    QFont serif(*family);
    serif.setStyleHint(QFont::Serif);
    serif.setPointSizeF(pointSize);
    serif.setWeight(QFont::Normal);
    return serif;
}

QFont QMXSemiBoldSystemFont(double pointSize)
{
    return qmxSystemFontOfSize(pointSize, QFont::DemiBold);
}

platform::Bundle* QMXKitBundle()
{
    return QM_OWN_BUNDLE(QStringLiteral("QMXKit"));
}

bool QMXIsEnter(const QKeyEvent& event)
{
    // Qt::Key_Return is the main key and Qt::Key_Enter the one on the keypad. Key releases give
    // false, so one stroke counts once.
    return event.type() == QEvent::KeyPress && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

bool QMXHasCommand(const QKeyEvent& event)
{
    return event.modifiers().testFlag(Qt::ControlModifier);
}

bool QMXHasShift(const QKeyEvent& event)
{
    return event.modifiers().testFlag(Qt::ShiftModifier);
}

bool QMXHasOption(const QKeyEvent& event)
{
    return event.modifiers().testFlag(Qt::AltModifier);
}

bool QMXCanUseTouchBar()
{
    return true;
}

std::optional<QPointF> QMXPopUpOffset(int itemCount, int checkedIndex, double menuHeight)
{
    if (itemCount <= 0)
        return std::nullopt;
    const int index = checkedIndex < 0 ? 1 : checkedIndex;
    // With 5 items, a height of 100 and item 3 checked, y is 3 × (−100 ÷ 5) = −60; with none
    // checked it is −20.
    return QPointF(-16.0, index * (-menuHeight / itemCount));
}

void QMXPopUpMenuInView(QMenu* menu, QWidget* view)
{
    if (!menu || !view)
        return;
    const QList<QAction*> items = menu->actions();
    int checked = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->isChecked()) {
            checked = i;
            break;
        }
    }
    // The menu is not shown yet, so its height comes from the size hint.
    const std::optional<QPointF> offset = QMXPopUpOffset(int(items.size()), checked, menu->sizeHint().height());
    if (!offset)
        return;
    // The offset counts upwards from the view's top; screen y grows downwards.
    menu->popup(view->mapToGlobal(QPoint(int(offset->x()), int(offset->y()))));
}

bool QMXIsAncestor(const QWidget* view, const QWidget* other)
{
    // isAncestorOf() does not count the widget itself, hence the separate comparison, and it only
    // looks within one window.
    return view && other && (view == other || view->isAncestorOf(other));
}

bool QMXHasFullSizeContentView(const QWidget* view)
{
    const QWidget* window = view ? view->window() : nullptr;
    return window && window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void QMXMoveToFront(QWidget* view)
{
    // The null test guards the parentWidget() call; a view without a parent passes a null parent,
    // which the helper ignores.
    if (view)
        QMXMoveSubviewToFront(view->parentWidget(), view);
}

void QMXMoveToBack(QWidget* view)
{
    // Without the parent test, lower() on a top-level widget would push its whole window behind
    // others on the desktop.
    if (view && view->parentWidget())
        view->lower();
}
