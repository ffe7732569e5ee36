#pragma once
// The applications of the desktop that open a kind of file ("pdf", "json",
// "txt"), the default one first with a separator under it; rebuilt every
// time the list opens, so it follows newly installed applications. Choosing
// one asks the producer for the real file and opens it there.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXDesktopApplications.h"

#include <QMenu>
#include <QUrl>

#include <functional>

class QMXKIT_TESTING_EXPORT QMXMenuOpenWithFile : public QMenu {
    Q_OBJECT
public:
    using FileCompletion = std::function<void(const QUrl& file)>;
    using ProduceFile = std::function<void(QMXMenuOpenWithFile* menu, FileCompletion completion)>;
    // Opens the file in the application; false when it could not start.
    using Opener = std::function<bool(const QMXDesktopApplication& application, const QString& filePath)>;

    explicit QMXMenuOpenWithFile(const QString& fileType, QWidget* parent = nullptr);
    static QMXMenuOpenWithFile* menuForPDF(QWidget* parent = nullptr)
    {
        return new QMXMenuOpenWithFile(QStringLiteral("pdf"), parent);
    }
    static QMXMenuOpenWithFile* menuForJSON(QWidget* parent = nullptr)
    {
        return new QMXMenuOpenWithFile(QStringLiteral("json"), parent);
    }
    static QMXMenuOpenWithFile* menuForTXT(QWidget* parent = nullptr)
    {
        return new QMXMenuOpenWithFile(QStringLiteral("txt"), parent);
    }

    const QString& mimeType() const { return m_mimeType; }
    void setProduceFile(ProduceFile produce) { m_produceFile = std::move(produce); }
    bool hasProduceFile() const { return bool(m_produceFile); }

    // The applications of the type, the default first (empty: none).
    QList<QMXDesktopApplication> appURLs() const;
    QString defaultURL() const;
    // Rebuilds the list.
    void menuNeedsUpdate();
    void itemSelected(QAction* item);
    void fileProduced(const QUrl& file, const QMXDesktopApplication& application);

    // How a file reaches the chosen application; the desktop by default.
    static void setOpener(Opener opener);
    // Where the applications come from; the desktop's files by default.
    static void setApplicationSource(std::function<QList<QMXDesktopApplication>(const QString& mimeType)> source,
        std::function<QString(const QString& mimeType)> defaultSource);

private:
    QString m_mimeType;
    ProduceFile m_produceFile;
};
