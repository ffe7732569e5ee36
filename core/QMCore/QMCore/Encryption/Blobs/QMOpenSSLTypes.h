#pragma once
// Owning handles for the library objects that cross the encryption classes:
// key pairs and certificates. Each frees its object when it ends.

#include <openssl/types.h>

#include <QString>

#include <cstdint>
#include <memory>

struct QMPKeyFree {
    void operator()(EVP_PKEY* key) const;
};
struct QMX509Free {
    void operator()(X509* certificate) const;
};
using QMPKey = std::unique_ptr<EVP_PKEY, QMPKeyFree>;
using QMX509 = std::unique_ptr<X509, QMX509Free>;

// The library's text for an error code (at most 256 characters).
QString errorStringForOpenSSLError(std::uint64_t code);
// The text of the most recent error on this thread's error queue, which is
// then cleared; "no error" when the queue is empty.
QString lastOpenSSLErrorString();
