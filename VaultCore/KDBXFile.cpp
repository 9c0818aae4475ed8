#include "VaultCore/KDBXFile.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "VaultCore/VaultError.h"

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

Bytes KDBXFile::aesCBC(Operation operation, ByteView key, ByteView iv, ByteView data) {
    if (key.size() != 32 || iv.size() != 16) throw VaultError::damaged();
    if (data.size() > static_cast<std::size_t>(INT_MAX) - 32) throw VaultError::damaged();
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    const int encrypt = operation == Operation::encrypt ? 1 : 0;
    Bytes out(data.size() + 16);
    int length = 0;
    int finalLength = 0;
    const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt) == 1 &&
                    EVP_CipherUpdate(ctx.get(), out.data(), &length, data.data(), static_cast<int>(data.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), out.data() + length, &finalLength) == 1;
    if (!ok) {
        ByteTools::wipe(out);
        throw VaultError::damaged();
    }
    // Shrinking leaves the tail in the buffer: clear it before cutting.
    const std::size_t total = static_cast<std::size_t>(length + finalLength);
    ByteTools::wipe(std::span(out).subspan(total));
    out.resize(total);
    return out;
}
