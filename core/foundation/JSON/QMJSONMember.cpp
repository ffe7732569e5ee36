// JSON object member look-ups for outside documents, where members may be missing or mistyped.
#include "core/foundation/JSON/QMJSONMember.h"

const nlohmann::json* QMJSONFindMember(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const nlohmann::json& QMJSONMember(const nlohmann::json& object, std::string_view key)
{
    static const nlohmann::json none;
    const nlohmann::json* found = QMJSONFindMember(object, key);
    return found ? *found : none;
}
