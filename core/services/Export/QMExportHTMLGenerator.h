#pragma once
// Builds one HTML document of a list of entries: the entries are read on a
// private child context of `context` (oldest first, in batches of 10),
// rendered by the text renderer and put into the document template
// ("pdf-export.html", a format whose three "%@" receive an empty text, the
// entries and an empty text). Generation runs on the global user-initiated
// queue; the completion is called there, inside the child context's queue.
//
// QMExportHTMLGeneratorMac supplies the templates from the core bundle.

#include "qmcoreservices_export.h"
#include "core/services/Export/QMTextRenderer.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMEntry;
class QMLocationFormatter;
class QMWeatherFormatter;

class QMCORESERVICES_EXPORT QMExportHTMLGenerator : public std::enable_shared_from_this<QMExportHTMLGenerator> {
public:
    using CancellationBlock = std::function<bool()>;
    using CompletionBlock = std::function<void(const QString& document)>;

    // A QMExportHTMLGeneratorMac with the three values.
    static std::shared_ptr<QMExportHTMLGenerator> htmlGeneratorWithContext(platform::ManagedObjectContext* context,
        std::shared_ptr<QMTextRenderer> textRenderer, std::shared_ptr<QMWeatherFormatter> weatherFormatter);

    // `context` must outlive every generation.
    QMExportHTMLGenerator(platform::ManagedObjectContext* context, std::shared_ptr<QMTextRenderer> textRenderer,
        std::shared_ptr<QMWeatherFormatter> weatherFormatter);
    virtual ~QMExportHTMLGenerator();

    platform::ManagedObjectContext* context() const { return m_context; }
    const std::shared_ptr<QMTextRenderer>& textRenderer() const { return m_textRenderer; }
    const std::shared_ptr<QMWeatherFormatter>& weatherFormatter() const { return m_weatherFormatter; }

    virtual QUrl htmlTemplateURL() const { return {}; }
    virtual QUrl contentBlockTemplateURL() const { return {}; }
    virtual QUrl metainfoBlockTemplateURL() const { return {}; }
    virtual QUrl styleURL() const { return {}; }
    virtual std::shared_ptr<QMLocationFormatter> locationFormatter() const;

    // Returns at once. A cancellation answering true gives the empty text.
    void generateHTMLForEntryIDs(
        const QList<platform::ManagedObjectID>& entryIDs, CancellationBlock cancellation, CompletionBlock completion);

    // Place and weather of `entry` joined by a bullet in the template at
    // `templateURL`; none when the entry has neither.
    static std::optional<QString> generateMetainfoHTMLBlockForEntry(QMEntry* entry,
        const QMLocationFormatter& locationFormatter, const QMWeatherFormatter& weatherFormatter,
        const QUrl& templateURL);

    // The document of already rendered entries in the template at `templateURL`.
    static QString documentFromTemplate(const QUrl& templateURL, const QString& renderedEntries);

protected:
    QString documentTitle() const { return m_documentTitle; }
    QString documentFooter() const { return m_documentFooter; }

private:
    platform::ManagedObjectContext* m_context;
    std::shared_ptr<QMTextRenderer> m_textRenderer;
    std::shared_ptr<QMWeatherFormatter> m_weatherFormatter;
    QString m_documentTitle = QStringLiteral("");
    QString m_documentFooter = QStringLiteral("");
};

class QMCORESERVICES_EXPORT QMExportHTMLGeneratorMac : public QMExportHTMLGenerator {
public:
    using QMExportHTMLGenerator::QMExportHTMLGenerator;

    QUrl htmlTemplateURL() const override;
    QUrl contentBlockTemplateURL() const override;
    QUrl metainfoBlockTemplateURL() const override;
    QUrl styleURL() const override;
    // A new formatter on each call.
    std::shared_ptr<QMLocationFormatter> locationFormatter() const override;
};
