#pragma once

#include <cstddef>
#include <string_view>

#include "platform/foundation/JsonElement.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestManager.h"

namespace marlevo {

// The most rows of "DATAS" a reply to one request is kept with: the page the request asked for
// ("COUNT"), or kRowsWithoutPage when it asks for no page (the server then sends its whole list).
// A reply that brings more is a server's fault; its rows past the limit are dropped, in reply
// order, before any record or value is made of them, so that a reply inside the body cap never
// costs more than the page it answers. Paging goes on from the rows held.
class PageLimit {
public:
    static constexpr std::size_t kRowsWithoutPage = 10000;

    // The limit of a request with these fields: "COUNT" as a decimal number from 1 to
    // kRowsWithoutPage, else kRowsWithoutPage.
    static PageLimit forRequest(const platform::FormFields& fields);

    std::size_t rows() const { return rows_; }

    // One log line naming the operation when the reply brings more rows than the limit.
    void logDropped(std::string_view operation, const platform::JsonElement& reply) const;

    // The reply as a Value, its "DATAS" array cut to the limit.
    platform::Value value(const platform::JsonElement& reply) const;

private:
    explicit PageLimit(std::size_t rows) : rows_(rows) {}

    // "DATAS" of the reply when it is an array longer than the limit; Missing otherwise.
    platform::JsonElement longRows(const platform::JsonElement& reply) const;

    std::size_t rows_;
};

}  // namespace marlevo
