#pragma once
// What is shared with the share target: one input item with an optional
// title, an optional content text and a list of item providers, each able
// to deliver its content under one or more type identifiers. A provider
// delivers, on a thread of its choice, a URL (QUrl), an image (QImage),
// data (QByteArray) or a dictionary (QVariantMap), or nothing (an invalid
// QVariant).
//
// The program's own providers: a file handed over on the command line
// (delivered as its file URL under public.file-url and as data under its
// own type), a link (a URL under public.url), standard-input text, and the
// results of a web page (a dictionary under com.apple.property-list).

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

inline const QString QMXPropertyListTypeIdentifier = QStringLiteral("com.apple.property-list");
// The key of a web page's script results in a property-list item.
inline const QString QMXJavaScriptPreprocessingResultsKey
    = QStringLiteral("NSExtensionJavaScriptPreprocessingResultsKey");

class QMXShareItemProvider {
public:
    using Completion = std::function<void(const QVariant& item)>;
    virtual ~QMXShareItemProvider() = default;

    virtual bool hasItemConformingToTypeIdentifier(const QString& type) const = 0;
    // Calls the completion exactly once, on any thread.
    virtual void loadItemForTypeIdentifier(const QString& type, Completion completion) = 0;
};

struct QMXShareInputItem {
    std::optional<QString> attributedTitle;
    std::optional<QString> attributedContentText;
    QList<std::shared_ptr<QMXShareItemProvider>> attachments;
};

// How much of a shared RTF file is read: its text with room for markup.
inline constexpr qint64 QMXShareRTFFileReadLimit = qint64(64) << 20;

// A provider that answers with fixed items by type, on a global queue.
class QMXFixedShareItemProvider : public QMXShareItemProvider {
public:
    // Types in the order they are listed; each with its item.
    explicit QMXFixedShareItemProvider(QList<std::pair<QString, QVariant>> items);

    bool hasItemConformingToTypeIdentifier(const QString& type) const override;
    void loadItemForTypeIdentifier(const QString& type, Completion completion) override;

    // A file handed over as a file: its file URL under public.file-url, and
    // its bytes, read when asked for, under its own type and the types that
    // type conforms to. A text file's bytes are read no further than the
    // longest entry text needs (QMUTF8BytesForUnits), an RTF file's no
    // further than QMXShareRTFFileReadLimit.
    static std::shared_ptr<QMXShareItemProvider> forFile(const QString& path);
    static std::shared_ptr<QMXShareItemProvider> forLink(const QUrl& url);
    static std::shared_ptr<QMXShareItemProvider> forWebPage(const QVariantMap& scriptResults);

private:
    QList<std::pair<QString, QVariant>> m_items;
    QString m_filePath;
    QString m_fileType;
};

// The input item of a command line: files (paths or file URLs) become file
// providers in order; other URLs become link providers, and their text is
// also the content text (one per line) so that a shared link is never
// lost; `standardInputText`, when not empty, comes first in the content
// text. A web page (title, address, selection) is one more provider.
struct QMXShareCommandLine {
    QStringList arguments;
    QString standardInputText;
    std::optional<QVariantMap> webPage;
    // The first option the share does not take; nothing else is read then.
    std::optional<QString> unknownOption;
};
QMXShareInputItem QMXShareInputItemFromCommandLine(const QMXShareCommandLine& commandLine);
