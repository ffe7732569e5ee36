// What every export format shares: the sheet's message and type, exporting, and telling the user
// the file is ready.
#include "QMXKit/EntryActions/QMXJournalExporter.h"

#include "QMXKit/EntryActions/QMXExporter.h"
#include "QMXKit/EntryActions/QMXPresswickPDFExporter.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "platform/ui/CommandRouter.h"

// Supplies what the export formats have in common: the window their sheets go on, the factory that
// turns a format into its exporter, and the titles and file extensions. The format value ties
// these together: a title from the sheet's list is turned back into a format, and the factory
// builds the exporter for it. The chosen window is held in a QPointer, so one that is destroyed in
// the meantime reads as null, and the main window of that moment is used instead.
QWidget* QMXJournalExporter::presentationWindow() const
{
    return m_presentationWindow ? m_presentationWindow.data() : platform::CommandRouter::mainWindow();
}

std::shared_ptr<QMXJournalExporter> QMXMakeExporter(QMXExportFormat format)
{
    switch (format) {
    case QMXExportFormat::json:
        return std::make_shared<QMXExporterJSON>();
    case QMXExportFormat::pdf:
        return std::make_shared<QMXPresswickPDFExporter>();
    case QMXExportFormat::txt:
        return std::make_shared<QMXExporterTXT>();
    case QMXExportFormat::csv:
        return std::make_shared<QMXExporterCSV>();
    }
    // Reached only by a value outside the four enumerators. With no default label, the compiler
    // can warn about an enumerator added later without a case.
    return nullptr;
}

// QMXExportFormatFromTitle searches this list, so a format left out here can't be found by its
// title.
QList<QMXExportFormat> QMXAllExportFormats()
{
    return { QMXExportFormat::json, QMXExportFormat::pdf, QMXExportFormat::txt, QMXExportFormat::csv };
}

QString QMXExportMenuTitle(QMXExportFormat format)
{
    switch (format) {
    case QMXExportFormat::json:
        return QMXKitLocalizedString(QStringLiteral("JSON"), QStringLiteral("Export 'JSON' option."));
    case QMXExportFormat::pdf:
        return QMXKitLocalizedString(QStringLiteral("PDF"), QStringLiteral("Export 'PDF' option."));
    case QMXExportFormat::txt:
        return QMXKitLocalizedString(
            QStringLiteral("Plain Text / Markdown"), QStringLiteral("Export 'Plain Text / Markdown' option."));
    case QMXExportFormat::csv:
        return QMXKitLocalizedString(QStringLiteral("CSV"), QStringLiteral("Export 'CSV' option."));
    }
    return {};
}

QString QMXExportFormatTitle(QMXExportFormat format)
{
    switch (format) {
    case QMXExportFormat::json:
        return QMXKitLocalizedString(
            QStringLiteral("JSON (.zip)"), QStringLiteral("Menu item to export to JSON format in a zip file."));
    case QMXExportFormat::pdf:
        return QMXKitLocalizedString(
            QStringLiteral("PDF (.pdf)"), QStringLiteral("Menu item to export to PDF format."));
    case QMXExportFormat::txt:
        return QMXKitLocalizedString(QStringLiteral("Plain Text / Markdown (.zip)"),
            QStringLiteral("Menu item to export to Plain Text / Markdown format in a zip file."));
    case QMXExportFormat::csv:
        return QMXKitLocalizedString(
            QStringLiteral("CSV (.zip)"), QStringLiteral("Menu item to export to CSV format in a zip file."));
    }
    return {};
}

// Matches the localized sheet titles exactly, not the submenu titles: in English "PDF (.pdf)"
// gives pdf, while "PDF" gives nullopt. The title must come from the language in use now.
std::optional<QMXExportFormat> QMXExportFormatFromTitle(const QString& title)
{
    for (QMXExportFormat format : QMXAllExportFormats()) {
        if (QMXExportFormatTitle(format) == title)
            return format;
    }
    return std::nullopt;
}

QString QMXExportFileExtension(QMXExportFormat format)
{
    // Everything but PDF is an archive here, so a new format gets "zip" unless this line is
    // changed.
    return format == QMXExportFormat::pdf ? QStringLiteral("pdf") : QStringLiteral("zip");
}
