#pragma once
// Turning a thrown exception into a call of a handler, for code that must
// report failures as values (the encryption service makes errors of them).

#include "qmcorefoundation_export.h"
#include <exception>
#include <functional>

class QMCOREFOUNDATION_EXPORT QMObjc {
public:
    // Runs `block`; when it throws, calls `handler` once with the exception
    // (a std::runtime_error "Unknown exception" for a throw of another type)
    // and returns normally. Without a throw `handler` is not called.
    static void tryCatch(const std::function<void()>& block, const std::function<void(const std::exception&)>& handler);
};
