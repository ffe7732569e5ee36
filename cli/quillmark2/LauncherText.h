#pragma once
// Small text helpers of the launcher, which links nothing of the system.

#include <string>
#include <vector>

namespace launcher {

// "(\n    \"a\",\n    \"b\"\n)": a list of strings as the failure message shows it.
std::string describeStringList(const std::vector<std::string>& list);
// The <string> that follows <key>name</key> in an XML property list; empty when absent.
std::string plistStringValue(const std::string& plist, const std::string& key);
// Appends a path component with one slash between.
std::string appendPathComponent(const std::string& path, const std::string& component);

} // namespace launcher
