// Image::decode on arbitrary bytes: never a crash; what it accepts has a size and keeps its bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net/ImageLoader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::optional<platform::Image> image = platform::Image::decode(bytes);
    if (image) {
        fuzz::check(image->width > 0 && image->height > 0 && image->bytes == bytes);
    }
    return 0;
}
