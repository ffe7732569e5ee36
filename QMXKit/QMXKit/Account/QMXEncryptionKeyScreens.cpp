// Opening the encryption-key import prompt and the key display sheet from any window.
#include "QMXKit/Account/QMXEncryptionKeyScreens.h"

#include "QMXKit/Account/PrefsShowCryptoKeyViewController.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Popovers/QMXPopover.h"

#include "platform/ui/ViewController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

class EncryptionInfoViewController : public platform::ViewController {
public:
    using platform::ViewController::ViewController;

protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("encryptionInfoView"));
        auto* layout = new QVBoxLayout(view);
        auto* text = new QLabel(QMXKitLocalizedString(
            QStringLiteral("End-to-end encryption locks a journal's entries with your encryption key before they "
                           "leave this device. Only your devices that hold the key can read them; without the key "
                           "nobody, not even Quillmark, can."),
            QStringLiteral("Text of the popover that explains end-to-end encryption")));
        text->setWordWrap(true);
        text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 40);
        layout->addWidget(text);
        return view;
    }
};

} // namespace

void QMXShowEncryptionKeyImportPrompt(QWidget*)
{
    PrefsImportCryptoKeyViewController::showEncryptionKeyImportPrompt();
}

void QMXShowEncryptionKey(QWidget* window)
{
    PrefsShowCryptoKeyViewController::showEncryptionKey(window);
}

QMXPopover* QMXCreateEncryptionInfoPopover(QObject* parent)
{
    auto* popover = new QMXPopover(parent);
    popover->setContentViewController(new EncryptionInfoViewController(popover));
    // Stays while the pointer moves to the view it explains.
    popover->setBehavior(platform::Popover::Behavior::Semitransient);
    return popover;
}
