#pragma once
// What the feature flags of an entry are computed from: the facts of an
// entry's content that its features depend on. The entry entity fills one
// from its photos, location, attachments, body and marks when it saves, so
// this computation needs nothing of the store.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct QMEntryFeatureContent {
    struct Photo {
        QString type; // the attachment's type text, e.g. "jpeg", "gif"
        bool isSketch = false; // the photo is a sketch
    };

    QList<Photo> photos;
    bool hasLocation = false;
    std::optional<QString> locationUserLabel; // meaningful only with a location
    int audioCount = 0;
    int videoCount = 0;
    int pdfAttachmentCount = 0;
    std::optional<QByteArray> richTextJSON; // the body as rich-text JSON (UTF-8), when the entry has one
    bool isPinned = false;
    std::optional<QString> entryType; // the entry's type text, when it has one
    // The developer preference dev_shouldUseDevTestFeatureFlag as the caller
    // read it (once per save for a batch of entries); read afresh when unset.
    std::optional<bool> devTestFlag;
};
