#pragma once
// One KDBX 4 file.
#include "VaultCore/Bytes.h"

struct KDBXFile {
    enum class Operation { encrypt, decrypt };

    // AES-256-CBC with PKCS#7 padding: key 32 bytes, IV 16 bytes. Any
    // failure, a bad padding after decryption included, is VaultError::damaged.
    static Bytes aesCBC(Operation operation, ByteView key, ByteView iv, ByteView data);
};
