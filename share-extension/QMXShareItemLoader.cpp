// Loading what was shared into an entry's text and attachments: files, texts, web pages, previews,
// sorted by date and handed over once.
#include "share-extension/QMXShareItemLoader.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"
#include "core/foundation/Text/QMTextPrefix.h"
#include "core/foundation/Files/QMFileNaming.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Support/Threadsafe.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/text/RTFReader.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Turns a shared input item into one text and a list of attachments with previews. start() runs
// the text steps first and then the items; work that finishes later is bracketed by enterPass()
// and leavePass(), and the leave that brings the count to zero triggers handOver(). Providers and
// the video cover generator call back elsewhere, so their results hop to the main queue before
// touching m_text, m_accumulator or the count, which have no lock. Attachment objects are created,
// saved, dated and deleted inside blocks run by m_context. Callbacks hold the loader weakly, so
// the caller must keep its shared pointer until the hand-over, or the hand-over never comes.
void warn(const QString& message)
{
    QMXLogWarn("%@", message);
}

// A fresh temporary path in `folder` (the process's when empty).
std::optional<QString> freshTemporaryPath(const QString& folder)
{
    // Either call can fail, for instance when the folder cannot be written to; callers take the
    // missing path as "no file" and carry on with the share.
    const QMResult<QString> path = folder.isEmpty() ? tempFilePath() : tempFilePathInDirectory(folder);
    if (!path)
        return std::nullopt;
    return *path;
}

