/*
 * Checks dotted version texts and orders them by splitting each into numbers, part by part.
 */
#include "tools/demo-server/VersionText.h"

#include <algorithm>
#include <vector>

namespace marlevo::demo {

namespace {

std::vector<long> parts(const std::string& version) {
    std::vector<long> out;
    std::size_t start = 0;
    // The <= lets the part after the last dot through: for "1.2", start goes 0, 2, then 4, ending
    // the loop after pushing 1 and 2.
    while (start <= version.size()) {
        const std::size_t end = std::min(version.find('.', start), version.size());
        out.push_back(std::stol(version.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

}  // namespace

bool VersionText::isVersion(const std::string& text) {
    if (text.empty() || text.size() > 16 || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string::npos) {
        return false;
    }
    return text.find_first_not_of("0123456789.") == std::string::npos &&
           std::count(text.begin(), text.end(), '.') <= 3;
}

int VersionText::compare(const std::string& a, const std::string& b) {
    std::vector<long> left = parts(a);
    std::vector<long> right = parts(b);
    const std::size_t size = std::max(left.size(), right.size());
    left.resize(size, 0);
    right.resize(size, 0);
    // The zero-padded vectors compare lexicographically, so "1.10" is newer than "1.9" because 10
    // > 9.
    return left < right ? -1 : (left == right ? 0 : 1);
}

}  // namespace marlevo::demo
