// The add-or-edit-link sheet: the address handed over exactly as typed, or the link removed.
#include "QMXKit/EditorText/QMXAddEditLink.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QMXAddEditLink::QMXAddEditLink(QObject* parent)
    : platform::ViewController(parent)
{
}

QMXAddEditLink::~QMXAddEditLink() = default;

QMXAddEditLink* QMXAddEditLink::instantiateFromStoryboard()
{
    return new QMXAddEditLink;
}

QMXAddEditLinkDelegate* QMXAddEditLink::delegate() const
{
    return m_delegateObject ? m_delegate : nullptr;
}

void QMXAddEditLink::setDelegate(QMXAddEditLinkDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
}

QWidget* QMXAddEditLink::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(QMXKitLocalizedString(
        QStringLiteral("Link"), QStringLiteral("Title of the sheet for adding or editing a link.")));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    m_textField = new QLineEdit;
    m_textField->setPlaceholderText(QStringLiteral("https://"));
    m_textField->setMinimumWidth(m_textField->fontMetrics().averageCharWidth() * 44);
    form->addRow(QMXKitLocalizedString(QStringLiteral("Address:"), QStringLiteral("Label of the link address field.")),
        m_textField);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_removeLinkButton = new QPushButton(QMXKitLocalizedString(QStringLiteral("Remove Link"),
        QStringLiteral("Title for menu action to remove a link from the selected text.")));
    m_cancelButton = new QPushButton(QMXKitLocalizedString(QStringLiteral("Cancel")));
    m_okButton = new QPushButton(QMXKitLocalizedString(QStringLiteral("OK")));
    m_okButton->setDefault(true);
    buttons->addWidget(m_removeLinkButton);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelClicked(); });
    connect(m_removeLinkButton, &QPushButton::clicked, this, [this] { removeLinkClicked(); });
    connect(m_textField, &QLineEdit::returnPressed, this, [this] { okClicked(); });
    return view;
}

void QMXAddEditLink::viewDidLoad()
{
    if (m_existingLinkText)
        m_textField->setText(*m_existingLinkText);
    m_removeLinkButton->setEnabled(m_existingLinkText.has_value());
}

void QMXAddEditLink::okClicked()
{
    if (QMXAddEditLinkDelegate* target = delegate())
        target->handleLinkText(m_textField ? m_textField->text() : QString());
    dismiss(platform::ModalResponseOK);
}

void QMXAddEditLink::cancelClicked()
{
    dismiss(platform::ModalResponseCancel);
}

void QMXAddEditLink::removeLinkClicked()
{
    if (QMXAddEditLinkDelegate* target = delegate())
        target->removeLink();
    dismiss(platform::ModalResponseOK);
}
