#pragma once
// This installation's identifier as a device of the user's account.
//
// Stand-in until the keychain stand-in exists: the identifier is kept in a
// file readable only by the user ("device-identifier", mode 0600) in the
// container root shared by all processes of the system.

#include <QString>

// The identifier (a 36-character upper-case UUID), the same for every
// process and every later run; computed once per process, never empty.
QString QMCurrentDeviceIdentifier();

// The identifier kept in `path`; a new one is made and stored there when
// the file is missing or does not hold one. When it cannot be stored the
// new identifier is still returned (and a later run makes another).
QString QMDeviceIdentifierStoredAt(const QString& path);
