// Reading the X display ctest allotted a window test from its resource variable.
#include "platform/testsupport/AllottedDisplay.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace testsupport {

std::optional<std::string> displayOfAllotment(const char* allotment)
{
    if (!allotment)
        return std::nullopt;
    std::string_view text(allotment);
    constexpr std::string_view prefix = "id:x";
    if (!text.starts_with(prefix))
        return std::nullopt;
    text.remove_prefix(prefix.size());
    const std::string_view number = text.substr(0, text.find(','));
    if (number.empty() || number.size() > 6)
        return std::nullopt;
    for (const char c : number) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    return ":" + std::string(number);
}

void useAllottedDisplay()
{
    if (const std::optional<std::string> display = displayOfAllotment(std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS")))
        setenv("DISPLAY", display->c_str(), 1);
}

} // namespace testsupport
