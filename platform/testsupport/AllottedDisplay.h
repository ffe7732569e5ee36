#pragma once
// The X display ctest gave a window test. scripts/xvfb-run-tests.sh runs an
// X server and a window manager per display and offers them to ctest as
// resources of type "displays" named "x<number>"; a test asking for one
// (qm_add_test's XVFB) gets it as
// CTEST_RESOURCE_GROUP_0_DISPLAYS="id:x<number>,slots:1".

#include <optional>
#include <string>

namespace testsupport {

// ":<number>" for an allotment of that form; nothing for none or another.
std::optional<std::string> displayOfAllotment(const char* allotment);

// Points DISPLAY at the display ctest gave this process, when it gave one;
// the programs a test starts inherit it.
void useAllottedDisplay();

} // namespace testsupport
