#pragma once
// Helpers shared by the archive tests: writing files and small archives,
// reading files back.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <zip.h>

#include <utility>
#include <vector>

namespace ziptest {

inline void writeFileCreatingDirectories(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes an archive of the given entries (name, content), deflated in the
// library's default way; a name ending in "/" is a folder entry.
inline void writeArchive(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    for (const auto& [name, content] : entries) {
        if (name.endsWith('/')) {
            ASSERT_GE(zip_dir_add(archive, name.constData(), 0), 0) << name.constData();
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        ASSERT_GE(zip_file_add(archive, name.constData(), source, 0), 0) << name.constData();
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

} // namespace ziptest
