#pragma once
// Raises a PDF context's debug-log indentation by one for a scope and lowers
// it again on every way out.

#include "core/services/PDFContext/QMPDFContext.h"

class QMPDFLogIndent {
public:
    explicit QMPDFLogIndent(QMPDFContext& context)
        : m_context(context)
    {
        m_context.state().currentLogIndentLevel += 1;
    }
    ~QMPDFLogIndent() { m_context.state().currentLogIndentLevel -= 1; }
    QMPDFLogIndent(const QMPDFLogIndent&) = delete;
    QMPDFLogIndent& operator=(const QMPDFLogIndent&) = delete;

private:
    QMPDFContext& m_context;
};
