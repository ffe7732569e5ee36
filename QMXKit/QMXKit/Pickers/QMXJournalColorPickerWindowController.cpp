// The journal colour grid in a borderless window at a screen point, closing on choice or foreign
// keys.
#include "QMXKit/Pickers/QMXJournalColorPickerWindowController.h"

#include "QMXKit/Pickers/QMXJournalColorOptionsView.h"

#include "core/entities/Journals/QMJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

QMXJournalColorPickerWindowController::QMXJournalColorPickerWindowController(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_optionsView(new QMXJournalColorOptionsView(this))
{
    setObjectName(QStringLiteral("journalColorPicker"));
    setAccessibleName(m_optionsView->accessibleName());
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_optionsView);
    setFocusProxy(m_optionsView);
    connect(m_optionsView, &QMXJournalColorOptionsView::activated, this, [this] { close(); });
}

QMXJournalColorPickerWindowController::~QMXJournalColorPickerWindowController()
{
    // A picker deleted while open (its parent went away) still answers.
    windowWillClose();
}

void QMXJournalColorPickerWindowController::showColorOptionsAtScreenOrigin(const QPoint& origin, QWidget* parentWindow)
{
    m_parentWindow = parentWindow;
    adjustSize();
    move(origin);
    show();
    raise();
    activateWindow();
    m_optionsView->setFocus(Qt::PopupFocusReason);
}

void QMXJournalColorPickerWindowController::showEvent(QShowEvent* event)
{
    // Each showing starts without a choice.
    m_optionsView->setSelectedColor(std::nullopt);
    QWidget::showEvent(event);
}

void QMXJournalColorPickerWindowController::keyPressEvent(QKeyEvent* event)
{
    // The grid took the keys it uses; any other closes without a choice.
    Q_UNUSED(event);
    close();
}

void QMXJournalColorPickerWindowController::closeEvent(QCloseEvent* event)
{
    windowWillClose();
    m_parentWindow = nullptr;
    QWidget::closeEvent(event);
}

void QMXJournalColorPickerWindowController::windowWillClose()
{
    if (std::exchange(m_closed, true))
        return;
    const std::optional<QColor> chosen = m_optionsView->selectedColor();
    if (m_journal && chosen) {
        if (platform::ManagedObjectContext* context = m_journal->managedObjectContext()) {
            QMJournal* journal = m_journal;
            const bool save = m_autoSaveContextOnClose;
            const QColor color = *chosen;
            // A failed save leaves the colour in the context for its next save.
            context->perform([journal, context, color, save] {
                journal->setColor(color);
                if (save)
                    (void)context->save();
            });
        }
    }
    if (m_pickedColorHandler)
        m_pickedColorHandler(chosen);
}
