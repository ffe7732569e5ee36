// "Add Widget" and "Edit Widget": the four widgets, their sizes and a live preview, and the chosen
// configuration.
#include "widgets-extension/QMWidgetGalleryDialog.h"

#include "widgets/QMWidgetStyle.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Lets the user pick a widget and a size and previews the choice. Both constructors fill
// m_configurations first and then call build(), which makes the controls, connects them and
// selects the first row. A row change runs chosenWidgetChanged(), which narrows the sizes and then
// calls refreshPreview(); a click on a size goes to refreshPreview() directly. List rows and
// m_configurations share their indexes, so neither may be reordered alone. The preview shows a
// placeholder first and the snapshot when it arrives.
QMWidgetGalleryDialog::QMWidgetGalleryDialog(QList<QMWidgetConfiguration> configurations, QWidget* parent)
    : QDialog(parent)
{
    for (QMWidgetConfiguration& configuration : configurations) {
        // chosenWidgetChanged() takes the first family of the chosen widget, so a widget without
        // one must not get into the list.
        if (!configuration.supportedFamilies.isEmpty())
            m_configurations.append(std::move(configuration));
    }
    setWindowTitle(QMMainLocalizedString(QStringLiteral("Add Widget")));
    build(false);
}

QMWidgetGalleryDialog::QMWidgetGalleryDialog(
    QMWidgetConfiguration configuration, QMWidgetFamily family, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QMMainLocalizedString(QStringLiteral("Edit Widget")));
    // Copied before the configuration is moved into the list, since choose() needs it afterwards.
    const QString kind = configuration.kind;
    m_configurations.append(std::move(configuration));
    build(true);
    // build() has already selected the one row with a default size; this sets the size the widget
    // has now.
    choose(kind, family);
}

QString QMWidgetGalleryDialog::familyTitle(QMWidgetFamily family)
{
    switch (family) {
    case QMWidgetFamily::systemSmall:
        return QMMainLocalizedString(QStringLiteral("Small"));
    case QMWidgetFamily::systemMedium:
        return QMMainLocalizedString(QStringLiteral("Medium"));
    case QMWidgetFamily::systemLarge:
        return QMMainLocalizedString(QStringLiteral("Large"));
    case QMWidgetFamily::systemExtraLarge:
        break;
    }
    return QMMainLocalizedString(QStringLiteral("Extra Large"));
}

