#pragma once
// "diagnostics.txt": the system facts, the store's statistics with the
// account state, and the caller's titled sections, as plain text.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"

#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

class QMStoreStack;

class QMCORESERVICES_TESTING_EXPORT QMDiagnosticSummaryFileGenerator : public QMDiagnosticFileGenerator {
public:
    // The separator line of this file (28 hyphens).
    static const QString& separator();

    QString fileName() const override { return QStringLiteral("diagnostics.txt"); }
    QString className() const override { return QStringLiteral("QMDiagnosticSummaryFileGenerator"); }
    // Writes the sections as UTF-8; the write error otherwise.
    QMStatus generateFileAtURL(const QUrl& url) override;

    // The store whose statistics are listed; none leaves the journal section
    // as its heading only. Thread-safe.
    std::shared_ptr<QMStoreStack> dataModel() const;
    void setDataModel(std::shared_ptr<QMStoreStack> dataModel);
    // Title -> body. Thread-safe.
    QMap<QString, QString> customSections() const;
    void setCustomSections(const QMap<QString, QString>& sections);

    QString generateSystemSection() const;
    // Reads the store in a private context of its own, blocking until done.
    QString generateJournalSection() const;
    QString generateCustomSection() const;
    // Appends `section` to `target`, with a blank line between two non-empty
    // texts.
    static void appendSection(const QString& section, QString& target);
    // The whole file's text.
    QString summaryText() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<QMStoreStack> m_dataModel;
    QMap<QString, QString> m_customSections;
};
