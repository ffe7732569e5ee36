// The legacy import summary: entries and photos in, duplicates skipped, failures and Show Errors.
#include "Quillmark/Migration/QMXDataMigrationFinishedSheetController.h"

#include "Quillmark/Migration/QMXDataMigrationErrorsSheetController.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the import summary and leads on to the list of failures. The constructor only lays out
// the label and buttons; the counts and entryErrors are plain public fields that the owner fills
// afterwards, and they are read when showEvent calls windowDidLoad, which writes summaryText into
// the label. OK just ends the sheet, while Show Errors copies entryErrors into a new errors sheet,
// ends this one and begins the new one on the same parent window.
QMXDataMigrationFinishedSheetController::QMXDataMigrationFinishedSheetController(QWidget* parent)
    : platform::Sheet(parent)
    , m_importFinishedLabel(new QLabel(this))
    , m_showErrorsButton(new QPushButton(
          QMMainLocalizedString(QStringLiteral("Show Errors"), QStringLiteral("Button of the migration summary")),
          this))
    , m_okButton(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("QMXDataMigrationFinishedSheetController"));
    auto* title = new QLabel(
        QMMainLocalizedString(QStringLiteral("Import Finished"), QStringLiteral("Title of the migration summary")),
        this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_importFinishedLabel->setWordWrap(true);
    m_importFinishedLabel->setMinimumWidth(380);
    m_okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_showErrorsButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(m_importFinishedLabel);
    column->addLayout(buttons);
    connect(m_okButton, &QPushButton::clicked, this, [this] { clickedOK(); });
    connect(m_showErrorsButton, &QPushButton::clicked, this, [this] { clickedShowErrors(); });
}

QMXDataMigrationFinishedSheetController::~QMXDataMigrationFinishedSheetController() = default;

// The first sentence is there even when both counts are 0, the other two only when they have
// something to report. With 1 entry, 2 photos, 3 duplicates and no errors the English text is "1
// entry and 2 photos have been imported. 3 additional duplicate entries were detected and not
// imported."
QString QMXDataMigrationFinishedSheetController::summaryText() const
{
    QStringList sentences;
    const QString counted = QStringLiteral("Migration summary: imported entries and photos");
    // A translation may swap %1 and %2; the two-argument arg call fills both in one pass and does
    // not rescan inserted text.
    sentences.append(QMMainLocalizedString(QStringLiteral("%1 and %2 have been imported."), counted)
                         .arg(QMMainLocalizedCount(importedEntriesCount, QStringLiteral("%d entry"),
                                  QStringLiteral("%d entries"), counted),
                             QMMainLocalizedCount(importedPhotosCount, QStringLiteral("%d photo"),
                                 QStringLiteral("%d photos"), counted)));
    if (ignoredDuplicateCount > 0)
        sentences.append(QMMainLocalizedCount(ignoredDuplicateCount,
            QStringLiteral("%d additional duplicate entry was detected and not imported."),
            QStringLiteral("%d additional duplicate entries were detected and not imported."),
            QStringLiteral("Migration summary: skipped duplicates")));
    if (!entryErrors.isEmpty())
        sentences.append(
            QMMainLocalizedCount(entryErrors.size(), QStringLiteral("%d entry had errors and could not be imported."),
                QStringLiteral("%d entries had errors and could not be imported."),
                QStringLiteral("Migration summary: failed entries")));
    return sentences.join(QLatin1Char(' '));
}

void QMXDataMigrationFinishedSheetController::windowDidLoad()
{
    m_importFinishedLabel->setText(summaryText());
    m_showErrorsButton->setVisible(!entryErrors.isEmpty());
}

void QMXDataMigrationFinishedSheetController::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the text and the button are settled first;
    // a sheet shown again reads the fields afresh.
    windowDidLoad();
    platform::Sheet::showEvent(event);
}

void QMXDataMigrationFinishedSheetController::clickedOK()
{
    endSheet(platform::ModalResponseOK);
}

void QMXDataMigrationFinishedSheetController::clickedShowErrors()
{
    QWidget* parentWindow = parentWidget() ? parentWidget()->window() : nullptr;
    if (!isSheetOpen() || !parentWindow)
        return;
    // The errors sheet lives until its own sheet has ended.
    auto* errors = new QMXDataMigrationErrorsSheetController(parentWindow);
    // Handed over before endSheet, because the owner may dispose of this sheet once it has ended;
    // after that call only the two locals are used.
    errors->setErrorsByURL(entryErrors);
    endSheet(platform::ModalResponseOK);
    // An errors sheet that did not begin is released here, as its end handler cannot be counted
    // on.
    if (!errors->beginSheet(parentWindow, [errors](platform::ModalResponse) { errors->deleteLater(); }))
        errors->deleteLater();
}
