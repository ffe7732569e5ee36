// Alerts: their texts, style, accessory and buttons, run application-modal or begun as a sheet,
// with Return and Escape.
#include "platform/ui/Alert.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

// Builds an alert as a dialog with an icon, texts and a row of buttons, and turns the user's
// choice into a number handed to done(). The list of buttons is the shared state: a button's place
// in it fixes its response, and reject() and keyPressEvent() derive the same numbers from it.
// runModal(), beginSheetModal() and showEvent() first make sure there is a button, so a caller's
// own buttons have to be added before that; later ones would be numbered after the "OK".
Alert::Alert(QWidget* parent)
    : Sheet(parent)
{
    setObjectName(QStringLiteral("qm_alert"));
    auto* outer = new QHBoxLayout(this);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignTop);
    outer->addWidget(m_icon);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);
    m_texts = new QVBoxLayout;
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("qm_alertMessage"));
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_message->setWordWrap(true);
    m_informative = new QLabel(this);
    m_informative->setObjectName(QStringLiteral("qm_alertInformative"));
    m_informative->setWordWrap(true);
    m_informative->hide();
    m_texts->addWidget(m_message);
    m_texts->addWidget(m_informative);
    column->addLayout(m_texts);
    m_buttonRow = new QHBoxLayout;
    // The stretch holds index 0 of the row and pushes the buttons to the right; addButton()
    // inserts at index 1 and relies on it being there.
    m_buttonRow->addStretch(1);
    column->addLayout(m_buttonRow);
    setAlertStyle(Style::Warning);
    setMinimumWidth(360);
}

Alert::~Alert() = default;

void Alert::setMessageText(const QString& text)
{
    m_message->setText(text);
    setWindowTitle(text);
}

QString Alert::messageText() const
{
    return m_message->text();
}

void Alert::setInformativeText(const QString& text)
{
    m_informative->setText(text);
    // An empty text hides the label, so it takes no room between the message and an accessory.
    m_informative->setVisible(!text.isEmpty());
}

QString Alert::informativeText() const
{
    return m_informative->text();
}

void Alert::setAlertStyle(Style style)
{
    m_style = style;
    const QStyle::StandardPixmap pixmap = style == Style::Critical ? QStyle::SP_MessageBoxCritical
        : style == Style::Informational                            ? QStyle::SP_MessageBoxInformation
                                                                   : QStyle::SP_MessageBoxWarning;
    // The parameter hides QWidget::style(), hence the explicit this.
    const int size = this->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(this->style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
}

void Alert::setAccessoryView(QWidget* view)
{
    if (m_accessory) {
        m_texts->removeWidget(m_accessory);
        // The alert owns its accessory: a replaced one is deleted once control is back in the
        // event loop, so callers must not keep using it. Null just removes the current one.
        m_accessory->deleteLater();
    }
    m_accessory = view;
    if (view)
        m_texts->addWidget(view);
}

QPushButton* Alert::addButton(const QString& title)
{
    auto* button = new QPushButton(title, this);
    // Taken before the append, so the count is the new button's own index: the first gets 1000,
    // the third 1000 + 2 = 1002.
    const ModalResponse response = AlertFirstButtonReturn + m_buttons.size();
    button->setObjectName(QStringLiteral("qm_alertButton%1").arg(m_buttons.size()));
    // QDialog lets a focused auto-default button take over as the default; switched off, the
    // default stays with the first button.
    button->setAutoDefault(false);
    if (m_buttons.isEmpty())
        button->setDefault(m_returnAnswersFirstButton);
    connect(button, &QPushButton::clicked, this, [this, response] { done(int(response)); });
    m_buttons.append(button);
    // The first button sits rightmost, the ones after it to its left.
    m_buttonRow->insertWidget(1, button);
    return button;
}

void Alert::setReturnAnswersFirstButton(bool answers)
{
    m_returnAnswersFirstButton = answers;
    if (!m_buttons.isEmpty())
        m_buttons.first()->setDefault(answers);
}

QString Alert::cancelButtonTitle()
{
    return QStringLiteral("Cancel");
}

QString Alert::okButtonTitle()
{
    return QStringLiteral("OK");
}

void Alert::ensureButton()
{
    if (m_buttons.isEmpty())
        addButton(okButtonTitle());
}

ModalResponse Alert::runModal()
{
    ensureButton();
    setWindowModality(Qt::ApplicationModal);
    return ModalResponse(exec());
}

void Alert::beginSheetModal(QWidget* window, SheetCompletion completion)
{
    ensureButton();
    beginSheet(window, std::move(completion));
}

void Alert::displayForWindow(QWidget* window)
{
    // A minimized window still counts as visible in Qt, so it needs its own test.
    if (window && window->isVisible() && !window->isMinimized())
        beginSheetModal(window);
    else
        runModal();
}

void Alert::setEscapeButton(QPushButton* button)
{
    // Null, or a button that was not added to this alert, clears the choice.
    m_escapeButton = m_buttons.contains(button) ? button : nullptr;
}

QPushButton* Alert::dismissingButton() const
{
    // With no Escape button set the pointer is null and matches no entry, which leaves the title
    // test.
    for (QPushButton* button : m_buttons)
        if (button == m_escapeButton || button->text() == cancelButtonTitle())
            return button;
    // A lone button, or the "OK" beside buttons that offer something more,
    // only acknowledges the alert; closing it says the same.
    if (m_buttons.size() == 1)
        return m_buttons.first();
    for (QPushButton* button : m_buttons)
        if (button->text() == okButtonTitle())
            return button;
    return nullptr;
}

// Does not pass on to the base class: when dismissingButton() finds nothing, the alert simply
// stays open.
void Alert::reject()
{
    // Escape and the window's close button; with none to choose between
    // answers that mean the same, the user has to pick one.
    if (QPushButton* button = dismissingButton())
        done(int(AlertFirstButtonReturn + m_buttons.indexOf(button)));
}

void Alert::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier and counts as plain.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_buttons.isEmpty()) {
        if (m_returnAnswersFirstButton)
            done(int(AlertFirstButtonReturn));
        // The key is consumed even when it answers nothing, so the base class cannot act on it.
        return;
    }
    Sheet::keyPressEvent(event);
}

void Alert::showEvent(QShowEvent* event)
{
    ensureButton();
    Sheet::showEvent(event);
}

} // namespace platform
