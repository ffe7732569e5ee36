#pragma once
// Everything a wire record needs to take part in JSON coding: the decoders,
// the encoders, the presets and the lenient and ISO-8601 field wrappers.

#include "QMCore/SyncRecords/Coding/ISO8601Date.h"
#include "QMCore/SyncRecords/Coding/Lenient.h"
#include "QMCore/SyncRecords/Coding/QMJSONCoding.h"
#include "QMCore/SyncRecords/Coding/QMJSONDecoding.h"
#include "QMCore/SyncRecords/Coding/QMJSONEncoding.h"
