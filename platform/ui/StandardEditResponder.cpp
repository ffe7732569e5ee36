// The Edit menu's commands for Qt's own line and text editors and item views.
#include "platform/ui/StandardEditResponder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform::detail {

namespace {

const char* const editResponderName = "qm_standardEditResponder";

const QStringList& standardEditActions()
{
    static const QStringList actions = { QStringLiteral("copy:"), QStringLiteral("cut:"), QStringLiteral("paste:"),
        QStringLiteral("selectAll:"), QStringLiteral("undo:"), QStringLiteral("redo:"), QStringLiteral("delete:") };
    return actions;
}

// Lists and tables take Select All and Copy (the current item's text), as
// their own keys did before the Edit menu had those shortcuts.
const QStringList& itemViewActions()
{
    static const QStringList actions = { QStringLiteral("copy:"), QStringLiteral("selectAll:") };
    return actions;
}

bool selectsSeveral(const QAbstractItemView* view)
{
    const QAbstractItemView::SelectionMode mode = view->selectionMode();
    return mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection
        || mode == QAbstractItemView::ContiguousSelection;
}

QString currentItemText(const QAbstractItemView* view)
{
    return view->currentIndex().data(Qt::DisplayRole).toString();
}

bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// QTextEdit and QPlainTextEdit share their commands but no base class that
// has them.
template <class Editor> bool performOnTextEditor(Editor* editor, const QString& action)
{
    if (action == QLatin1String("copy:"))
        editor->copy();
    else if (action == QLatin1String("cut:"))
        editor->cut();
    else if (action == QLatin1String("paste:"))
        editor->paste();
    else if (action == QLatin1String("selectAll:"))
        editor->selectAll();
    else if (action == QLatin1String("undo:"))
        editor->undo();
    else if (action == QLatin1String("redo:"))
        editor->redo();
    else if (action == QLatin1String("delete:"))
        editor->textCursor().removeSelectedText();
    else
        return false;
    return true;
}

template <class Editor> bool validateOnTextEditor(const Editor* editor, const QString& action)
{
    const bool selection = editor->textCursor().hasSelection();
    const bool editable = !editor->isReadOnly();
    if (action == QLatin1String("copy:"))
        return selection;
    if (action == QLatin1String("cut:") || action == QLatin1String("delete:"))
        return selection && editable;
    if (action == QLatin1String("paste:"))
        return editable && clipboardHasText();
    if (action == QLatin1String("selectAll:"))
        return !editor->document()->isEmpty();
    if (action == QLatin1String("undo:"))
        return editable && editor->document()->isUndoAvailable();
    if (action == QLatin1String("redo:"))
        return editable && editor->document()->isRedoAvailable();
    return false;
}

} // namespace

StandardEditResponder::StandardEditResponder(QWidget* editor)
    : QObject(editor)
    , m_editor(editor)
{
    setObjectName(QLatin1String(editResponderName));
}

StandardEditResponder* StandardEditResponder::forWidget(QWidget* widget)
{
    if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QTextEdit*>(widget) && !qobject_cast<QPlainTextEdit*>(widget)
        && !qobject_cast<QAbstractItemView*>(widget))
        return nullptr;
    if (auto* existing
        = widget->findChild<StandardEditResponder*>(QLatin1String(editResponderName), Qt::FindDirectChildrenOnly))
        return existing;
    return new StandardEditResponder(widget);
}

bool StandardEditResponder::respondsToAction(const QString& action) const
{
    if (qobject_cast<const QAbstractItemView*>(m_editor))
        return itemViewActions().contains(action);
    return standardEditActions().contains(action);
}

bool StandardEditResponder::performAction(const QString& action, const ActionSender&)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_editor)) {
        if (action == QLatin1String("copy:"))
            line->copy();
        else if (action == QLatin1String("cut:"))
            line->cut();
        else if (action == QLatin1String("paste:"))
            line->paste();
        else if (action == QLatin1String("selectAll:"))
            line->selectAll();
        else if (action == QLatin1String("undo:"))
            line->undo();
        else if (action == QLatin1String("redo:"))
            line->redo();
        else if (action == QLatin1String("delete:"))
            line->del();
        else
            return false;
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(m_editor))
        return performOnTextEditor(text, action);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_editor))
        return performOnTextEditor(plain, action);
    if (auto* view = qobject_cast<QAbstractItemView*>(m_editor)) {
        if (action == QLatin1String("selectAll:"))
            view->selectAll();
        else if (action == QLatin1String("copy:"))
            QApplication::clipboard()->setText(currentItemText(view));
        else
            return false;
        return true;
    }
    return false;
}

bool StandardEditResponder::validateAction(const QString& action, QAction*) const
{
    if (!m_editor->isEnabled())
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(m_editor)) {
        const bool editable = !line->isReadOnly();
        const bool secret = line->echoMode() != QLineEdit::Normal;
        if (action == QLatin1String("copy:"))
            return line->hasSelectedText() && !secret;
        if (action == QLatin1String("cut:"))
            return line->hasSelectedText() && editable && !secret;
        if (action == QLatin1String("delete:"))
            return line->hasSelectedText() && editable;
        if (action == QLatin1String("paste:"))
            return editable && clipboardHasText();
        if (action == QLatin1String("selectAll:"))
            return !line->text().isEmpty();
        if (action == QLatin1String("undo:"))
            return editable && line->isUndoAvailable();
        if (action == QLatin1String("redo:"))
            return editable && line->isRedoAvailable();
        return false;
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(m_editor))
        return validateOnTextEditor(text, action);
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(m_editor))
        return validateOnTextEditor(plain, action);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(m_editor)) {
        if (action == QLatin1String("selectAll:"))
            return selectsSeveral(view) && view->model() && view->model()->rowCount(view->rootIndex()) > 0;
        if (action == QLatin1String("copy:"))
            return !currentItemText(view).isEmpty();
    }
    return false;
}

} // namespace platform::detail
