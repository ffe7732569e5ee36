// The change form of a placed print order: copies and shipping, with missing lines named.
#include "Quillmark/PrintOrders/QMXChangePrintOrderDialog.h"

#include "Quillmark/PrintOrders/QMXPrintOrderShippingFields.h"

#include "core/services/Books/QMBookOrder.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Edits an order's copies and shipping lines in widgets only: the constructor fills them from the
// order, save() checks them, and storeInto() writes them to an order when a caller asks. The
// dialog keeps no reference to the order, so the caller passes it again to storeInto().
QString changeText(const char* key)
{
    return QMMainLocalizedString(QString::fromUtf8(key), QStringLiteral("Change print order dialog"));
}

} // namespace

QMXChangePrintOrderDialog::QMXChangePrintOrderDialog(QMBookOrder& order, QWidget* parent)
    : QDialog(parent)
    , m_copies(new QSpinBox(this))
    , m_save(new QPushButton(changeText("Save Changes"), this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("ChangePrintOrderDialog"));
    setWindowTitle(changeText("Change Order %1").arg(order.orderNumber()));
    auto* form = new QFormLayout;
    m_copies->setRange(1, 99);
    // A stored quantity outside the range is shown at its nearest end, 0 as 1 and 150 as 99, and
    // storeInto() then writes the shown number.
    m_copies->setValue(std::clamp(order.quantityValue(), 1, 99));
    m_copies->setAccessibleName(changeText("Copies"));
    form->addRow(changeText("Copies:"), m_copies);
    QMXPrintOrderShippingFields::addLineEdits(*form, *this);
    QMXPrintOrderShippingFields::fillLineEdits(*this, order);
    m_message->setWordWrap(true);
    m_message->setAccessibleName(changeText("Message"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(m_save, QDialogButtonBox::AcceptRole);
    m_save->setDefault(true);
    m_save->setAccessibleName(changeText("Save Changes"));
    // Only the box's rejection is wired to the dialog. The save button goes through save(), so a
    // press with missing lines leaves the form open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QMXChangePrintOrderDialog::save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

QLineEdit* QMXChangePrintOrderDialog::field(const char* name) const
{
    return QMXPrintOrderShippingFields::lineEdit(*this, name);
}

void QMXChangePrintOrderDialog::storeInto(QMBookOrder& order) const
{
    order.setQuantityValue(m_copies->value());
    QMXPrintOrderShippingFields::storeLineEdits(*this, order);
}

void QMXChangePrintOrderDialog::save()
{
    const QStringList missing = QMXPrintOrderShippingFields::missingRequired(*this);
    if (!missing.isEmpty()) {
        m_message->setText(changeText("Fill in: %1.").arg(missing.join(QStringLiteral(", "))));
        return;
    }
    // Emitted before accept(), so a directly connected slot can read the form through storeInto()
    // while the dialog is still open.
    emit changeAsked();
    accept();
}
