/*
 * Declares the news category reply, whose DATAS dictionaries become NewsCategoryDATAS records in
 * reply order.
 */
#pragma once

#include "src/Core/Model/Envelope.h"
#include "src/Core/Model/NewsCategoryDATAS.h"

namespace marlevo {

// The news categories reply.
class NewsCategoryModel : public Envelope<NewsCategoryModel, NewsCategoryDATAS> {
// A DATAS holding one dictionary instead of an array gives one category.
#define FIELDS(FIELD)                        \
    FIELD(Text, mSG, MSG, "MSG")             \
    FIELD(Items, dATAS, DATAS, "DATAS")      \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER") \
    FIELD(Text, sTATE, STATE, "STATE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
