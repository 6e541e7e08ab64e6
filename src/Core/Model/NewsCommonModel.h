/*
 * Declares an article's comments reply, whose DATAS dictionaries become NewsCommonDATAS records in
 * reply order.
 */
#pragma once

#include "src/Core/Model/Envelope.h"
#include "src/Core/Model/NewsCommonDATAS.h"

namespace marlevo {

// The comments of an article.
class NewsCommonModel : public Envelope<NewsCommonModel, NewsCommonDATAS> {
// Non-dictionary elements of a DATAS array are skipped and give no record.
#define FIELDS(FIELD)                        \
    FIELD(Text, mSG, MSG, "MSG")             \
    FIELD(Items, dATAS, DATAS, "DATAS")      \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER") \
    FIELD(Text, sTATE, STATE, "STATE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
