#pragma once
// A stored "Video" record.

#include "_QMVideo.h"

class QMVideo : public _QMVideo {
public:
    QString momentType() override { return QStringLiteral("video"); }

    static QMVideo* existingVideoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);
};
