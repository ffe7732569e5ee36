#include "QMXKit/EditorView/QMXEntryEditorViewForPDF.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMCore/PDFContext/QMPDFContext.h"

void QMXUseEntryEditorViewForPDFs()
{
    QMPDFContext::setDefaultEntryViewGenerator([]() -> std::shared_ptr<QMEntryView> {
        return std::make_shared<QMXEntryEditorView>();
    });
}
