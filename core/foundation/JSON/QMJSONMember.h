#pragma once
// Member look-ups of JSON objects for the readers of outside documents
// (server replies, records, files), where any member may be missing and any
// value may have another type than the one expected.

#include "qmcorefoundation_export.h"
#include <nlohmann/json.hpp>

#include <string_view>

// The member `key` of `object`, or nullptr when `object` is not an object or
// has no such member (a member that is there and null answers that null).
QMCOREFOUNDATION_EXPORT const nlohmann::json* QMJSONFindMember(const nlohmann::json& object, std::string_view key);

// The member `key` of `object`, or a null value when `object` is not an
// object or has no such member, so look-ups chain through missing levels.
QMCOREFOUNDATION_EXPORT const nlohmann::json& QMJSONMember(const nlohmann::json& object, std::string_view key);
