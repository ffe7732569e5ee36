// The developer sheet that picks the sync server and points the preferences and running net
// services at it.
#include "QMXKit/Account/PrefsServerPickerViewController.h"

#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds four exclusive options, three with fixed addresses and one typed in, and preselects the
// one that matches the stored preference. showCurrentChoice turns the preference into a checked
// button and selectedURL turns the checked button back into an address, so an option added to one
// needs its branch in the other. Nothing is stored or applied until clickedDone gets an address
// from selectedURL; Cancel ends the sheet with the preference as it was. The three static address
// methods feed the button titles, the comparison and the result alike.
PrefsServerPickerViewController::PrefsServerPickerViewController(
    QWidget* parent, std::function<void(const QUrl&)> applyServerURL)
    : platform::Sheet(parent)
    , m_applyServerURL(std::move(applyServerURL))
{
    // An empty function is replaced by one that reaches the shared services. They are looked up
    // when it is called, not here, so services that appear while the sheet is open are still
    // reached, and with none nothing happens.
    if (!m_applyServerURL) {
        m_applyServerURL = [](const QUrl& url) {
            if (const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices())
                services->setServerURL(url);
        };
    }
    setWindowTitle(
        QMXKitLocalizedString(QStringLiteral("Sync Server"), QStringLiteral("Title of the sync server sheet.")));
    m_viewLabel = new QLabel(this);
    QFont heading = m_viewLabel->font();
    heading.setBold(true);
    m_viewLabel->setFont(heading);
    // Puts the host behind the title, as in "Staging (host)", so that the developer sees where an
    // option leads. The custom option passes an empty URL and keeps its bare title.
    const auto option = [this](const QString& title, const QUrl& url) {
        auto* button = new QRadioButton(
            url.isEmpty() ? title : title + QStringLiteral(" (") + url.host() + QLatin1Char(')'), this);
        button->setAccessibleName(title);
        return button;
    };
    m_production = option(
        QMXKitLocalizedString(QStringLiteral("Production"), QStringLiteral("Sync server option.")), productionURL());
    m_staging
        = option(QMXKitLocalizedString(QStringLiteral("Staging"), QStringLiteral("Sync server option.")), stagingURL());
    m_ngrok = option(
        QMXKitLocalizedString(QStringLiteral("Developer Tunnel"), QStringLiteral("Sync server option.")), ngrokURL());
    m_custom = option(QMXKitLocalizedString(QStringLiteral("Custom"), QStringLiteral("Sync server option.")), QUrl());
    m_customField = new QLineEdit(this);
    m_customField->setPlaceholderText(QStringLiteral("https://"));
    m_customField->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Custom server address"), QStringLiteral("Accessible name of the custom sync server field.")));
    // A button group is exclusive by default: checking one button clears the others, so
    // selectedURL finds at most one checked.
    m_group = new QButtonGroup(this);
    for (QRadioButton* button : { m_production, m_staging, m_ngrok, m_custom })
        m_group->addButton(button);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_done = buttons->addButton(
        QMXKitLocalizedString(QStringLiteral("Done"), QStringLiteral("Button of the sync server sheet.")),
        QDialogButtonBox::AcceptRole);
    m_done->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { endSheet(platform::ModalResponseCancel); });
    connect(m_done, &QPushButton::clicked, this, &PrefsServerPickerViewController::clickedDone);
    // Typing an address chooses the custom option.
    connect(m_customField, &QLineEdit::textEdited, this, [this] { m_custom->setChecked(true); });
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_viewLabel);
    for (QWidget* widget : { static_cast<QWidget*>(m_production), static_cast<QWidget*>(m_staging),
             static_cast<QWidget*>(m_ngrok), static_cast<QWidget*>(m_custom), static_cast<QWidget*>(m_customField) })
        column->addWidget(widget);
    column->addWidget(buttons);
    const int em = fontMetrics().height();
    m_customField->setMinimumWidth(em * 20);
    // Comes last because it checks the buttons and writes to the field and the label built above.
    showCurrentChoice();
}

QUrl PrefsServerPickerViewController::productionURL()
{
    return QMWebBaseURLs::productionURL();
}

QUrl PrefsServerPickerViewController::stagingURL()
{
    return QMWebBaseURLs::stagingURL();
}

QUrl PrefsServerPickerViewController::ngrokURL()
{
    return QMWebBaseURLs::ngrokURL();
}

void PrefsServerPickerViewController::updateViewLabel()
{
    m_viewLabel->setText(QMXKitLocalizedString(
        QStringLiteral("Sync Server Settings"), QStringLiteral("Heading of the sync server sheet.")));
}

void PrefsServerPickerViewController::showCurrentChoice()
{
    const QUrl current = QMXPrefs::sharedPrefs().serverURL();
    if (current == productionURL())
        m_production->setChecked(true);
    else if (current == stagingURL())
        m_staging->setChecked(true);
    else if (current == ngrokURL())
        m_ngrok->setChecked(true);
    else {
        // An address that equals none of the three, an empty one included, counts as custom and is
        // shown for editing. setText does not emit textEdited, so the button has to be checked
        // here.
        m_custom->setChecked(true);
        m_customField->setText(current.toString());
    }
    updateViewLabel();
}

std::optional<QUrl> PrefsServerPickerViewController::selectedURL() const
{
    if (m_production->isChecked())
        return productionURL();
    if (m_staging->isChecked())
        return stagingURL();
    if (m_ngrok->isChecked())
        return ngrokURL();
    if (m_custom->isChecked()) {
        // Spaces or a line end pasted with the address are dropped, so that they neither upset the
        // strict parsing nor end up in the preference.
        const QString text = m_customField->text().trimmed();
        const QUrl url(text, QUrl::StrictMode);
        // The net services need a whole web address; anything else would
        // leave sync pointing nowhere.
        const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
        // Text such as "myserver" has no scheme, and "ftp" is not a web scheme, so both give none.
        if (text.isEmpty() || !url.isValid() || !web || url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

void PrefsServerPickerViewController::clickedDone()
{
    const std::optional<QUrl> url = selectedURL();
    if (!url)
        return;
    // Stored before the services are told, because they are given what osxServerURL returns at
    // that point and not the local url.
    QMXPrefs::sharedPrefs().setServerURL(*url);
    if (m_applyServerURL)
        m_applyServerURL(QMXNetServicesDesktop::osxServerURL());
    endSheet(platform::ModalResponseOK);
}
