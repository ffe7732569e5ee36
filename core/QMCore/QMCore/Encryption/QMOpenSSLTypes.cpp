/*
 * Releases OpenSSL keys and certificates for their owning pointers and turns OpenSSL error codes
 * into text.
 */
#include "QMCore/Encryption/QMOpenSSLTypes.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

void QMPKeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

void QMX509Free::operator()(X509* certificate) const { X509_free(certificate); }

QString errorStringForOpenSSLError(std::uint64_t code)
{
    char buffer[257] = {};
    ERR_error_string_n(static_cast<unsigned long>(code), buffer, 256);
    return QString::fromUtf8(buffer);
}

QString lastOpenSSLErrorString()
{
    // Takes the newest queued error, then empties this thread's queue so old entries cannot colour
    // a later report.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("no error");
    return errorStringForOpenSSLError(code);
}
