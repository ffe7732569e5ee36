#pragma once
// The abstract parent of the test model's attachments.

#include "_QMTestAttachment.h"

class QMTestAttachment : public _QMTestAttachment {
public:
    // What kind of attachment this is, to show that sub-entities come back
    // as their own classes.
    virtual QString kind() const = 0;
};
