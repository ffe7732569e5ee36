#pragma once
// The plain text of an RTF document (files and shared data that become
// plain text): paragraph and line breaks (\par, \line, \sect, \page)
// become line feeds, \tab a tab; \'hh is a byte of the document's code page
// (\ansicpg, Windows-1252 by default; \mac and \pc name their own), \uN a
// UTF-16 unit followed by \ucN (default 1) substitute characters that are
// skipped; \~ \- \_ are a no-break space, nothing and a no-break hyphen;
// groups that are no text (font, colour and style tables, document info,
// pictures, objects, fields' instructions, and every {\* ...} destination)
// are left out. Unknown control words are ignored, as readers of RTF do.
//
// Thread: any; no state is shared.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::RTFReader {

// None when the data does not begin with "{\rtf".
std::optional<QString> plainText(const QByteArray& data);

} // namespace platform::RTFReader
