/*
 * Turns the page a request asked for into a row limit and applies it to a parsed reply's "DATAS"
 * array. forRequest reads the limit from the fields that were sent. longRows finds a "DATAS" array
 * longer than that limit. logDropped and value both start from longRows, so a reply within its
 * limit passes through whole and unlogged. value copies only the first rows_ rows into the Value
 * it builds.
 */
#include "src/Core/Net/PageLimit.h"

#include <charconv>
#include <string>
#include <utility>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using platform::JsonElement;
using platform::Value;

PageLimit PageLimit::forRequest(const platform::FormFields& fields) {
    const auto count = fields.find(protocol::kFieldCount);
    if (count == fields.end()) {
        return PageLimit(kRowsWithoutPage);
    }
    const std::string& text = count->second;
    std::size_t rows = 0;
    // An unsigned from_chars takes no sign, so "-5" and "+5" fail here, and a number too large for
    // size_t gives result_out_of_range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rows);
    // The end check rejects trailing text such as "20 ", and zero would keep no rows. So "20"
    // gives 20, while "0", "20x" and "20000" all give kRowsWithoutPage.
    if (error != std::errc() || end != text.data() + text.size() || rows == 0 || rows > kRowsWithoutPage) {
        return PageLimit(kRowsWithoutPage);
    }
    return PageLimit(rows);
}

JsonElement PageLimit::longRows(const JsonElement& reply) const {
    const JsonElement rows = reply.member(protocol::kReplyDatas);
    // A default JsonElement is what callers test with exists(): a non-array "DATAS", or one of at
    // most rows_ rows, counts as nothing to cut.
    return rows.isArray() && rows.size() > rows_ ? rows : JsonElement();
}

void PageLimit::logDropped(std::string_view operation, const JsonElement& reply) const {
    const JsonElement rows = longRows(reply);
    if (!rows.exists()) {
        return;
    }
    const std::string limit = std::to_string(rows_);
    // With 25 rows and a limit of 20, this reads "... reply brought 25 rows, 20 asked for: the
    // rows past 20 are dropped".
    platform::Log::warning(std::string(operation) + " reply brought " + std::to_string(rows.size()) +
                           " rows, " + limit + " asked for: the rows past " + limit + " are dropped");
}

Value PageLimit::value(const JsonElement& reply) const {
    const JsonElement rows = longRows(reply);
    if (!rows.exists()) {
        return platform::Json::value(reply);
    }
    Value::Array kept;
    kept.reserve(rows_);
    for (const JsonElement row : rows.elements()) {
        // longRows only returns arrays longer than rows_, so the loop always stops here with
        // exactly rows_ rows kept.
        if (kept.size() == rows_) {
            break;
        }
        kept.push_back(platform::Json::value(row));
    }
    // Member by member, so that of two equal keys the last still wins; the rows are the last
    // "DATAS" (the one longRows found).
    Value out = Value::dictionary();
    for (const auto& [key, member] : reply.members()) {
        if (key != protocol::kReplyDatas) {
            out.set(std::string(key), platform::Json::value(member));
        }
    }
    // Set after the loop, so the cut array is the only "DATAS" in the result.
    out.set(protocol::kReplyDatas, Value(std::move(kept)));
    return out;
}

}  // namespace marlevo
