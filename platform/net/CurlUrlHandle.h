#pragma once

#include <curl/curl.h>

#include <memory>

namespace platform::detail {

// Owns one of libcurl's URL objects.
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

}  // namespace platform::detail
