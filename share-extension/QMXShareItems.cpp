// The shared input item and its providers: command-line files, links, standard-input text and web
// page results.
#include "share-extension/QMXShareItems.h"

#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"
#include "core/foundation/Text/QMTextPrefix.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QFile>
#include <QFileInfo>

// Answers type requests for one shared thing, from a fixed list of typed items or from a file read
// on demand, and builds the input item of a command line out of such providers. The factories fill
// in the parts: a link or web page has one fixed item, while a file has its URL as a fixed item
// plus a path and type for its bytes. Both the type query and the load try fixed items first and
// the file second, so they must keep the same matching rule. Loading answers on a global queue
// from copies, so the provider need not outlive the call.
QMXFixedShareItemProvider::QMXFixedShareItemProvider(QList<std::pair<QString, QVariant>> items)
    : m_items(std::move(items))
{
}

bool QMXFixedShareItemProvider::hasItemConformingToTypeIdentifier(const QString& type) const
{
    for (const auto& [itemType, item] : m_items) {
        // Conformance runs from the stored type to the one asked for: a plain text item answers a
        // request for text, but not the other way round.
        if (itemType == type || platform::typeConformsTo(itemType, type))
            return true;
    }
    // Empty for links and web pages, which have no file behind them.
    if (!m_fileType.isEmpty())
        return m_fileType == type || platform::typeConformsTo(m_fileType, type);
    return false;
}

void QMXFixedShareItemProvider::loadItemForTypeIdentifier(const QString& type, Completion completion)
{
    QVariant found;
    for (const auto& [itemType, item] : m_items) {
        if (itemType == type || platform::typeConformsTo(itemType, type)) {
            found = item;
            break;
        }
    }
    // The bytes are read only if no fixed item matched. For a PDF file, asking for a file URL
    // gives the URL, and asking for PDF reads the data.
    const bool readFile = !found.isValid() && !m_filePath.isEmpty()
        && (m_fileType == type || platform::typeConformsTo(m_fileType, type));
    platform::DispatchQueue::global().async(
        [found, readFile, path = m_filePath, fileType = m_fileType, completion = std::move(completion)] {
            // Also the way out when nothing matched: `found` is then invalid and tells the caller
            // that there is no item.
            if (!readFile) {
                completion(found);
                return;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                completion(QVariant());
                return;
            }
            // A plain text file is read no further than an entry can hold; an
            // RTF file (markup around the text) no further than its ceiling.
            const bool rtf = platform::typeConformsTo(fileType, platform::TypeIdentifier::RTF);
            const bool text = platform::typeConformsTo(fileType, platform::TypeIdentifier::Text);
            if (rtf)
                completion(QVariant(file.read(QMXShareRTFFileReadLimit)));
            else if (text)
                completion(QVariant(file.read(QMUTF8BytesForUnits(QMEditorEditingDelegate::maximumTextLength))));
            else
                completion(QVariant(file.readAll()));
        });
}

std::shared_ptr<QMXShareItemProvider> QMXFixedShareItemProvider::forFile(const QString& path)
{
    // Made absolute at once, so that the later read does not depend on the working directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto provider = std::make_shared<QMXFixedShareItemProvider>(
        QList<std::pair<QString, QVariant>> { { platform::TypeIdentifier::FileURL, QUrl::fromLocalFile(absolute) } });
    provider->m_filePath = absolute;
    // A file of unknown type is offered as plain data, so it is not mistaken for text; its file
    // URL still works.
    provider->m_fileType = platform::typeOfFile(absolute).value_or(platform::TypeIdentifier::Data);
    return provider;
}

std::shared_ptr<QMXShareItemProvider> QMXFixedShareItemProvider::forLink(const QUrl& url)
{
    return std::make_shared<QMXFixedShareItemProvider>(
        QList<std::pair<QString, QVariant>> { { platform::TypeIdentifier::URL, url } });
}

std::shared_ptr<QMXShareItemProvider> QMXFixedShareItemProvider::forWebPage(const QVariantMap& scriptResults)
{
    // The results sit one level down under their key, which is where the loader's web page step
    // looks for them.
    const QVariantMap item { { QMXJavaScriptPreprocessingResultsKey, scriptResults } };
    return std::make_shared<QMXFixedShareItemProvider>(
        QList<std::pair<QString, QVariant>> { { QMXPropertyListTypeIdentifier, item } });
}

QMXShareInputItem QMXShareInputItemFromCommandLine(const QMXShareCommandLine& commandLine)
{
    QMXShareInputItem item;
    QStringList texts;
    if (!commandLine.standardInputText.isEmpty())
        texts.append(commandLine.standardInputText);
    for (const QString& argument : commandLine.arguments) {
        const QUrl url(argument);
        // A scheme of one letter is a Windows drive: "C:/a.txt" parses with scheme "c" and "a.txt"
        // with none, so both are paths, while "https" has five letters and is a link.
        const bool isPath = url.scheme().size() <= 1;
        if (isPath || url.isLocalFile()) {
            const QString path = isPath ? argument : url.toLocalFile();
            // Folders and paths that do not exist are left out without a message, and they are not
            // tried as links either.
            if (QFileInfo(path).isFile())
                item.attachments.append(QMXFixedShareItemProvider::forFile(path));
            continue;
        }
        if (url.isValid()) {
            item.attachments.append(QMXFixedShareItemProvider::forLink(url));
            // A link adds both a provider and a line of text. Standard input "hi" followed by a
            // file and a link gives two providers and a content text of two lines, "hi" and the
            // link.
            texts.append(url.toString());
        }
    }
    if (commandLine.webPage)
        item.attachments.append(QMXFixedShareItemProvider::forWebPage(*commandLine.webPage));
    // Without texts the content stays unset instead of becoming an empty string.
    if (!texts.isEmpty())
        item.attributedContentText = texts.join(QLatin1Char('\n'));
    return item;
}
