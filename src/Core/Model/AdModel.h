/*
 * Declares the ad reply: STATE and MSG texts plus DATAS, whose dictionaries become AdDATAS
 * records.
 */
#pragma once

#include "src/Core/Model/AdDATAS.h"
#include "src/Core/Model/Envelope.h"

namespace marlevo {

// The banner advertisements reply.
class AdModel : public Envelope<AdModel, AdDATAS> {
// With no ADAPTER row, a reply's ADAPTER key is ignored.
#define FIELDS(FIELD)                  \
    FIELD(Text, sTATE, STATE, "STATE") \
    FIELD(Text, mSG, MSG, "MSG")       \
    FIELD(Items, dATAS, DATAS, "DATAS")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
