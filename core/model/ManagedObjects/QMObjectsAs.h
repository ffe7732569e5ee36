#pragma once
// Turning fetch results, relationship sets and notification object sets into
// lists of one entity class: objectsAs<QMTag>(result->objects). Objects of
// other classes are left out, the container's order is kept.

#include "platform/objectstore/codegen/GeneratedAccessors.h"

// The generated entity accessors use the same template; the core calls it
// under this shorter name.
using platform::generated::objectsAs;
