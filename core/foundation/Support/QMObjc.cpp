// Turning a thrown exception into a call of a handler, for code that reports failures as values.
#include "core/foundation/Support/QMObjc.h"

#include <stdexcept>

void QMObjc::tryCatch(const std::function<void()>& block, const std::function<void(const std::exception&)>& handler)
{
    try {
        block();
    } catch (const std::exception& exception) {
        if (handler)
            handler(exception);
    } catch (...) {
        if (handler)
            handler(std::runtime_error("Unknown exception"));
    }
}