void QMWidgetGalleryDialog::build(bool editing)
{
    auto* layout = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QMMainLocalizedString(QStringLiteral("Widgets")));
    // Tab leaves the list for the next control instead of stepping through its rows.
    m_list->setTabKeyNavigation(false);
    for (const QMWidgetConfiguration& configuration : m_configurations) {
        auto* item = new QListWidgetItem(configuration.displayName, m_list);
        item->setData(Qt::UserRole, configuration.kind);
        item->setToolTip(configuration.description);
    }
    // As wide as the longest name and some room: a hint of 100 and an average character of 7 give
    // 100 + 28 + 8 = 136.
    m_list->setMaximumWidth(m_list->sizeHintForColumn(0) + 4 * fontMetrics().averageCharWidth() + 8);
    // Hidden while editing but still filled, because chosenConfiguration() goes by its current
    // row.
    m_list->setVisible(!editing);
    layout->addWidget(m_list);

    auto* side = new QVBoxLayout;
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    side->addWidget(m_description);
    m_previewFrame = new QWidget(this);
    m_previewFrame->setAccessibleName(QMMainLocalizedString(QStringLiteral("Preview")));
    const QSize largest = QMWidgetFamilySize(QMWidgetFamily::systemLarge);
    // Room for the large size from the start, so that going from small to large need not enlarge
    // the frame.
    m_previewFrame->setMinimumSize(largest.width(), largest.height());
    side->addWidget(m_previewFrame, 1, Qt::AlignCenter);

    m_familyRow = new QWidget(this);
    auto* familyLayout = new QHBoxLayout(m_familyRow);
    familyLayout->setContentsMargins(0, 0, 0, 0);
    familyLayout->addStretch(1);
    m_familyGroup = new QButtonGroup(this);
    for (QMWidgetFamily family :
        { QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium, QMWidgetFamily::systemLarge }) {
        auto* button = new QRadioButton(familyTitle(family), m_familyRow);
        // The family's number serves as the button's id, which lets chosenFamily() turn the
        // checked id straight back into a family. Extra large gets no button, so looking it up in
        // the group gives null.
        m_familyGroup->addButton(button, int(family));
        m_familyButtons.append(button);
        familyLayout->addWidget(button);
    }
    familyLayout->addStretch(1);
    side->addWidget(m_familyRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(editing ? QMMainLocalizedString(QStringLiteral("Done"))
                          : QMMainLocalizedString(QStringLiteral("Add Widget")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    side->addWidget(buttons);
    layout->addLayout(side, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, &QMWidgetGalleryDialog::chosenWidgetChanged);
    // idClicked comes from the user's clicks and not from setChecked(), which is why code that
    // checks a button calls refreshPreview() itself.
    connect(m_familyGroup, &QButtonGroup::idClicked, this, &QMWidgetGalleryDialog::refreshPreview);
    // Has to follow the connections: this row change fills in the description, sizes and preview
    // for the first time.
    if (!m_configurations.isEmpty())
        m_list->setCurrentRow(0);
}

const QMWidgetConfiguration* QMWidgetGalleryDialog::chosenConfiguration() const
{
    const int row = m_list->currentRow();
    // The pointer leads into m_configurations and holds as long as that list is unchanged. With
    // nothing selected the row is -1 and the result null.
    return row >= 0 && row < m_configurations.size() ? &m_configurations[row] : nullptr;
}

QString QMWidgetGalleryDialog::chosenKind() const
{
    const QMWidgetConfiguration* configuration = chosenConfiguration();
    return configuration ? configuration->kind : QString();
}

QMWidgetFamily QMWidgetGalleryDialog::chosenFamily() const
{
    const int id = m_familyGroup->checkedId();
    // The group reports -1 when no button is checked.
    return id >= 0 ? QMWidgetFamily(id) : QMWidgetFamily::systemSmall;
}

// The row is set before the size because the row change enables the buttons of that widget. An
// unknown kind leaves the row alone, and a size the widget does not offer leaves the checked one.
void QMWidgetGalleryDialog::choose(const QString& kind, QMWidgetFamily family)
{
    for (int row = 0; row < m_configurations.size(); ++row) {
        if (m_configurations[row].kind == kind)
            m_list->setCurrentRow(row);
    }
    if (QAbstractButton* button = m_familyGroup->button(int(family)); button && button->isEnabled())
        button->setChecked(true);
    refreshPreview();
}

void QMWidgetGalleryDialog::chosenWidgetChanged()
{
    const QMWidgetConfiguration* configuration = chosenConfiguration();
    if (!configuration)
        return;
    m_description->setText(configuration->description);
    // Only the sizes the widget comes in; the first of them unless the
    // chosen one is among them.
    QAbstractButton* checked = m_familyGroup->checkedButton();
    bool keep = false;
    for (QRadioButton* button : m_familyButtons) {
        const bool offered = configuration->supportedFamilies.contains(QMWidgetFamily(m_familyGroup->id(button)));
        button->setEnabled(offered);
        button->setVisible(offered);
        // If medium is checked and the next widget comes in small and large, keep stays false and
        // the first family of its list is checked below. If medium is offered, it stays.
        keep = keep || (offered && button == checked);
    }
    if (!keep) {
        if (QAbstractButton* first = m_familyGroup->button(int(configuration->supportedFamilies.first())))
            first->setChecked(true);
    }
    refreshPreview();
}

void QMWidgetGalleryDialog::refreshPreview()
{
    const QMWidgetConfiguration* configuration = chosenConfiguration();
    if (!configuration)
        return;
    const QMWidgetFamily family = chosenFamily();
    const QMWidgetContext context { family, QSizeF(QMWidgetFamilySize(family)) };
    // Holds the family by value, so a snapshot that comes later is drawn at the size it was asked
    // for. It also holds a bare this, so it may run only while the dialog exists.
    const auto place = [this, family](const QMWidgetTimelineItem& item) {
        delete m_preview;
        m_preview = item.makeView(family, m_previewFrame);
        const QSize size = QMWidgetFamilySize(family);
        // Centred in the frame: in one 400 wide, a preview 160 wide starts at (400 - 160) / 2 =
        // 120.
        m_preview->setGeometry(
            QRect(QPoint((m_previewFrame->width() - size.width()) / 2, (m_previewFrame->height() - size.height()) / 2),
                size));
        m_preview->show();
    };
    place(configuration->placeholder(context));
    // The gallery shows the widget on real data once its snapshot is in.
    const quint64 request = ++m_previewRequest;
    QPointer<QMWidgetGalleryDialog> self = this;
    configuration->snapshot(context, [self, request, place](QMWidgetTimelineItem item) {
        // Posted to the application object, so the view is made on the main thread whatever thread
        // the snapshot answers on. The dialog cannot be the receiver, as it may be gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [self, request, place, item] {
                // self is tested first, since it becomes null with the dialog and the request
                // number lives in there.
                if (self && self->m_previewRequest == request)
                    place(item);
            },
            Qt::QueuedConnection);
    });
}
