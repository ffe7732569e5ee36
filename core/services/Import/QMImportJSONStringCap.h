#pragma once
// Bounds the strings of a JSON text while it streams in. The JSON parser
// holds a whole string before it hands it over, so one enormous value (a
// gigabyte of text in a small deflated archive member) would be held in
// memory whole; this stream buffer passes the document through and drops
// whatever of a string lies past `maximumUnits` UTF-16 units, keeping the
// document valid JSON (escapes and surrogate pairs are never split). What
// is outside strings passes unchanged.

#include "qmcoreservices_export.h"
#include <QIODevice>

#include <array>
#include <cstdint>
#include <streambuf>

class QMCORESERVICES_TESTING_EXPORT QMImportJSONStringCap : public std::streambuf {
public:
    QMImportJSONStringCap(QIODevice& device, qint64 maximumUnits);

    // Strings that lost characters so far.
    qint64 cutStrings() const { return m_cutStrings; }

protected:
    int_type underflow() override;

private:
    enum class State : uint8_t { Outside, Inside, Escape, Unicode, Dropping, DroppingEscape };
    // Appends to the output what `byte` leaves of the document.
    void take(char byte, char*& out);

    QIODevice& m_device;
    const qint64 m_maximumUnits;
    State m_state = State::Outside;
    qint64 m_units = 0;
    // An escape being read: kept whole until it is known whether it fits.
    std::array<char, 6> m_escape {};
    int m_escapeLength = 0;
    bool m_afterHighSurrogate = false;
    qint64 m_cutStrings = 0;
    std::array<char, 64 * 1024> m_input {};
    std::array<char, 64 * 1024> m_output {};
};
