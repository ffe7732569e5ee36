// The extensions' quick-entry host view: a bar with close and open-in-application buttons over a
// content area.
#include "QMXKit/QuickEntry/QMXQuickEntryHostView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The button shows only an icon, so the name passed in is the only text it has: screen readers get
// it as the accessible name and the pointer gets it as the tooltip.
QPushButton* flatButton(QWidget* parent, const char* themeIcon, QStyle::StandardPixmap fallback, const QString& name)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon), parent->style()->standardIcon(fallback)));
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

// The root is made without a parent, so the caller has to delete it or put it into another widget.
// The other widgets hang below the root and go with it. The buttons are returned unconnected.
QMXQuickEntryHostView QMXMakeQuickEntryHostView(const QString& objectName)
{
    QMXQuickEntryHostView host;
    host.root = new QWidget;
    host.root->setObjectName(objectName);
    auto* layout = new QVBoxLayout(host.root);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    host.toolbar = new QWidget(host.root);
    host.toolbar->setObjectName(QStringLiteral("toolbarView"));
    auto* bar = new QHBoxLayout(host.toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    host.closeButton = flatButton(host.toolbar, "window-close", QStyle::SP_TitleBarCloseButton,
        QMXKitLocalizedString(QStringLiteral("Close"),
            QStringLiteral(
                "Accessibility label for a button that closes a view. Try to keep this as short as possible.")));
    host.popoutButton = flatButton(host.toolbar, "window-new", QStyle::SP_TitleBarMaxButton,
        QMXKitLocalizedString(QStringLiteral("Open"),
            QStringLiteral(
                "Accessibility label for a button that opens the main app. Try to keep this as short as possible.")));
    bar->addWidget(host.closeButton);
    bar->addStretch(1);
    bar->addWidget(host.popoutButton);
    layout->addWidget(host.toolbar);

    host.contentView = new QWidget(host.root);
    host.contentView->setObjectName(QStringLiteral("contentView"));
    // This layout stays empty here. A host adds the quick entry's view to it, and the zero margins
    // let that view fill the area.
    auto* content = new QVBoxLayout(host.contentView);
    content->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives spare height to the content, while the toolbar above, added with stretch 0,
    // keeps to the height it asks for.
    layout->addWidget(host.contentView, 1);
    return host;
}
