#include "LauncherText.h"

namespace launcher {

bool isValidUTF8(const std::string& text)
{
    size_t index = 0;
    while (index < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[index]);
        size_t length = 0;
        unsigned long codePoint = 0;
        if (lead < 0x80) {
            ++index;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (index + length > text.size())
            return false;
        for (size_t next = 1; next < length; ++next) {
            const unsigned char byte = static_cast<unsigned char>(text[index + next]);
            if ((byte & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static const unsigned long minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < minimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

std::string describeStringList(const std::vector<std::string>& list)
{
    std::string text = "(";
    for (size_t index = 0; index < list.size(); ++index) {
        text += index == 0 ? "\n    \"" : ",\n    \"";
        for (char c : list[index]) {
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += '"';
    }
    text += "\n)";
    return text;
}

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
                index += name.size() - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += '&';
    }
    return result;
}

std::string plistStringValue(const std::string& plist, const std::string& key)
{
    const std::string keyElement = "<key>" + key + "</key>";
    const size_t keyAt = plist.find(keyElement);
    if (keyAt == std::string::npos)
        return {};
    size_t position = keyAt + keyElement.size();
    while (position < plist.size() && (plist[position] == ' ' || plist[position] == '\t' || plist[position] == '\n'
                                       || plist[position] == '\r'))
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
    if (path.empty())
        return component;
    if (path.back() == '/')
        return path + component;
    return path + "/" + component;
}

} // namespace launcher