// The path with its extension replaced; the fresh file itself is removed.
std::optional<QUrl> writeWithExtension(
    const QString& folder, const QString& extension, const std::function<bool(const QString& path)>& write)
{
    const std::optional<QString> fresh = freshTemporaryPath(folder);
    if (!fresh)
        return std::nullopt;
    const QFileInfo info(*fresh);
    // Only the unique base name is wanted. completeBaseName() drops just the last extension, so a
    // fresh "x1.tmp" with extension "jpg" becomes "x1.jpg" in the same folder.
    QFile::remove(*fresh);
    const QString path = info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + extension);
    // The writer reports its own failure, as it alone knows the reason; here a false result only
    // means that there is no URL.
    if (!write(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

QString errorText(const QFile& file)
{
    return file.errorString();
}

QImage photoPreview(const QUrl& url)
{
    QImageReader reader(url.toLocalFile());
    // Applies the orientation stored in the photo, after scaling. The 50 x 50 box is square, so a
    // picture turned by a quarter still fits it.
    reader.setAutoTransform(true);
    // The size is asked of the reader before the picture is decoded, so a file that is no readable
    // image ends here with an empty preview.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // Scaling while reading avoids holding the full picture where the format supports it. 4000 x
    // 2000 becomes 50 x 25; 5000 x 20 would become 50 x 0, which expandedTo() raises to 50 x 1 so
    // that the size stays valid.
    reader.setScaledSize(size.scaled(QSize(50, 50), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage thumbnail = reader.read();
    // Shown at 50 x 50 points.
    return thumbnail.isNull() ? QImage() : thumbnail;
}

QImage pdfPreview(const QUrl& url)
{
    const QMResult<std::shared_ptr<platform::PdfDocument>> document
        = platform::PdfDocument::openFile(url.toLocalFile());
    // A document that cannot be opened or has no pages gives an empty image; the attachment is
    // still listed, just without a preview.
    if (!document || (*document)->pageCount() < 1)
        return {};
    return (*document)->renderPageFitting(0, QSize(100, 100));
}

} // namespace

// The order decides what loadItem() asks for, since it takes the first type a provider conforms
// to. With the file URL in front, a PDF given as a file is copied under its own name; as PDF data
// it would be written under a temporary name.
const QStringList& QMXShareItemLoader::loadedTypes()
{
    static const QStringList types { platform::TypeIdentifier::FileURL, platform::TypeIdentifier::PDF,
        platform::TypeIdentifier::URL, platform::TypeIdentifier::Image };
    return types;
}

QMXShareItemLoader::QMXShareItemLoader(std::optional<QMXShareInputItem> item,
    std::shared_ptr<platform::ManagedObjectContext> context, QString temporaryFolder)
    : m_item(std::move(item))
    , m_context(std::move(context))
    , m_temporaryFolder(std::move(temporaryFolder))
{
}

// The constructor is private so that a loader is always owned by a shared pointer: the steps call
// weak_from_this(), which yields an empty pointer otherwise, and their callbacks would then do
// nothing. For the same reason make_shared cannot be used here.
std::shared_ptr<QMXShareItemLoader> QMXShareItemLoader::create(std::optional<QMXShareInputItem> item,
    std::shared_ptr<platform::ManagedObjectContext> context, QString temporaryFolder)
{
    return std::shared_ptr<QMXShareItemLoader>(
        new QMXShareItemLoader(std::move(item), std::move(context), std::move(temporaryFolder)));
}

void QMXShareItemLoader::start(HandOver handOver)
{
    // Stored before the steps begin, because the last leavePass() reads it.
    m_handOver = std::move(handOver);
    // Held for the pass itself, so the hand-over waits for every step.
    enterPass();
    // Runs to its end at once, so the text file and web page callbacks find the context text
    // already in m_text.
    processSharedItemContextText();
    processTextFiles();
    processWebContent();
    loadAllItems();
    leavePass();
}

// A step enters before it starts its asynchronous work, while another pass is still open. Entering
// later could let the count reach zero too early.
void QMXShareItemLoader::enterPass()
{
    ++m_passCount;
}

// Must be called exactly once for each enterPass(), on failure too: a missing call would hold the
// hand-over back forever. With one text file shared the count goes 1 (start), 2 (text), 3 (items),
// 2 when start() returns, and reaches 0 once text and items are done.
void QMXShareItemLoader::leavePass()
{
    if (--m_passCount == 0)
        handOver();
}

QString QMXShareItemLoader::joinedContextText(
    const std::optional<QString>& current, const std::optional<QMXShareInputItem>& item)
{
    // Empty parts are skipped so that no stray blank lines appear: title "A" and content "B" give
    // "A", a blank line and "B", while a missing title gives just "B".
    QStringList texts;
    if (current && !current->isEmpty())
        texts.append(*current);
    if (item) {
        if (item->attributedTitle && !item->attributedTitle->isEmpty())
            texts.append(*item->attributedTitle);
        if (item->attributedContentText && !item->attributedContentText->isEmpty())
            texts.append(*item->attributedContentText);
    }
    // The cut comes after joining, so the limit covers the separators as well. With nothing to
    // join the result is an empty string, not a missing one.
    return QMTextPrefixOfUnits(texts.join(QStringLiteral("\n\n")), QMEditorEditingDelegate::maximumTextLength);
}

void QMXShareItemLoader::processSharedItemContextText()
{
    m_text = joinedContextText(m_text, m_item);
}

void QMXShareItemLoader::processTextFiles()
{
    if (!m_item || m_item->attachments.isEmpty())
        return;
    // Only the first provider is looked at; a text file further down the list adds nothing to the
    // text here.
    const std::shared_ptr<QMXShareItemProvider> provider = m_item->attachments.first();
    if (!provider->hasItemConformingToTypeIdentifier(platform::TypeIdentifier::Text))
        return;
    // Asked before loading, because the callback receives bare bytes that do not tell RTF from
    // plain text.
    const bool isRTF = provider->hasItemConformingToTypeIdentifier(platform::TypeIdentifier::RTF);
    enterPass();
    std::weak_ptr<QMXShareItemLoader> weak = weak_from_this();
    provider->loadItemForTypeIdentifier(platform::TypeIdentifier::Text, [weak, isRTF](const QVariant& item) {
        // The completion may run on any thread, while m_text and the pass count belong to the main
        // one.
        platform::DispatchQueue::main().async([weak, isRTF, item] {
            const std::shared_ptr<QMXShareItemLoader> self = weak.lock();
            if (!self)
                return;
            // Something other than data, such as a URL or an invalid item, leaves the text as it
            // was; the pass is still left below.
            if (item.typeId() == QMetaType::QByteArray) {
                const QByteArray data = item.toByteArray();
                if (isRTF) {
                    // The file's text replaces the context text instead of being added to it. RTF
                    // that cannot be read keeps the context text, whereas bytes that are not UTF-8
                    // clear it further down.
                    if (const std::optional<QString> plain = platform::RTFReader::plainText(data))
                        self->m_text = QMTextPrefixOfUnits(*plain, QMEditorEditingDelegate::maximumTextLength);
                } else {
                    // Stateful: a character cut at the end of what was
                    // read is left out, not taken for bad text.
                    QStringDecoder decoder(QStringDecoder::Utf8);
                    const QString decoded = decoder.decode(data);
                    if (decoder.hasError())
                        self->m_text = std::nullopt;
                    else
                        self->m_text = QMTextPrefixOfUnits(decoded, QMEditorEditingDelegate::maximumTextLength);
                }
            }
            self->leavePass();
        });
    });
}

// Builds the parts in a fixed order, separated by blank lines. Title "T", address "u" and a
// selection of the lines "a" and "b" give "T", "u" and then "> a" and "> b" as one quoted block.
QString QMXShareItemLoader::webText(const QVariantMap& results)
{
    QStringList parts;
    const auto textOf = [&results](const QString& key) -> std::optional<QString> {
        const QVariant value = results.value(key);
        // Checked by type and not converted, so a number or a missing key adds no part.
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    if (const std::optional<QString> title = textOf(QStringLiteral("title")))
        parts.append(*title);
    if (const std::optional<QString> url = textOf(QStringLiteral("URL")))
        parts.append(*url);
    if (const std::optional<QString> selection = textOf(QStringLiteral("selection"))) {
        QStringList lines;
        // Blank lines inside the selection get the mark too, which keeps the quotation in one
        // block.
        for (const QString& line : selection->split(QLatin1Char('\n')))
            lines.append(QStringLiteral("> %1").arg(line));
        // Splitting an empty string still gives one empty line, which would come out as a lone ">
        // "; hence the separate case.
        parts.append(selection->isEmpty() ? QString() : lines.join(QLatin1Char('\n')));
    }
    return parts.join(QStringLiteral("\n\n"));
}

void QMXShareItemLoader::processWebContent()
{
    if (!m_item)
        return;
    std::shared_ptr<QMXShareItemProvider> provider;
    // The first provider with a property list wins; later ones are not read for text.
    for (const std::shared_ptr<QMXShareItemProvider>& candidate : m_item->attachments) {
        if (candidate->hasItemConformingToTypeIdentifier(QMXPropertyListTypeIdentifier)) {
            provider = candidate;
            break;
        }
    }
    if (!provider)
        return;
    enterPass();
    std::weak_ptr<QMXShareItemLoader> weak = weak_from_this();
    provider->loadItemForTypeIdentifier(QMXPropertyListTypeIdentifier, [weak](const QVariant& item) {
        platform::DispatchQueue::main().async([weak, item] {
            const std::shared_ptr<QMXShareItemLoader> self = weak.lock();
            if (!self)
                return;
            // toMap() on an item that is no dictionary gives an empty map, so this lookup is
            // harmless before the types are checked on the next line.
            const QVariant results = item.toMap().value(QMXJavaScriptPreprocessingResultsKey);
            if (item.typeId() == QMetaType::QVariantMap && results.typeId() == QMetaType::QVariantMap) {
                const QString web = webText(results.toMap());
                // The page goes in front of the text gathered so far: page text "T" and content
                // "c" give "T", a blank line and "c". A text that was cleared counts as empty.
                if (!web.isEmpty())
                    self->m_text = web + QStringLiteral("\n\n") + self->m_text.value_or(QString());
            }
            // Left whether or not the results were usable, since the pass was entered before
            // loading.
            self->leavePass();
        });
    });
}

std::optional<QUrl> QMXShareItemLoader::copyToUniqueName(const QString& sourcePath, const QString& folder)
{
    const QFileInfo source(sourcePath);
    // The name is split at the last dot, so "a.tar.gz" asks for a free name for "a.tar" and gets
    // "gz" back afterwards.
    const QString name = qm_nextFileNameWithPrefix(source.completeBaseName(), folder);
    const QString extension = source.suffix();
    const QString target = QDir(folder).filePath(extension.isEmpty() ? name : name + QLatin1Char('.') + extension);
    QFile file(sourcePath);
    // QFile::copy() does not overwrite: if the target exists after all, the copy fails and the
    // shared item is dropped with a warning.
    if (!file.copy(target)) {
        warn(QStringLiteral("Unable to copy shared item to temp url in preparation for importing attachment: ")
            + errorText(file));
        return std::nullopt;
    }
    return QUrl::fromLocalFile(target);
}

void QMXShareItemLoader::loadItem(const QStringList& types, const std::shared_ptr<QMXShareItemProvider>& provider,
    const QString& temporaryFolder, std::function<void(std::optional<QUrl>)> completion)
{
    QString type;
    for (const QString& candidate : types) {
        if (provider->hasItemConformingToTypeIdentifier(candidate)) {
            type = candidate;
            break;
        }
    }
    if (type.isEmpty()) {
        // Posted instead of called directly, so the completion never runs before loadItem() has
        // returned, whichever way it ends.
        platform::DispatchQueue::main().async([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    // Shared with a callback on a thread of the provider's choice, hence the lock around the list.
    // Only its first entry is passed on.
    auto urls = std::make_shared<Threadsafe<QList<QUrl>>>(QList<QUrl>());
    provider->loadItemForTypeIdentifier(
        type, [type, temporaryFolder, urls, completion = std::move(completion)](const QVariant& item) {
            std::optional<QUrl> written;
            if (item.typeId() == QMetaType::QUrl) {
                const QUrl url = item.toUrl();
                // A web link conforms to the URL type and so arrives here, but there is nothing to
                // copy; it yields no file.
                if (!url.isLocalFile()) {
                    warn(QStringLiteral(
                             "Unable to copy shared item to temp url in preparation for importing attachment: ")
                        + QStringLiteral("%1 is not a file").arg(url.toString()));
                } else {
                    const std::optional<QString> fresh = freshTemporaryPath(temporaryFolder);
                    if (fresh) {
                        // The fresh path serves only to find the folder, which also covers an
                        // empty `temporaryFolder`. The copy then keeps the source's own name
                        // instead of a temporary one.
                        const QString folder = QFileInfo(*fresh).absolutePath();
                        QFile::remove(*fresh);
                        written = copyToUniqueName(url.toLocalFile(), folder);
                    }
                }
            } else if (item.typeId() == QMetaType::QImage) {
                const QImage image = item.value<QImage>();
                // The image has already been decoded, so its former format is unknown; it is
                // encoded as JPEG at the highest quality setting.
                written = writeWithExtension(temporaryFolder, QStringLiteral("jpg"), [&image](const QString& path) {
                    if (image.save(path, "JPEG", 100))
                        return true;
                    warn(QStringLiteral(
                             "Unable to write image data to temp url in preparation for importing attachment: ")
                        + QStringLiteral("the image cannot be encoded as JPEG"));
                    return false;
                });
            } else if (item.typeId() == QMetaType::QByteArray) {
                // Data is written as the data it is; a text naming a file is
                // not that file, which stays unread.
                if (const std::optional<QString> extension = platform::preferredFileExtensionForType(type)) {
                    // The extension follows the type that was asked for, so data loaded as PDF
                    // gets the PDF extension. A type with no preferred extension produces no file.
                    const QByteArray data = item.toByteArray();
                    written = writeWithExtension(temporaryFolder, *extension, [&data](const QString& path) {
                        QFile file(path);
                        // NewOnly refuses to open an existing file, and a short write counts as
                        // failure, so a truncated file never becomes an attachment.
                        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(data) == data.size())
                            return true;
                        warn(QStringLiteral(
                                 "Unable to write media data to temp URL in preparation for importing attachment: ")
                            + file.errorString());
                        return false;
                    });
                }
            }
            if (written)
                urls->access([&written](QList<QUrl>& list) { list.append(*written); });
            const QList<QUrl> list = urls->read();
            std::optional<QUrl> first = list.isEmpty() ? std::nullopt : std::optional<QUrl>(list.first());
            // Reached on failure as well, with no URL; loadAllItems() counts on one completion per
            // provider.
            platform::DispatchQueue::main().async([completion, first] { completion(first); });
        });
}

void QMXShareItemLoader::loadAllItems()
{
    // One pass covers the whole step, from the first provider to the creation of the attachments;
    // individual attachments enter passes of their own.
    enterPass();
    const QList<std::shared_ptr<QMXShareItemProvider>> providers
        = m_item ? m_item->attachments : QList<std::shared_ptr<QMXShareItemProvider>>();
    auto files = std::make_shared<QList<QUrl>>();
    // Counts providers that have not answered, with or without a file. Of three providers where
    // one delivers nothing, it goes 3, 2, 1, 0 and `files` ends with two URLs. Both values are
    // touched on the main queue only, so they need no lock.
    auto remaining = std::make_shared<int>(static_cast<int>(providers.size()));
    std::weak_ptr<QMXShareItemLoader> weak = weak_from_this();
    const auto allLoaded = [weak, files] {
        const std::shared_ptr<QMXShareItemLoader> self = weak.lock();
        if (!self)
            return;
        // Without a context no attachment can be made, but the text is still handed over.
        if (files->isEmpty() || !self->m_context) {
            self->leavePass();
            return;
        }
        std::shared_ptr<platform::ManagedObjectContext> context = self->m_context;
        // The objects belong to the context and must be made on its queue; the block holds the
        // context itself, so it outlives a loader released meanwhile.
        context->perform([weak, context, files] {
            QMAttachment::createAttachmentsFromFilteredContentsWithPendingData(
                *files, nullptr, *context, [weak](QMAttachment::AttachmentFilePairs pairs) {
                    // On the main queue.
                    if (const std::shared_ptr<QMXShareItemLoader> self = weak.lock()) {
                        self->createQuickEntryAttachments(pairs);
                        // Must follow the line above: the video covers still being made have
                        // entered their passes by then, so this leave cannot end the count too
                        // early.
                        self->leavePass();
                    }
                });
        });
    };
    if (providers.isEmpty()) {
        // With no providers the countdown would never reach zero, so the end of the step is posted
        // directly.
        platform::DispatchQueue::main().async(allLoaded);
        return;
    }
    for (const std::shared_ptr<QMXShareItemProvider>& provider : providers) {
        loadItem(loadedTypes(), provider, m_temporaryFolder, [files, remaining, allLoaded](std::optional<QUrl> url) {
            // In the order the providers finish.
            if (url)
                files->append(*url);
            if (--*remaining == 0)
                allLoaded();
        });
    }
}

// Closes the pass that createQuickEntryAttachments() entered for this attachment, so call it only
// from there and once per attachment. The order of arrival does not matter much, as handOver()
// sorts by date.
void QMXShareItemLoader::appendQuickEntryAttachment(QMXQuickEntryAttachment attachment)
{
    m_accumulator.append(std::move(attachment));
    leavePass();
}

void QMXShareItemLoader::createQuickEntryAttachments(const QList<QPair<QMAttachment*, QUrl>>& pairs)
{
    std::weak_ptr<QMXShareItemLoader> weak = weak_from_this();
    for (const auto& [attachment, url] : pairs) {
        enterPass();
        if (dynamic_cast<QMPhoto*>(attachment)) {
            appendQuickEntryAttachment(QMXQuickEntryAttachment(attachment, photoPreview(url)));
        } else if (dynamic_cast<QMVideo*>(attachment)) {
            // The cover is made asynchronously, so this entry may be appended after those that
            // follow it in the list. A failed cover gives an empty image and the video is kept.
            QMVideoCoverGenerator::sharedGenerator().generateCoverImage(
                url, QSize(100, 100), 0.0, [weak, attachment](QMResult<QImage> cover) {
                    QImage image = cover ? *cover : QImage();
                    platform::DispatchQueue::main().async([weak, attachment, image] {
                        if (const std::shared_ptr<QMXShareItemLoader> self = weak.lock())
                            self->appendQuickEntryAttachment(QMXQuickEntryAttachment(attachment, image));
                    });
                });
        } else if (dynamic_cast<QMAudio*>(attachment)) {
            appendQuickEntryAttachment(QMXQuickEntryAttachment(attachment));
        } else if (dynamic_cast<QMPDFAttachment*>(attachment)) {
            appendQuickEntryAttachment(QMXQuickEntryAttachment(attachment, pdfPreview(url)));
        } else {
            // Other kinds get no entry, but their pass has to be closed all the same.
            leavePass();
        }
    }
}

// Reads dates from managed objects, so call it on the queue of their context, as handOver() does.
// An entry without an attachment counts as undated. Entries dated none, day 3, day 1, none come
// out as day 1, day 3, none, none.
QList<QMXQuickEntryAttachment> QMXShareItemLoader::sortedByDate(QList<QMXQuickEntryAttachment> attachments)
{
    std::stable_sort(
        attachments.begin(), attachments.end(), [](const QMXQuickEntryAttachment& a, const QMXQuickEntryAttachment& b) {
            const QDateTime left = a.attachment ? a.attachment->date() : QDateTime();
            const QDateTime right = b.attachment ? b.attachment->date() : QDateTime();
            // An undated left side is never smaller, even against another undated one. Two undated
            // entries therefore compare as equal, which the sort requires and which keeps their
            // order.
            if (!left.isValid())
                return false;
            if (!right.isValid())
                return true;
            return left < right;
        });
    return attachments;
}

void QMXShareItemLoader::handOver()
{
    if (m_handedOver)
        return;
    // Set before anything else happens, so the result goes out at most once.
    m_handedOver = true;
    const QList<QMXQuickEntryAttachment> accumulated = std::exchange(m_accumulator, {});
    // deleteAttachments() works on m_quickEntryAttachments, so what this pass made is moved there
    // first. The callback given to start() is not called in this case.
    if (m_cancelled) {
        // The sheet is gone: nothing made for it stays in the store.
        m_quickEntryAttachments = accumulated;
        deleteAttachments();
        return;
    }
    QList<QMXQuickEntryAttachment> sorted = accumulated;
    if (m_context) {
        // Waits for the context's queue, which is why the local list may be captured by reference.
        // The attachments are saved before the receiver sees them.
        m_context->performAndWait([this, &sorted] {
            saveIfPossible(*m_context);
            sorted = sortedByDate(sorted);
        });
    }
    // Stored before the callback runs, so a receiver that cancels from inside it finds the
    // attachments to delete.
    m_quickEntryAttachments = sorted;
    if (m_handOver)
        m_handOver(m_quickEntryAttachments, m_text);
}

void QMXShareItemLoader::deleteAttachments()
{
    // Set even when there is nothing to delete yet: a pass still running sees it in handOver() and
    // removes its own attachments.
    m_cancelled = true;
    // Emptying the list first means that a second call cannot delete the same objects again.
    const QList<QMXQuickEntryAttachment> attachments = std::exchange(m_quickEntryAttachments, {});
    if (!m_context)
        return;
    m_context->performAndWait([this, &attachments] {
        for (const QMXQuickEntryAttachment& entry : attachments) {
            if (QMAttachment* attachment = entry.attachment) {
                // Comes before deleteObject(), while the attachment is still a live object that
                // can find its media.
                attachment->removePendingMedia();
                m_context->deleteObject(attachment);
            }
        }
        saveIfPossible(*m_context);
    });
}
