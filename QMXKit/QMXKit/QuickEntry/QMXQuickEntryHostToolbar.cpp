/*
 * Builds the bar and its two icon buttons and hands back plain pointers to them. No clicks are
 * connected here, so the caller wires both buttons. The buttons are children of the bar and the
 * bar is a child of the given parent, so Qt's ownership deletes them together and the struct
 * itself owns nothing.
 */
#include "QMXKit/QuickEntry/QMXQuickEntryHostToolbar.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace {

QPushButton* flatButton(QWidget* parent, const char* themeIcon, QStyle::StandardPixmap fallback, const QString& name)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    // The desktop theme's icon wins when the theme has that name, else the style's own pixmap is
    // used. The style is read from the parent, so the parent must not be null.
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon), parent->style()->standardIcon(fallback)));
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

QMXQuickEntryHostToolbar QMXMakeQuickEntryHostToolbar(QWidget* parent)
{
    QMXQuickEntryHostToolbar toolbar;
    toolbar.bar = new QWidget(parent);
    toolbar.bar->setObjectName(QStringLiteral("toolbarView"));
    auto* layout = new QHBoxLayout(toolbar.bar);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar.closeButton = flatButton(toolbar.bar, "window-close", QStyle::SP_TitleBarCloseButton,
        QMXKitLocalizedString(QStringLiteral("Close"),
            QStringLiteral("Accessibility label for a button that closes a view. Try to keep this as short as possible.")));
    toolbar.popoutButton = flatButton(toolbar.bar, "window-new", QStyle::SP_TitleBarMaxButton,
        QMXKitLocalizedString(QStringLiteral("Open"),
            QStringLiteral("Accessibility label for a button that opens the main app. Try to keep this as short as possible.")));
    layout->addWidget(toolbar.closeButton);
    layout->addStretch(1);
    layout->addWidget(toolbar.popoutButton);
    return toolbar;
}
