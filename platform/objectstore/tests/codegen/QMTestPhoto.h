#pragma once
#include "_QMTestPhoto.h"

class QMTestPhoto : public _QMTestPhoto {
public:
    QString kind() const override { return QStringLiteral("photo"); }
};
