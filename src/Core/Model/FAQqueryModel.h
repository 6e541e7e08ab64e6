/*
 * Declares the feedback conversation reply, each DATAS dictionary becoming one FAQqueryDATAS
 * message, in reply order.
 */
#pragma once

#include "src/Core/Model/Envelope.h"
#include "src/Core/Model/FAQqueryDATAS.h"

namespace marlevo {

// The feedback conversation.
class FAQqueryModel : public Envelope<FAQqueryModel, FAQqueryDATAS> {
// STATE, MSG and ADAPTER are texts kept as the reply gives them.
#define FIELDS(FIELD)                        \
    FIELD(Text, mSG, MSG, "MSG")             \
    FIELD(Items, dATAS, DATAS, "DATAS")      \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER") \
    FIELD(Text, sTATE, STATE, "STATE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
