// Build-time signing of the command-line framework (Ed25519, detached).
//
//   shellwork_sign keypair <secret-key-file> <public-key-header>
//       Creates the secret key file (0600) when it does not exist yet, then
//       writes the header the launcher compiles its public key from.
//   shellwork_sign sign <secret-key-file> <file>
//       Writes <file>.sig, the 64-byte detached signature of <file>.
//
// A secret key file is the 64-byte libsodium secret key, raw.

#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fails only when the file cannot be opened. An empty file is a success with no bytes, and earlier
// contents of the vector are replaced.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Stream buffer iterators take the raw bytes; formatted reading would skip white space and so
    // damage keys and libraries.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes a temporary file beside the target and renames it over the target at the end, so a reader
// finds either the old contents or the complete new ones.
bool writeWholeFile(const std::string& path, const unsigned char* bytes, size_t size, mode_t mode)
{
    const std::string temporary = path + ".tmp";
    // The mode, less the umask, counts only when this call creates the file. Truncation drops what
    // an earlier, interrupted run may have left.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    size_t written = 0;
    // One write may take fewer bytes than asked for, so the loop goes on from the count reached.
    while (written < size) {
        const ssize_t result = ::write(fd, bytes + written, size - written);
        if (result <= 0) {
            ::close(fd);
            return false;
        }
        written += size_t(result);
    }
    ::close(fd);
    return ::rename(temporary.c_str(), path.c_str()) == 0;
}

// On false the vector may still hold the bytes of a file of the wrong length; callers must not use
// them as a key.
bool readSecretKey(const std::string& path, std::vector<unsigned char>& key)
{
    return readWholeFile(path, key) && key.size() == crypto_sign_SECRETKEYBYTES;
}

int makeKeyPair(const std::string& secretPath, const std::string& headerPath)
{
    std::vector<unsigned char> secret;
    // A file of another length counts as no key, just like a missing one, and a new pair is
    // written in its place.
    if (!readSecretKey(secretPath, secret)) {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        secret.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(publicKey, secret.data());
        if (!writeWholeFile(secretPath, secret.data(), secret.size(), 0600)) {
            std::fprintf(stderr, "shellwork_sign: cannot write %s\n", secretPath.c_str());
            return 1;
        }
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    // The public key is derived again from the secret one, so a new key and one read from disk
    // take the same path to the header.
    crypto_sign_ed25519_sk_to_pk(publicKey, secret.data());
    std::string header = "// Generated at build time: the public key the launcher checks the framework against.\n"
                         "#pragma once\n#define QM_SHELLWORK_PUBLIC_KEY_HEX \"";
    static const char digits[] = "0123456789abcdef";
    for (unsigned char byte : publicKey) {
        // High half first: the byte 0xa7 becomes "a7", which keeps two digits for each byte,
        // leading zeros included.
        header += digits[byte >> 4];
        header += digits[byte & 15];
    }
    header += "\"\n";
    // The header is left untouched when its text is the same, because a rewrite would give it a
    // new modification time.
    std::vector<unsigned char> existing;
    if (readWholeFile(headerPath, existing) && std::string(existing.begin(), existing.end()) == header)
        return 0; // unchanged: the launcher is not rebuilt
    return writeWholeFile(headerPath, reinterpret_cast<const unsigned char*>(header.data()), header.size(), 0644) ? 0
                                                                                                                  : 1;
}

int signFile(const std::string& secretPath, const std::string& path)
{
    std::vector<unsigned char> secret;
    std::vector<unsigned char> content;
    if (!readSecretKey(secretPath, secret)) {
        std::fprintf(stderr, "shellwork_sign: no usable secret key in %s\n", secretPath.c_str());
        return 1;
    }
    if (!readWholeFile(path, content)) {
        std::fprintf(stderr, "shellwork_sign: cannot read %s\n", path.c_str());
        return 1;
    }
    unsigned char signature[crypto_sign_BYTES];
    // The length is not asked for, as a detached Ed25519 signature has the fixed size of the
    // array.
    crypto_sign_detached(signature, nullptr, content.data(), content.size(), secret.data());
    // The secret key is wiped once the signature exists; the write below needs only the signature.
    sodium_memzero(secret.data(), secret.size());
    return writeWholeFile(path + ".sig", signature, sizeof signature, 0644) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A negative result alone means failure, since sodium_init gives 1 when the library is already
    // set up. Four arguments are the program, the command and two paths.
    if (sodium_init() < 0 || argc != 4) {
        std::fprintf(stderr, "usage: shellwork_sign keypair <secret-key> <header> | sign <secret-key> <file>\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "keypair")
        return makeKeyPair(argv[2], argv[3]);
    if (command == "sign")
        return signFile(argv[2], argv[3]);
    return 2;
}
