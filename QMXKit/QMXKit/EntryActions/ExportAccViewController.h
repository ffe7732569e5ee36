#pragma once
// The export sheet: a save panel (the desktop's file dialog in its own
// form, so the options can sit in it) with the format list under the file
// name and, for PDF, the style, size and paper of the text and the content
// switches of the PDF preferences. Choosing a format makes a new exporter
// of it and lets it set the panel's message and file type.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXJournalExporter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;
class QMXPresswickPDFExporter;
struct QMXExportPageSize;

class QMXKIT_TESTING_EXPORT ExportAccViewController : public QObject {
    Q_OBJECT
public:
    // `format` none: JSON.
    ExportAccViewController(QFileDialog* savePanel, std::optional<QMXExportFormat> format);
    ~ExportAccViewController() override;

    QFileDialog* savePanel() const { return m_savePanel.data(); }
    QWidget* view() const { return m_view.data(); }
    QComboBox* fileFormatButton() const { return m_fileFormatButton.data(); }
    QComboBox* styleButton() const { return m_styleButton.data(); }
    QComboBox* fontSizeButton() const { return m_fontSizeButton.data(); }
    QComboBox* paperButton() const { return m_paperButton.data(); }
    QWidget* pdfOptions() const { return m_pdfOptions.data(); }

    // The titles of the format list: the default format first.
    const QStringList& availableFileFormats() const { return m_availableFileFormats; }
    const std::shared_ptr<QMXJournalExporter>& selectedExporter() const { return m_selectedExporter; }
    // The selected exporter when it makes PDFs, else null.
    std::shared_ptr<QMXPresswickPDFExporter> presswickExporter() const;

    // 7, 8, 8.5, 9 … 21.
    static QList<double> avaliableFontSizes();
    static QStringList availableStyles();
    const QString& selectedStyle() const { return m_selectedStyle; }
    double selectedFontSize() const { return m_selectedFontSize; }

    // The page sizes of the page-size tags 0, 1, 2 (letter, half letter,
    // A4); none for another tag.
    static std::optional<QMXExportPageSize> pageSizeForTag(int tag);

    // The format list's choice became the selected exporter.
    void fileFormatChanged();
    // The style or size list changed: the PDF font follows.
    void fontStyleChanged();
    void configureSaveOptions();
    // The style and size lists from the PDF preferences' font (else the
    // user's editor font).
    void updateFromFontOnContext();
    // The PDF preferences' font from the style and size lists.
    void updateFontOnContext();

private:
    void buildView();

    QPointer<QFileDialog> m_savePanel;
    QPointer<QWidget> m_view;
    QPointer<QComboBox> m_fileFormatButton;
    QPointer<QComboBox> m_styleButton;
    QPointer<QComboBox> m_fontSizeButton;
    QPointer<QComboBox> m_paperButton;
    QPointer<QWidget> m_pdfOptions;
    QStringList m_availableFileFormats;
    std::shared_ptr<QMXJournalExporter> m_selectedExporter;
    QString m_selectedStyle;
    double m_selectedFontSize = 0;
    bool m_updatingFont = false;
};
