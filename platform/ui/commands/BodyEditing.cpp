// Marks the commands that edit an entry's body and writes, when asked, what
// each shown menu item and marked control declares.
#include "platform/ui/commands/BodyEditing.h"

#include "platform/ui/text/Mnemonics.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStringList>
#include <QToolButton>

namespace platform {

namespace {

// Commands carry a mark as a dynamic property under this name, and an event filter on the whole
// application reads it back as menus and widgets show, appending tab-separated lines to a file.
// Marking and writing meet only in that property, so a command must be marked before it shows: an
// unmarked menu item is written with 0, an unmarked control is passed over.
const char* const editsProperty = "editsEntryBody";

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The titles of the menus above `menu`, the menu bar's title first; empty
// for a menu of its own (a context menu).
QStringList titlesAbove(const QMenu* menu)
{
    QStringList titles;
    // Ends the climb if menus hold each other in a ring.
    QSet<const QMenu*> seen;
    while (menu && !seen.contains(menu)) {
        seen.insert(menu);
        const QMenu* holder = nullptr;
        bool inBar = false;
        for (QObject* object : menu->menuAction()->associatedObjects()) {
            if (auto* parentMenu = qobject_cast<const QMenu*>(object); parentMenu && parentMenu != menu)
                holder = parentMenu;
            else if (qobject_cast<const QMenuBar*>(object))
                inBar = true;
        }
        // Held by neither a menu nor a bar, this is a context menu, and its title stays out of the
        // path. A menu in the bar adds its title, then ends the loop through its null holder.
        if (!holder && !inBar)
            break;
        titles.prepend(titleAsShown(menu->menuAction()->text()));
        menu = holder;
    }
    return titles;
}

// The marked command a shown widget stands for: itself, or the action a
// tool button shows.
const QObject* declaredCommand(const QObject* widget)
{
    if (widget->property(editsProperty).isValid())
        return widget;
    if (const auto* button = qobject_cast<const QToolButton*>(widget)) {
        const QAction* action = button->defaultAction();
        if (action && action->property(editsProperty).isValid())
            return action;
    }
    return nullptr;
}

class CommandTableWriter : public QObject {
public:
    CommandTableWriter(const QString& path, QObject* parent)
        : QObject(parent)
        , m_file(path)
    {
        // Append keeps the lines of earlier runs. If opening fails, write() drops each line.
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Native windows get Show events too, hence the check before the widget cast.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto* menu = qobject_cast<QMenu*>(watched))
                writeMenu(menu);
            else if (declaredCommand(watched))
                writeControl(static_cast<QWidget*>(watched));
        }
        // Returning true would keep the Show event from its widget.
        return false;
    }

private:
    void writeMenu(const QMenu* menu)
    {
        const QStringList above = titlesAbove(menu);
        for (const QAction* action : menu->actions()) {
            // A submenu's own items are written when that submenu shows.
            if (action->isSeparator() || action->menu())
                continue;
            QStringList path = above;
            path.append(titleAsShown(action->text()));
            write(QStringLiteral("menu"), path.join(QStringLiteral(" \u25b8 ")), editsEntryBody(action));
        }
    }

    void writeControl(QWidget* widget)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (!name.isEmpty())
            write(QStringLiteral("control"), name, true);
    }

    void write(const QString& kind, const QString& name, bool edits)
    {
        // A marked Bold in a Format menu gives "menu", "Format ▸ Bold" and "1", split by tabs. A
        // tab or newline inside a name would break those columns, so oneLine() makes them spaces.
        const QString line = kind + QLatin1Char('\t') + oneLine(name) + QLatin1Char('\t')
            + (edits ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('\n');
        // The whole line is the key, so an item whose mark has changed is written again.
        if (m_written.contains(line) || !m_file.isOpen())
            return;
        m_written.insert(line);
        m_file.write(line.toUtf8());
        // Lets another program read the line while this one still runs.
        m_file.flush();
    }

    QFile m_file;
    QSet<QString> m_written;
};

} // namespace

const char* const commandTableVariable = "QUILLMARK_COMMAND_TABLE";

void markEditsEntryBody(QObject* command)
{
    if (command)
        command->setProperty(editsProperty, true);
}

bool editsEntryBody(const QObject* command)
{
    return command && command->property(editsProperty).toBool();
}

void writeCommandTableWhenAsked()
{
    const QString path = qEnvironmentVariable(commandTableVariable);
    if (!path.isEmpty())
        writeCommandTable(path);
}

void writeCommandTable(const QString& path)
{
    if (!qApp)
        return;
    // The application owns the writer, which lasts as long as it does.
    qApp->installEventFilter(new CommandTableWriter(path, qApp));
}

} // namespace platform
