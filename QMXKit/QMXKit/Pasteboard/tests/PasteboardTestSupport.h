#pragma once
// Files, pasteboards and promised files for the paste and drop tests: a
// scratch folder with files of given sizes and kinds, a window to show
// sheets over, and a promise receiver that writes its files when the test
// says so.

#include "platform/testsupport/TestHome.h"
#include "platform/ui/FilePromise.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace pasteboardtest {

inline QString scratchFile(const QString& folder, const QString& name, qint64 bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.resize(bytes);
    return path;
}

inline QString imageFile(const QString& folder, const QString& name, QSize size = QSize(40, 30))
{
    const QString path = QDir(folder).filePath(name);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path);
    return path;
}

// Writes the named files into the destination when deliver() is called,
// reporting each through the reader on the executor it was given.
class FakePromiseReceiver : public platform::FilePromiseReceiver {
public:
    FakePromiseReceiver(QStringList names, QByteArray contents = QByteArrayLiteral("promised"))
        : m_names(std::move(names))
        , m_contents(std::move(contents))
    {
    }
    QStringList fileTypes() const override { return {}; }
    QStringList fileNames() const override { return m_names; }
    void receivePromisedFiles(const QString& destinationFolder, platform::Executor executor, Reader reader) override
    {
        m_folder = destinationFolder;
        m_executor = std::move(executor);
        m_reader = std::move(reader);
        ++requests;
    }
    // Writes and reports the files (a name in `missing` is reported
    // without being written, as a failed delivery).
    void deliver(const QStringList& missing = {})
    {
        for (const QString& name : m_names) {
            const QString path = QDir(m_folder).filePath(name);
            if (!missing.contains(name)) {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write(m_contents);
            }
            const Reader reader = m_reader;
            m_executor([reader, path] { reader(QUrl::fromLocalFile(path), std::nullopt); });
        }
    }
    const QString& folder() const { return m_folder; }
    int requests = 0;

private:
    QStringList m_names;
    QByteArray m_contents;
    QString m_folder;
    platform::Executor m_executor;
    Reader m_reader;
};

} // namespace pasteboardtest
