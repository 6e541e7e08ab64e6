#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// A trade (industry) apps can be browsed by.
class AppIndustryListDATAS : public RecordOf<AppIndustryListDATAS> {
#define FIELDS(FIELD)                         \
    FIELD(Number, cOUNT, COUNT, "COUNT")      \
    FIELD(Text, iDProperty, IDProperty, "ID") \
    FIELD(Text, nAME, NAME, "NAME")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
