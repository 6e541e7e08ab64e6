#pragma once

#include "src/Core/Model/Envelope.h"
#include "src/Core/Model/HomeListDATAS.h"

namespace marlevo {

// An article list reply (home feed, newest news, news of a category, favourites).
class HomeListModel : public Envelope<HomeListModel, HomeListDATAS> {
#define FIELDS(FIELD)                                  \
    FIELD(Text, mSG, MSG, "MSG")                       \
    FIELD(Text, sTATE, STATE, "STATE")                 \
    FIELD(Items, dATAS, DATAS, "DATAS")                \
    FIELD(Text, tOTALCOUNT, TOTALCOUNT, "TOTAL_COUNT") \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
