// Audio titles taken from file names and metadata.

#include "QMCore/Attachments/QMAudio.h"

namespace {
constexpr qsizetype kAudioTitleMaximumLength = 50;
}

void QMAudio::addTitleFrom(const QString& text)
{
    setTitle(text.left(kAudioTitleMaximumLength));
}
