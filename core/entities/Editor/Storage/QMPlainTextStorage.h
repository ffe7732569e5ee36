#pragma once
// A text storage that keeps every edited character in the storage's default
// font and paragraph style: pasted text in another font or paragraph style
// takes the defaults, while its other attributes (a colour, a link) stay.
//
// Thread: as QMTextStorage.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"

class QMCOREENTITIES_TESTING_EXPORT QMPlainTextStorage : public QMTextStorage {
public:
    using QMTextStorage::QMTextStorage;

protected:
    void fixAttributesInRange(Range range) override;
};
