#pragma once
// The base class of the system's stored entities.

#include "platform/objectstore/context/ManagedObject.h"

class QMManagedObject : public platform::ManagedObject {
};
