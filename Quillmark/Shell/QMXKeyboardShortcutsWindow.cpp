// The Keyboard Shortcuts window: every menu item with a shortcut, then the windows' own keys.
#include "Quillmark/Shell/QMXKeyboardShortcutsWindow.h"

#include "Quillmark/Shell/QMXKeyboardShortcuts.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString text(const char* key, const char* comment = "Keyboard Shortcuts window")
{
    return QMMainLocalizedString(QString::fromLatin1(key), QString::fromLatin1(comment));
}

QString withoutMnemonic(QString title)
{
    title.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return title;
}

QString keysText(const QAction* action)
{
    QStringList keys;
    for (const QKeySequence& sequence : action->shortcuts())
        keys.append(sequence.toString(QKeySequence::NativeText));
    return keys.join(QStringLiteral(", "));
}

// The items of `menu` and its submenus that have shortcuts.
void addMenuItems(QTreeWidgetItem* group, const QMenu* menu, const QString& prefix)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString title = prefix + withoutMnemonic(action->text());
        if (QMenu* sub = action->menu()) {
            addMenuItems(group, sub, title + QStringLiteral(" ▸ "));
            continue;
        }
        if (action->shortcuts().isEmpty())
            continue;
        new QTreeWidgetItem(group, { title, keysText(action) });
    }
}

} // namespace

QMXKeyboardShortcutsWindow::QMXKeyboardShortcutsWindow(QMenuBar* menuBar, QWidget* parent)
    : QDialog(parent)
    , m_menuBar(menuBar)
    , m_list(new QTreeWidget(this))
{
    setWindowTitle(text("Keyboard Shortcuts"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ text("Command"), text("Shortcut") });
    m_list->setAccessibleName(text("Keyboard Shortcuts"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    // Sized by the text, so a large font gets a larger window.
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 70, metrics.height() * 32);
    reload();
}

void QMXKeyboardShortcutsWindow::reload()
{
    m_list->clear();
    if (m_menuBar) {
        for (QAction* menuAction : m_menuBar->actions()) {
            QMenu* menu = menuAction->menu();
            if (!menu)
                continue;
            auto* group = new QTreeWidgetItem(m_list, { withoutMnemonic(menuAction->text()) });
            group->setFirstColumnSpanned(true);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            addMenuItems(group, menu, {});
            if (group->childCount() == 0)
                delete group;
        }
    }
    auto* windows = new QTreeWidgetItem(m_list, { text("Windows") });
    windows->setFirstColumnSpanned(true);
    QFont bold = windows->font(0);
    bold.setBold(true);
    windows->setFont(0, bold);
    for (const QMXKeyboardShortcut& shortcut : QMXKeyboardShortcutTable()) {
        if (shortcut.selector.isEmpty())
            new QTreeWidgetItem(windows, { shortcut.title, shortcut.keys.toString(QKeySequence::NativeText) });
    }
    m_list->expandAll();
}

QMXKeyboardShortcutsWindow* QMXKeyboardShortcutsWindow::show(QMenuBar* menuBar)
{
    static QPointer<QMXKeyboardShortcutsWindow> window;
    if (!window || window->m_menuBar != menuBar) {
        delete window;
        window = new QMXKeyboardShortcutsWindow(menuBar);
        window->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        window->reload();
    }
    window->QDialog::show();
    window->raise();
    window->activateWindow();
    return window;
}
