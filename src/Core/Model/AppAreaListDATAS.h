#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// An area (region) apps can be browsed by.
class AppAreaListDATAS : public RecordOf<AppAreaListDATAS> {
#define FIELDS(FIELD)                         \
    FIELD(Text, cOUNT, COUNT, "COUNT")        \
    FIELD(Text, iDProperty, IDProperty, "ID") \
    FIELD(Text, nAME, NAME, "NAME")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
