#pragma once
// Turns one log file into its encrypted envelope: a JSON text that only the
// holder of the recipient's private key can read. Every envelope has a fresh
// random stream key, sealed to the recipient's public key (a sealed box);
// the log travels as XChaCha20-Poly1305 secret-stream messages of 4096-byte
// chunks, one Base64 line each:
//
//   {
//       "keyedWith": "v1",
//       "encryptedKey": "<108 Base64 characters: the sealed stream key>",
//       "header": "<32 Base64 characters: the stream header>",
//       "uuid": "<the log's uuid>",
//       "messages": [
//           "<data message>",
//           ...
//           "<final message>"
//       ]
//   }
//
// with line feeds only and no line feed after the closing brace. A log of s
// bytes gives floor(s / 4096) + 1 data messages (the last one shorter than
// 4096 bytes, possibly empty) and one empty message tagged FINAL.
//
// The stream key lives only in memory and is wiped when the call returns.
// One encryption runs on the calling thread; several may run at once.

#include "qmcoresync_export.h"
#include "core/sync/EncryptedLogs/LogFile.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QUrl>

enum class LogEncryptorError : int;
inline const QMErrorDomainOf<LogEncryptorError> LogEncryptorErrorDomain = QStringLiteral("LogEncryptorErrorDomain");

enum class LogEncryptorError : int {
    unableToReadFile = 0,
    unableToEncryptFile = 1,
    logSecretTooLong = 2,
    unableToWriteFile = 3,
};

class QMCORESYNC_TESTING_EXPORT LogEncryptor {
public:
    // The recipient's sealed-box public key; anything but 32 bytes fails
    // every encryption with unableToEncryptFile.
    explicit LogEncryptor(QByteArray publicKey);

    // Writes the envelope of `log` into a new owner-only file
    // "<new UUID>-<log file name>" in the process's temporary directory and
    // returns its URL. Failures: a file-system error (QMPOSIXErrorDomain)
    // when the log cannot be opened or an old output cannot be removed;
    // unableToWriteFile when the output cannot be created or written;
    // unableToEncryptFile when sealing or pushing fails, or the uuid is not
    // canonical UUID text (it goes into the JSON verbatim). An output written
    // in part stays behind; the log is never changed.
    QMResult<QUrl> encryptToTemporaryFile(const LogFile& log) const;

    // Chunk size of the data messages.
    static constexpr int chunkSize = 4096;

private:
    QByteArray m_publicKey;
};
