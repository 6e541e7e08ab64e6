#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct evp_md_ctx_st;

namespace platform {

// A SHA-256 worked out piece by piece (libcrypto), for bytes that come in over time.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Starts again, as over no bytes.
    void reset();
    void update(const void* bytes, std::size_t size);
    // The digest of the bytes so far as 64 lower-case hex digits (more may follow); nullopt when
    // libcrypto failed at any point since the last reset.
    std::optional<std::string> hex() const;

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> context_;
    bool failed_ = false;
};

}  // namespace platform
