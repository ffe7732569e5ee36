// The deleters of the owning key-pair and certificate handles, and their text helpers.
#include "core/sync/Encryption/Blobs/QMOpenSSLTypes.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/crypto.h>
#include <openssl/x509.h>

namespace {

// OpenSSL frees a thread's state (its error queue, its random generator)
// when the thread ends, through a thread-local key that its exit handler
// deletes. Dispatch workers end after the exit handlers have run, so with
// that handler their state would be lost rather than freed. Initialised
// when the library loads, before any other use, and without the handler,
// OpenSSL keeps its globals for the life of the process and frees each
// thread's state as the thread ends.
const bool openSSLInitialisedWithoutExitHandler = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

} // namespace

void QMPKeyFree::operator()(EVP_PKEY* key) const
{
    EVP_PKEY_free(key);
}

void QMX509Free::operator()(X509* certificate) const
{
    X509_free(certificate);
}

QString errorStringForOpenSSLError(std::uint64_t code)
{
    char buffer[257] = {};
    ERR_error_string_n(static_cast<unsigned long>(code), buffer, 256);
    return QString::fromUtf8(buffer);
}

QString lastOpenSSLErrorString()
{
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("no error");
    return errorStringForOpenSSLError(code);
}
