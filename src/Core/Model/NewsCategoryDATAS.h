/*
 * Declares the news category record; its three texts are kept as the reply gives them and written
 * back only when present.
 */
#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// A news category.
class NewsCategoryDATAS : public RecordOf<NewsCategoryDATAS> {
#define FIELDS(FIELD)                         \
    FIELD(Text, fOCUS, FOCUS, "FOCUS")        \
    FIELD(Text, iDProperty, IDProperty, "ID") \
    FIELD(Text, nAME, NAME, "NAME")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
