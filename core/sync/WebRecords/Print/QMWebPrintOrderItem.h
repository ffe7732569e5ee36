#pragma once
// What the print service holds for one printed book of an order: its
// cover file, its body file and its page count. A file is the service's
// digest, storage path and URL, carried as text and never parsed here
// (the upload client checks a URL before it sends anything to it).

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/sync/WebRecords/QMRecordHashing.h"

#include <QString>

#include <optional>

struct QMWebPrintOrderFile {
    static constexpr const char* jsonTypeName = "QMWebPrintOrderFile";

    std::optional<QString> md5;
    std::optional<QString> path;
    std::optional<QString> url;

    static constexpr auto jsonFields()
    {
        using F = QMWebPrintOrderFile;
        return std::make_tuple(
            QMJSONField { "md5", &F::md5 }, QMJSONField { "path", &F::path }, QMJSONField { "url", &F::url });
    }

    bool operator==(const QMWebPrintOrderFile&) const = default;
};

inline size_t qHash(const QMWebPrintOrderFile& file, size_t seed = 0)
{
    return QMHashRecordFields(seed, file.md5, file.path, file.url);
}

struct QMWebPrintOrderItem {
    static constexpr const char* jsonTypeName = "QMWebPrintOrderItem";

    std::optional<QMWebPrintOrderFile> coverFile;
    std::optional<QMWebPrintOrderFile> bodyFile;
    std::optional<qint64> pageCount;

    static constexpr auto jsonFields()
    {
        using I = QMWebPrintOrderItem;
        return std::make_tuple(QMJSONField { "coverFile", &I::coverFile }, QMJSONField { "bodyFile", &I::bodyFile },
            QMJSONField { "pageCount", &I::pageCount });
    }

    bool operator==(const QMWebPrintOrderItem&) const = default;
};

inline size_t qHash(const QMWebPrintOrderItem& item, size_t seed = 0)
{
    return QMHashRecordFields(seed, item.coverFile, item.bodyFile, item.pageCount);
}
