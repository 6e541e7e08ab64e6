/*
 * Declares the area list reply, whose DATAS dictionaries become AppAreaListDATAS records in reply
 * order.
 */
#pragma once

#include "src/Core/Model/AppAreaListDATAS.h"
#include "src/Core/Model/Envelope.h"

namespace marlevo {

// The areas reply.
class AppAreaListModel : public Envelope<AppAreaListModel, AppAreaListDATAS> {
// DATAS follows Envelope's item rules; the three texts are kept as given.
#define FIELDS(FIELD)                        \
    FIELD(Text, mSG, MSG, "MSG")             \
    FIELD(Items, dATAS, DATAS, "DATAS")      \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER") \
    FIELD(Text, sTATE, STATE, "STATE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
