// Finding the command-line framework, checking its Ed25519 signatures and identifier, and loading
// it from the checked descriptor.
#include "FrameworkLoader.h"

#include "LauncherText.h"
#include "ShellworkPublicKey.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#ifndef QM_STANDARD_APP_PATH
// Lists the folders that may hold the framework, checks a bundle found in one of them, and
// resolves its entry function. The property list is verified before anything is read from it, and
// it then names the library to verify. The library's open descriptor travels in FrameworkBundle
// from the check to principalMainOfBundle, so loadShellworkFrameworkInDirPath must succeed first.
// The checks share one public key, taken from a root-owned file or from the built-in text.
#define QM_STANDARD_APP_PATH "/usr/local/lib/quillmark/Quillmark.app"
#endif
#ifndef QM_SHELLWORK_PUBLIC_KEY_FILE
#define QM_SHELLWORK_PUBLIC_KEY_FILE "/etc/quillmark/shellwork-public-key"
#endif

namespace launcher {

namespace {

const char* const kApplicationIdentifier = "com.fernwright.quillmark-mac";
// The closing dot matters: it keeps a longer name that merely begins with the same letters from
// matching.
const char* const kRequiredIdentifierPrefix = "com.fernwright.";

// Check failures, as the system log reports them.
enum SignatureStatus {
    // These numbers are written to the system log, so renumbering them changes what a logged
    // failure means.
    SignatureValid = 0,
    SignatureUnreadableFile = 1,
    SignatureMissing = 2,
    SignatureMismatch = 3,
    SignatureRequirementUnmet = 4,
    SignatureNoKey = 5,
};

// Reads from the descriptor's current position to the end, replacing what bytes held. On failure
// bytes may hold the part read so far, so callers must heed the result.
bool readDescriptor(int fd, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0) {
            // A signal that interrupts the read is no failure; the same read is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, size_t(count));
    }
}

bool readFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = readDescriptor(fd, bytes);
    ::close(fd);
    return ok;
}

bool isDirectory(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool pathExists(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0;
}

bool decodeHexKey(const std::string& hex, std::string& key)
{
    std::string trimmed;
    for (char c : hex) {
        // Dropping blanks lets a key file end in a newline or be split over lines.
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            trimmed += c;
    }
    key.assign(crypto_sign_PUBLICKEYBYTES, '\0');
    size_t length = 0;
    return sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), trimmed.data(), trimmed.size(),
               nullptr, &length, nullptr)
        == 0
        && length == crypto_sign_PUBLICKEYBYTES;
}

// Expects publicKey to hold a full key, since the verify call reads a fixed number of bytes from
// it without knowing its size; acceptedPublicKey returns either that or an empty string.
SignatureStatus verifyDetached(
    const unsigned char* content, size_t size, const std::string& signaturePath, const std::string& publicKey)
{
    std::string signature;
    if (!readFile(signaturePath, signature))
        return SignatureMissing;
    // The verify call likewise reads crypto_sign_BYTES from the signature, so a shorter file would
    // be read past its end.
    if (signature.size() != crypto_sign_BYTES)
        return SignatureMismatch;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()), content, size,
            reinterpret_cast<const unsigned char*>(publicKey.data()))
        != 0)
        return SignatureMismatch;
    return SignatureValid;
}

SignatureStatus verifyDetached(
    const std::string& content, const std::string& signaturePath, const std::string& publicKey)
{
    return verifyDetached(
        reinterpret_cast<const unsigned char*>(content.data()), content.size(), signaturePath, publicKey);
}

// The library's bytes are checked where the kernel maps them, read once
// by the hash: no copy grown piece by piece on the heap.
SignatureStatus verifyDescriptor(int fd, const std::string& signaturePath, const std::string& publicKey)
{
    struct stat info { };
    // Only a regular file has an st_size that can serve as the length to map.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return SignatureUnreadableFile;
    const size_t size = size_t(info.st_size);
    // mmap refuses a length of zero, so an empty file goes straight to the signature check.
    if (size == 0)
        return verifyDetached(nullptr, 0, signaturePath, publicKey);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        return SignatureUnreadableFile;
    ::madvise(mapped, size, MADV_SEQUENTIAL);
    const SignatureStatus status
        = verifyDetached(static_cast<const unsigned char*>(mapped), size, signaturePath, publicKey);
    ::munmap(mapped, size);
    return status;
}

void logCheckFailure(int status, const std::string& path)
{
    ::syslog(LOG_ERR, "SecCodeCheckValidity failed due to error (%i) - DID NOT verify module/app (%s).", status,
        path.c_str());
}

