// Collecting every text a window shows: title, menus, widgets' texts, placeholders, tool tips,
// accessible names and actions.
#include "platform/ui/testing/WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QWidget>

#include <functional>

namespace platform::uitest {

QStringList textsOfWindow(const QWidget* window)
{
    if (!window)
        return {};
    QStringList texts { window->windowTitle() };
    std::function<void(const QList<QAction*>&)> actions = [&](const QList<QAction*>& list) {
        for (QAction* action : list) {
            texts << action->text() << action->toolTip();
            if (action->menu())
                actions(action->menu()->actions());
        }
    };
    if (const auto* main = qobject_cast<const QMainWindow*>(window))
        actions(main->menuBar()->actions());
    for (const QWidget* widget : window->findChildren<const QWidget*>()) {
        texts << widget->toolTip() << widget->accessibleName();
        actions(widget->actions());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            texts << edit->placeholderText();
        if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            for (int index = 0; index < box->count(); ++index)
                texts << box->itemText(index);
        }
    }
    return texts;
}

QStringList untranslatedTextsOf(const QWidget* window, QChar mark, const QStringList& allowed)
{
    static const QRegularExpression notLanguage(QStringLiteral(R"(^[\d\s\W]*$)"));
    QStringList untranslated;
    for (QString text : textsOfWindow(window)) {
        text.remove(QLatin1Char('&'));
        if (text.isEmpty() || notLanguage.match(text).hasMatch() || allowed.contains(text) || text.contains(mark))
            continue;
        if (!untranslated.contains(text))
            untranslated.append(text);
    }
    return untranslated;
}

} // namespace platform::uitest
