#pragma once
// What a batch of picked, dropped or shared items hands to attachment
// creation: a file, bytes with their type identifier, or a photo-library
// asset.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <variant>

struct QMAttachmentURLContents {
    QUrl url;
    QString type;
    QString displayName;
};

struct QMAttachmentDataContents {
    QByteArray data;
    QString type;
};

struct QMAttachmentAssetContents {
    QString localIdentifier;
};

using QMAttachmentSourceContents = std::variant<QMAttachmentURLContents, QMAttachmentDataContents, QMAttachmentAssetContents>;
