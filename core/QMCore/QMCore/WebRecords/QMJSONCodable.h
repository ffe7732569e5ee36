#pragma once
// Everything a wire record needs to take part in JSON coding: the decoders,
// the encoders, the presets and the lenient and ISO-8601 field wrappers.

#include "QMCore/WebRecords/ISO8601Date.h"
#include "QMCore/WebRecords/Lenient.h"
#include "QMCore/WebRecords/QMJSONCoding.h"
#include "QMCore/WebRecords/QMJSONDecoding.h"
#include "QMCore/WebRecords/QMJSONEncoding.h"
