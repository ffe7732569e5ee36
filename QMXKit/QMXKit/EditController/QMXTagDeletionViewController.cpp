// The tag-deletion popover's content: the tag's name and the button that removes it.
#include "QMXKit/EditController/QMXTagDeletionViewController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Only the name is stored here. The widgets are built in loadView(), so deleteButton() returns
// null until the view has been loaded.
QMXTagDeletionViewController::QMXTagDeletionViewController(const QString& tagName, QObject* parent)
    : platform::ViewController(parent)
    , m_tagName(tagName)
{
}

// The returned view has no parent yet. The label, the button and the layout belong to it and go
// with it, after which the QPointer to the button reads as null.
QWidget* QMXTagDeletionViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("tagDeletionView"));
    view->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Remove Tag"),
        QStringLiteral("Accessible name of the popover that removes a tag from an entry")));
    auto* layout = new QVBoxLayout(view);
    // Margins and spacing follow the font: a text height of 20 pixels gives a gap of 10 and
    // margins of 20.
    const int gap = view->fontMetrics().height() / 2;
    layout->setContentsMargins(gap * 2, gap * 2, gap * 2, gap * 2);
    layout->setSpacing(gap);

    auto* name = new QLabel(m_tagName, view);
    name->setObjectName(QStringLiteral("tagDeletionName"));
    name->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Tag"), QStringLiteral("Accessible name of the tag's name in the popover that removes it")));
    // A tag's name is free text. Left to detect the format itself, QLabel would render a name such
    // as <b>x</b> as markup instead of showing it as written.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);

    m_deleteButton = new QPushButton(QMXKitLocalizedString(QStringLiteral("Remove Tag"),
                                         QStringLiteral("Button that removes a tag from the entry being edited")),
        view);
    m_deleteButton->setObjectName(QStringLiteral("deleteTagButton"));
    m_deleteButton->setAccessibleName(m_deleteButton->text());
    m_deleteButton->setDefault(true);
    // The handler is looked up at each click, so the owner can set or replace it after the view is
    // built. With none set, a click does nothing.
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        if (deleteHandler)
            deleteHandler();
    });
    layout->addWidget(m_deleteButton);
    return view;
}

QWidget* QMXTagDeletionViewController::initialFirstResponder()
{
    // Called for its effect: the button exists only once loadView() has run.
    view();
    return m_deleteButton;
}
