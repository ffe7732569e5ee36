// The launcher's text helpers: a string list as failure messages show it, a property list's string
// value, and path joining.
#include "LauncherText.h"

namespace launcher {

// Builds the text in one pass: the separator goes before an element, so no comma is left after the
// last one. An empty list gives "(\n)".
std::string describeStringList(const std::vector<std::string>& list)
{
    std::string text = "(";
    for (size_t index = 0; index < list.size(); ++index) {
        text += index == 0 ? "\n    \"" : ",\n    \"";
        for (char c : list[index]) {
            // A quote or backslash inside an element gets a backslash before it, so that an
            // element's end stays recognisable: a"b is shown as "a\"b".
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += '"';
    }
    text += "\n)";
    return text;
}

// Decodes from left to right in a single pass and never looks at its own output again, so
// "&amp;lt;" gives "&lt;" and not "<".
static std::string unescapeXML(const std::string& text)
{
    std::string result;
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '&') {
            result += text[index];
            continue;
        }
        static const std::pair<const char*, char> entities[]
            = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
        bool replaced = false;
        for (const auto& [entity, character] : entities) {
            const std::string name(entity);
            if (text.compare(index, name.size(), name) == 0) {
                result += character;
                // The loop's own step adds the last one: for "&lt;" at index 5 the index becomes
                // 8, and the next round starts at 9.
                index += name.size() - 1;
                replaced = true;
                break;
            }
        }
        // An ampersand that begins none of the five names is kept, and the characters after it are
        // copied as they stand, so "&#38;" comes out unchanged.
        if (!replaced)
            result += '&';
    }
    return result;
}

// Searches the text without parsing the XML: the first matching key element counts, at whatever
// depth it stands. An empty result can mean a missing key, a value of another type or an empty
// string.
std::string plistStringValue(const std::string& plist, const std::string& key)
{
    const std::string keyElement = "<key>" + key + "</key>";
    const size_t keyAt = plist.find(keyElement);
    if (keyAt == std::string::npos)
        return {};
    size_t position = keyAt + keyElement.size();
    // Only white space may stand between the key and its value. At the end of the text the
    // comparison below simply fails.
    while (position < plist.size()
        && (plist[position] == ' ' || plist[position] == '\t' || plist[position] == '\n' || plist[position] == '\r'))
        ++position;
    const std::string open = "<string>";
    if (plist.compare(position, open.size(), open) != 0)
        return {};
    position += open.size();
    const size_t end = plist.find("</string>", position);
    if (end == std::string::npos)
        return {};
    return unescapeXML(plist.substr(position, end - position));
}

std::string appendPathComponent(const std::string& path, const std::string& component)
{
    // An empty path adds no slash, so the result stays relative: "" and "a" give "a", while
    // "/opt/" and "a" give "/opt/a".
    if (path.empty())
        return component;
    if (path.back() == '/')
        return path + component;
    return path + "/" + component;
}

} // namespace launcher
