#pragma once
// Owning handles for the library objects that cross the encryption classes:
// key pairs and certificates. Each frees its object when it ends.

#include "qmcoresync_export.h"
#include <openssl/types.h>

#include <QString>

#include <cstdint>
#include <memory>

struct QMCORESYNC_EXPORT QMPKeyFree {
    void operator()(EVP_PKEY* key) const;
};
struct QMCORESYNC_EXPORT QMX509Free {
    void operator()(X509* certificate) const;
};
using QMPKey = std::unique_ptr<EVP_PKEY, QMPKeyFree>;
using QMX509 = std::unique_ptr<X509, QMX509Free>;

// The library's text for an error code (at most 256 characters).
QMCORESYNC_EXPORT QString errorStringForOpenSSLError(std::uint64_t code);
// The text of the most recent error on this thread's error queue, which is
// then cleared; "no error" when the queue is empty.
QMCORESYNC_EXPORT QString lastOpenSSLErrorString();
