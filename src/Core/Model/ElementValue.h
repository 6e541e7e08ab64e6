#pragma once

#include "platform/foundation/JsonElement.h"
#include "platform/foundation/Value.h"

namespace marlevo {

// A parsed reply's element as the Value the same text decodes to: integers stay integers, reals
// reals, of two equal keys the last; Missing gives a null value.
platform::Value elementValue(const platform::JsonElement& element);

}  // namespace marlevo
