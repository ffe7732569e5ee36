#pragma once
// Turns what was shared into the text and the attachments of a new entry:
// the input item's title and content text, a shared text file (UTF-8 or
// RTF), a web page's title, address and selection, and every provider's
// item as at most one temporary file, of which the photos, videos, audio
// and PDFs become attachments in the attachment context with previews,
// sorted by date (earliest first, undated ones last in the order they were
// made), and handed over once.
//
// The hand-over waits for everything of the pass: the text file and the
// web page too, so no text loaded late is lost. Data is only ever written
// as the data it is: a text that names a file is not a file handed over,
// and the file it names is never read. Once cancelled, a hand-over that
// comes later deletes the attachments it made instead of handing them over.
//
// Main thread only; providers call back on threads of their choice, the
// attachments are made on the attachment context's queue.

#include "share-extension/QMXShareItems.h"

#include "QMXKit/QuickEntry/QMXQuickEntryAttachment.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMAttachment;

namespace platform {
class ManagedObjectContext;
}

class QMXShareItemLoader : public std::enable_shared_from_this<QMXShareItemLoader> {
public:
    using HandOver
        = std::function<void(const QList<QMXQuickEntryAttachment>& attachments, const std::optional<QString>& text)>;

    // The fixed order in which a provider's types are tried.
    static const QStringList& loadedTypes();

    // `context` is a private-queue context on the shared store; it makes,
    // saves and deletes every attachment of the share. `temporaryFolder`
    // receives the temporary files (the process's when empty).
    static std::shared_ptr<QMXShareItemLoader> create(std::optional<QMXShareInputItem> item,
        std::shared_ptr<platform::ManagedObjectContext> context, QString temporaryFolder = {});

    const std::optional<QString>& text() const { return m_text; }
    const QList<QMXQuickEntryAttachment>& quickEntryAttachments() const { return m_quickEntryAttachments; }
    const std::shared_ptr<platform::ManagedObjectContext>& attachmentContext() const { return m_context; }

    // The whole pass: context text, text file, web page, then the items;
    // `handOver` runs once, on the main queue, when all of it has finished.
    void start(HandOver handOver);

    // Deletes the attachments handed over (and their pending media) and
    // saves; a pass that has not handed over yet deletes its own when it does.
    void deleteAttachments();
    bool isCancelled() const { return m_cancelled; }

    // One provider's item as a temporary file: none when it delivers
    // nothing usable or writing fails. On the main queue.
    static void loadItem(const QStringList& types, const std::shared_ptr<QMXShareItemProvider>& provider,
        const QString& temporaryFolder, std::function<void(std::optional<QUrl>)> completion);
    // A copy of the file in `folder` under its own name, made unique by the
    // file-name sequence ("photo (1).jpg").
    static std::optional<QUrl> copyToUniqueName(const QString& sourcePath, const QString& folder);

    // Joining texts as the steps do.
    static QString joinedContextText(
        const std::optional<QString>& current, const std::optional<QMXShareInputItem>& item);
    static QString webText(const QVariantMap& scriptResults);
    // The attachments by date, earliest first; undated ones after them; a
    // stable order otherwise.
    static QList<QMXQuickEntryAttachment> sortedByDate(QList<QMXQuickEntryAttachment> attachments);

private:
    QMXShareItemLoader(std::optional<QMXShareInputItem> item, std::shared_ptr<platform::ManagedObjectContext> context,
        QString temporaryFolder);

    void processSharedItemContextText();
    void processTextFiles();
    void processWebContent();
    void loadAllItems();
    void createQuickEntryAttachments(const QList<QPair<QMAttachment*, QUrl>>& pairs);
    void appendQuickEntryAttachment(QMXQuickEntryAttachment attachment);
    void enterPass();
    void leavePass();
    void handOver();

    std::optional<QMXShareInputItem> m_item;
    std::shared_ptr<platform::ManagedObjectContext> m_context;
    QString m_temporaryFolder;
    std::optional<QString> m_text;
    QList<QMXQuickEntryAttachment> m_quickEntryAttachments;
    QList<QMXQuickEntryAttachment> m_accumulator;
    HandOver m_handOver;
    int m_passCount = 0;
    bool m_handedOver = false;
    bool m_cancelled = false;
};
