#include "VaultCore/Digest.h"

#include <openssl/evp.h>

#include "VaultCore/VaultError.h"

namespace Digest {

SecureBytes sha256(ByteView data) {
    SecureBytes out(32);
    unsigned int length = 0;
    // Fails only when OpenSSL cannot allocate.
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        throw VaultError::damaged();
    return out;
}

}  // namespace Digest
