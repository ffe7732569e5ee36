#pragma once
// The language the search tokenizer folds a text for, found once per text.
// Every snippet tokenizes its entry again, and finding the language of a
// whole entry costs more than the rest of tokenizing it: languages are kept
// by a 64-bit fingerprint of the text's bytes, so an entry's language
// is found when it is indexed and again only once its text changes.

#include <cstdint>
#include <string>

// The language code ("tr", "fi": no region or script) the language
// identifier reliably finds in the UTF-8 text; empty when it finds none.
std::string QMSearchTokenizerTextLanguage(const char* bytes, int32_t length);
// How many times the language identifier has run, on every thread.
long long QMSearchTokenizerLanguageDetections();
// Whether tokenizing the UTF-8 text may ask for its language: it holds an
// "I", a colon or a character beyond ASCII. Text without any of them is
// folded and split the same in every language.
bool QMSearchTokenizerMayAskLanguage(const char* bytes, int32_t length);