// Checks the bundle at `path`; on success leaves the library's descriptor open in `bundle`.
SignatureStatus validateBundle(const std::string& path, FrameworkBundle& bundle)
{
    const std::string publicKey = acceptedPublicKey();
    if (publicKey.empty())
        return SignatureNoKey;

    const std::string plistPath = appendPathComponent(path, "Info.plist");
    std::string plist;
    if (!readFile(plistPath, plist))
        return SignatureUnreadableFile;
    if (const SignatureStatus status = verifyDetached(plist, plistPath + ".sig", publicKey); status != SignatureValid)
        return status;
    // Read from the bytes just verified, never from the file again.
    if (plistStringValue(plist, "CFBundleIdentifier").rfind(kRequiredIdentifierPrefix, 0) != 0)
        return SignatureRequirementUnmet;
    std::string executable = plistStringValue(plist, "CFBundleExecutable");
    // A slash would let the name lead out of the bundle folder.
    if (executable.empty() || executable.find('/') != std::string::npos)
        return SignatureUnreadableFile;

    const std::string libraryPath = appendPathComponent(path, executable);
    // The file is opened once and loaded later through this same descriptor, so putting another
    // file under the name in between does not change which one is loaded.
    const int fd = ::open(libraryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SignatureUnreadableFile;
    if (const SignatureStatus status = verifyDescriptor(fd, libraryPath + ".sig", publicKey);
        status != SignatureValid) {
        ::close(fd);
        return status;
    }
    // The bundle is filled only after every check has passed. The descriptor stays open from here
    // on and belongs to whoever holds the bundle.
    bundle.path = path;
    bundle.principalClass = plistStringValue(plist, "NSPrincipalClass");
    bundle.libraryDescriptor = fd;
    return SignatureValid;
}

} // namespace

std::string acceptedPublicKey()
{
    std::string key;
    // Only a file that root owns and no one else may change can replace the built-in key.
    const int fd = ::open(QM_SHELLWORK_PUBLIC_KEY_FILE, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat info { };
        std::string hex;
        // The mode test passes 0644 but not 0664, whose group write bit is set. A file that fails
        // here is ignored and the built-in key is used.
        const bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0
            && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
        const bool read = trusted && readDescriptor(fd, hex);
        ::close(fd);
        // Once an accepted file has been read, its content decides: text that isn't a key gives an
        // empty result, not the built-in key, and validateBundle then reports SignatureNoKey.
        if (read)
            return decodeHexKey(hex, key) ? key : std::string();
    }
    return decodeHexKey(QM_SHELLWORK_PUBLIC_KEY_HEX, key) ? key : std::string();
}

std::vector<std::string> shellworkSearchPaths()
{
    // The order is the order of preference: the environment's folder, the standard one, then the
    // one beside this program. The first three entries are added without checking that they exist.
    std::vector<std::string> paths;
    if (const char* given = std::getenv("QUILLMARK_APP_PATH"); given && *given) {
        // The installation folder, or the application folder inside it.
        paths.push_back(appendPathComponent(given, "Quillmark.app/Contents/Frameworks"));
        paths.push_back(appendPathComponent(given, "Contents/Frameworks"));
    }
    paths.push_back(appendPathComponent(QM_STANDARD_APP_PATH, "Contents/Frameworks"));

    // The installation this program belongs to: <prefix>/bin/quillmark2 beside
    // <prefix>/lib/quillmark/Quillmark.app, when that is the application.
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        // readlink writes no terminating zero, so the string is built from the returned length.
        std::string program(self, size_t(length));
        const size_t slash = program.rfind('/');
        const std::string binFolder = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
        const std::string application = appendPathComponent(binFolder, "../lib/quillmark/Quillmark.app");
        std::string plist;
        if (isDirectory(application) && readFile(appendPathComponent(application, "Contents/Info.plist"), plist)
            && plistStringValue(plist, "CFBundleIdentifier") == kApplicationIdentifier)
            paths.push_back(appendPathComponent(application, "Contents/Frameworks"));
    }
    return paths;
}

bool loadShellworkFrameworkInDirPath(const std::string& directory, FrameworkBundle& bundle)
{
    const std::string path = appendPathComponent(directory, "Shellwork.framework");
    // An absent framework is an ordinary miss and stays silent; only one that is present but fails
    // its checks is logged and reported on standard error.
    if (!pathExists(path) || !isDirectory(path))
        return false;
    if (const SignatureStatus status = validateBundle(path, bundle); status != SignatureValid) {
        logCheckFailure(int(status), path);
        std::fprintf(stderr, "Could not validate code signature for (%s).\n\n", path.c_str());
        return false;
    }
    return true;
}

PrincipalMain principalMainOfBundle(const FrameworkBundle& bundle)
{
    if (bundle.libraryDescriptor < 0 || bundle.principalClass.empty())
        return nullptr;
    // Descriptor 7 gives "/proc/self/fd/7", which leads the loader to the open file instead of
    // looking up the library's name again.
    const std::string loadPath = "/proc/self/fd/" + std::to_string(bundle.libraryDescriptor);
    // Functions bind at their first call: binding those of all ~100
    // libraries up front was an eighth of a short command's instructions,
    // and a command calls few of them. The bytes were checked either way.
    void* handle = ::dlopen(loadPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        ::syslog(LOG_ERR, "Could not load (%s): %s", bundle.path.c_str(), ::dlerror());
        return nullptr;
    }
    // A principal class "Main" gives "ShellworkPrincipal_Main_mainWithArguments". If the library
    // lacks that symbol the result is null, as for a failed load. The handle is not closed,
    // because the returned function lives in the library.
    const std::string symbol = "ShellworkPrincipal_" + bundle.principalClass + "_mainWithArguments";
    return reinterpret_cast<PrincipalMain>(::dlsym(handle, symbol.c_str()));
}

} // namespace launcher
