/*
 * Reads the two paging fields with fields.number, clamped to 0..kMaxStart and 1..kMaxCount.
 */
#include "tools/demo-server/Paging.h"

#include "src/Protocol/ProtocolConstants.h"
#include "tools/demo-server/RequestFields.h"

namespace marlevo::demo {

Paging::Paging(const RequestFields& fields)
    : start_(static_cast<std::size_t>(fields.number(protocol::kFieldStartPos, 0, kMaxStart))),
      count_(static_cast<std::size_t>(fields.number(protocol::kFieldCount, 1, kMaxCount))) {}

}  // namespace marlevo::demo
