/*
 * Wraps a libcrypto digest context for SHA-256. A failing libcrypto call, or a context that could
 * not be made, sets failed_. After that, update does nothing and hex returns nullopt until reset
 * starts over.
 */
#include "platform/net/Sha256.h"

#include <openssl/evp.h>

namespace platform {

namespace {

constexpr unsigned int kSha256Length = 32;

}  // namespace

void Sha256::ContextDeleter::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    reset();
}

Sha256::~Sha256() = default;

void Sha256::reset() {
    failed_ = !context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1;
}

void Sha256::update(const void* bytes, std::size_t size) {
    // Zero bytes are skipped, so a null pointer with size 0 is not passed to libcrypto.
    if (!failed_ && size > 0 && EVP_DigestUpdate(context_.get(), bytes, size) != 1) {
        failed_ = true;
    }
}

std::optional<std::string> Sha256::hex() const {
    if (failed_) {
        return std::nullopt;
    }
    // Finished on a copy, so that more bytes may follow.
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> copy(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), context_.get()) != 1 ||
        EVP_DigestFinal_ex(copy.get(), digest, &length) != 1 || length != kSha256Length) {
        return std::nullopt;
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    // Example: a digest byte 0x0F becomes '0' then 'f'; 32 bytes give 64 digits.
    for (unsigned int i = 0; i < length; ++i) {
        text += kHexDigits[digest[i] >> 4];
        text += kHexDigits[digest[i] & 0x0F];
    }
    return text;
}

}  // namespace platform
