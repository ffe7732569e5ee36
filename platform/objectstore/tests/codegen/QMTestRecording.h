#pragma once
#include "_QMTestRecording.h"

class QMTestRecording : public _QMTestRecording {
public:
    QString kind() const override { return QStringLiteral("recording"); }
};
