#pragma once
// The object store's generated-class test model: the hand-written recording class over its generated base.
#include "_QMTestRecording.h"

class QMTestRecording : public _QMTestRecording {
public:
    QString kind() const override { return QStringLiteral("recording"); }
};
