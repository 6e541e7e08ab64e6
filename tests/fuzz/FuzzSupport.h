#pragma once

// Shared by the fuzz targets: what "the same value" means after a round trip.

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Value.h"

namespace fuzz {

// Equal, with NaN equal to NaN and dates allowed the rounding that converting between seconds
// since 1970 and since 2001 brings.
inline bool sameValue(const platform::Value& a, const platform::Value& b) {
    using Kind = platform::Value::Kind;
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
        case Kind::Real: {
            const double x = *a.asReal();
            const double y = *b.asReal();
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case Kind::Date: {
            const double x = a.asDate()->secondsSince1970;
            const double y = b.asDate()->secondsSince1970;
            return std::fabs(x - y) <= 1e-6 * std::fmax(1.0, std::fabs(x));
        }
        case Kind::Array: {
            if (a.size() != b.size()) {
                return false;
            }
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!sameValue(a.at(i), b.at(i))) {
                    return false;
                }
            }
            return true;
        }
        case Kind::Dictionary: {
            const auto& x = *a.asDictionary();
            const auto& y = *b.asDictionary();
            if (x.size() != y.size()) {
                return false;
            }
            for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
                if (i->first != j->first || !sameValue(i->second, j->second)) {
                    return false;
                }
            }
            return true;
        }
        default:
            return a == b;
    }
}

// A broken property of our own code: crash so that libFuzzer keeps the input.
inline void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace fuzz
