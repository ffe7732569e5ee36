#pragma once
// The values of one entry of a legacy journal package, as read by the
// importer.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class QMJournalEntryFile {
public:
    QDateTime creationDate;
    QDateTime entryPropertiesLastSaved;
    bool isStarred = false;
    QString string; // the text
    QString uuid;   // the legacy identifier
    std::optional<QVariantMap> weather;  // legacy property-list keys
    std::optional<QVariantMap> location;
    QStringList tags;
    std::optional<QVariantMap> music;
    std::optional<QVariantMap> activity;
    QUrl publishURL;
    std::optional<QString> photoIdentifier; // the file's photo, when it has one
};
