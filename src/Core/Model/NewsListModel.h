/*
 * Declares the news list reply, whose DATAS dictionaries become NewsListDATAS records in reply
 * order.
 */
#pragma once

#include "src/Core/Model/Envelope.h"
#include "src/Core/Model/NewsListDATAS.h"

namespace marlevo {

// A news list reply; its total is a number.
class NewsListModel : public Envelope<NewsListModel, NewsListDATAS> {
// TOTAL_COUNT is a Number, unlike HomeListModel's text one: "25" is read as 25, and the key is
// always written back.
#define FIELDS(FIELD)                                    \
    FIELD(Text, mSG, MSG, "MSG")                         \
    FIELD(Items, dATAS, DATAS, "DATAS")                  \
    FIELD(Number, tOTALCOUNT, TOTALCOUNT, "TOTAL_COUNT") \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER")             \
    FIELD(Text, sTATE, STATE, "STATE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
