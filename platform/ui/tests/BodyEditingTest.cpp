// The table of what commands declare: each shown menu item under its path of
// titles with whether it edits an entry's body, marked controls by their
// accessible names, each line once.

#include "platform/ui/commands/BodyEditing.h"

#include "platform/testsupport/TestHome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QStringList tableLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void showAndHide(QWidget* widget)
{
    widget->show();
    QApplication::processEvents();
    widget->hide();
}

} // namespace

TEST(BodyEditing, a_mark_is_read_back_and_an_unmarked_command_does_not_edit)
{
    QAction paste(QStringLiteral("Paste"));
    QAction calendar(QStringLiteral("Show in Calendar"));
    EXPECT_EQ(platform::editingEntryBody(&paste), &paste);
    EXPECT_TRUE(platform::editsEntryBody(&paste));
    EXPECT_FALSE(platform::editsEntryBody(&calendar));
    EXPECT_FALSE(platform::editsEntryBody(nullptr));
}

TEST(BodyEditing, the_table_names_shown_items_by_their_titles_and_marked_controls_once)
{
    const QString path
        = QDir(testsupport::makeScratchDirectory(QStringLiteral("command-table"))).filePath(QStringLiteral("t.tsv"));
    platform::writeCommandTable(path);

    QWidget window;
    QMenuBar bar(&window);
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    QMenu* exports = file->addMenu(QStringLiteral("E&xport"));
    exports->addAction(QStringLiteral("PDF…"));
    file->addSeparator();
    QMenu* format = bar.addMenu(QStringLiteral("F&ormat"));
    platform::markEditsEntryBody(format->addAction(QStringLiteral("&Bold")));
    format->addAction(QStringLiteral("Walks && Talks"));
    // A context menu of its own: its items' paths start at them.
    QMenu context;
    platform::markEditsEntryBody(context.addAction(QStringLiteral("Delete")));
    context.addAction(QStringLiteral("View Photo"));
    QPushButton marked(QStringLiteral("Add to Entry"), &window);
    platform::markEditsEntryBody(&marked);
    QPushButton plain(QStringLiteral("Done"), &window);

    showAndHide(&window);
    for (QMenu* menu : { file, exports, format, &context, format })
        showAndHide(menu);

    const QStringList expected {
        QStringLiteral("control\tAdd to Entry\t1"),
        QStringLiteral("menu\tFile \u25b8 Export \u25b8 PDF…\t0"),
        QStringLiteral("menu\tFormat \u25b8 Bold\t1"),
        QStringLiteral("menu\tFormat \u25b8 Walks & Talks\t0"),
        QStringLiteral("menu\tDelete\t1"),
        QStringLiteral("menu\tView Photo\t0"),
    };
    const QStringList lines = tableLines(path);
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('\n')).toStdString();
}
