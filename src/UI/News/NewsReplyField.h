#pragma once

#include <string>

#include "platform/foundation/Value.h"
#include "src/Core/Net/ManagerHttpBase.h"

namespace marlevo {

// A field of an article's replies (state, counters, reactions) read as text ("%@"): a text as it
// is, a number in decimal; "" when the reply does not carry it or holds another kind.
class NewsReplyField {
public:
    static std::string text(const platform::Value& reply, const char* key) {
        const platform::Value* field = reply.find(key);
        return field == nullptr ? std::string() : ManagerHttpBase::replyText(*field);
    }
};

}  // namespace marlevo
