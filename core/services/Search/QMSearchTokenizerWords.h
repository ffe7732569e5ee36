#pragma once
// Word segmentation of ASCII text for the search tokenizer, without ICU: the
// same ranges ICU's root word rules give for ASCII text without a colon
// between letters (such a colon joins them in some languages' rules).

#include <cstdint>

// Length of the leading run of ASCII bytes.
int32_t QMSearchTokenizerASCIIPrefix(const char* bytes, int32_t length);

// End of the range that starts at `from` (< length): a run of letters, digits
// and underscores, joined across "." or "'" between two letters and across
// ".", "'", "," or ";" between two digits; CR LF together; a run of spaces;
// else one byte.
int32_t QMSearchTokenizerASCIIRangeEnd(const char* bytes, int32_t length, int32_t from);
