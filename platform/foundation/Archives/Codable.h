#pragma once
// An object that a keyed archive can store. A class also needs a factory
// registered under its className() (KeyedArchive::registerClass) before an
// archive holding it can be decoded.

#include "platform_foundation_export.h"
#include <QString>

namespace platform {

class KeyedArchiver;

class PLATFORM_FOUNDATION_EXPORT Codable {
public:
    virtual ~Codable() = default;

    // The name the archive stores; stable across versions of the program.
    virtual QString className() const = 0;

    // Writes the object's state with the archiver's encode…() calls.
    virtual void encode(KeyedArchiver& archiver) const = 0;
};

} // namespace platform
