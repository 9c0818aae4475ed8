#pragma once
// SHA-1/256/512 and HMAC over OpenSSL; digests land in a wiping buffer since
// they are often key material.
#include <initializer_list>
#include <memory>

#include "VaultCore/Bytes.h"

namespace Digest {

enum class Algorithm { sha1, sha256, sha512 };

SecureBytes sha256(ByteView data);
// The digest of the parts joined, without joining them in memory.
SecureBytes hash(Algorithm algorithm, std::initializer_list<ByteView> parts);
SecureBytes hmac(Algorithm algorithm, ByteView key, std::initializer_list<ByteView> parts);

// A digest of parts that come one after another, never joined.
class Running {
public:
    explicit Running(Algorithm algorithm);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    void add(ByteView part);
    SecureBytes finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Digest
