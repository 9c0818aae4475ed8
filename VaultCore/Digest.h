#pragma once
// SHA-256 over OpenSSL; the digest lands in a wiping buffer since it is
// often key material.
#include "VaultCore/Bytes.h"

namespace Digest {

SecureBytes sha256(ByteView data);

}  // namespace Digest
