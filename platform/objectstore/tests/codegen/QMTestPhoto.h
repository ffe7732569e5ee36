#pragma once
// The object store's generated-class test model: the hand-written photo class over its generated base.
#include "_QMTestPhoto.h"

class QMTestPhoto : public _QMTestPhoto {
public:
    QString kind() const override { return QStringLiteral("photo"); }
};
