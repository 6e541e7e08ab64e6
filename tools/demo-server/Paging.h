/*
 * Holds a checked start offset and page size, and cuts a page from a list. start_ past the end
 * gives an empty page. Otherwise the page ends at the earlier of start_ + count_ and the list's
 * end: with 7 items, start 5 and count 50, items 5 and 6 are returned.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace marlevo::demo {

class RequestFields;

// "START_POS" (a 0-based offset) and "COUNT" (the page size) of a list request, checked.
class Paging {
public:
    static constexpr std::int64_t kMaxStart = 100000;
    static constexpr std::int64_t kMaxCount = 50;

    explicit Paging(const RequestFields& fields);

    std::size_t start() const { return start_; }
    std::size_t count() const { return count_; }

    template <typename T>
    std::vector<T> page(const std::vector<T>& all) const {
        if (start_ >= all.size()) {
            return {};
        }
        const std::size_t end = start_ + count_ < all.size() ? start_ + count_ : all.size();
        return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(start_),
                              all.begin() + static_cast<std::ptrdiff_t>(end));
    }

private:
    std::size_t start_ = 0;
    std::size_t count_ = 0;
};

}  // namespace marlevo::demo
