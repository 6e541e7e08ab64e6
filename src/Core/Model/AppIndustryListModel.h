/*
 * Declares the trade list reply, whose DATAS dictionaries become AppIndustryListDATAS records in
 * reply order.
 */
#pragma once

#include "src/Core/Model/AppIndustryListDATAS.h"
#include "src/Core/Model/Envelope.h"

namespace marlevo {

// The trades reply.
class AppIndustryListModel : public Envelope<AppIndustryListModel, AppIndustryListDATAS> {
// The items' COUNT is a number, but this reply's own rows are texts or the item list.
#define FIELDS(FIELD)                        \
    FIELD(Text, mSG, MSG, "MSG")             \
    FIELD(Items, dATAS, DATAS, "DATAS")      \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER") \
    FIELD(Text, sTATE, STATE, "STATE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
