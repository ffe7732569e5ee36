#pragma once
// Everything a wire record needs to take part in JSON coding: the decoders,
// the encoders, the presets and the lenient and ISO-8601 field wrappers.

#include "core/model/SyncRecords/Coding/ISO8601Date.h"
#include "core/model/SyncRecords/Coding/Lenient.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
