#pragma once
// A stored "Audio" record.

#include "_QMAudio.h"

#include <QUrl>

#include <functional>

class QMAudio : public _QMAudio {
public:
    QString momentType() override { return QStringLiteral("audio"); }

    static QMAudio* existingAudioWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);

    // Each audio embed of `text` in order, with the recording it names in
    // `context` (null when it does not resolve).
    static void enumerateEmbeddedAudiosInEntryText(
        const QString& text, platform::ManagedObjectContext* context,
        const std::function<void(qsizetype location, qsizetype length, const QUrl& url, QMAudio* audio)>& block);
};
