#pragma once
// Everything a wire record needs to take part in JSON coding: the decoders,
// the encoders, the presets and the lenient and ISO-8601 field wrappers.

#include "QMCore/SyncRecords/ISO8601Date.h"
#include "QMCore/SyncRecords/Lenient.h"
#include "QMCore/SyncRecords/QMJSONCoding.h"
#include "QMCore/SyncRecords/QMJSONDecoding.h"
#include "QMCore/SyncRecords/QMJSONEncoding.h"
