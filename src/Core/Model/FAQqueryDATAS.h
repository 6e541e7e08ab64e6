#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// One message of the feedback conversation; "TYPE" "1" is the assistant.
class FAQqueryDATAS : public RecordOf<FAQqueryDATAS> {
#define FIELDS(FIELD)                              \
    FIELD(Text, iDProperty, IDProperty, "ID")      \
    FIELD(Text, tYPE, TYPE, "TYPE")                \
    FIELD(Text, tIME, TIME, "TIME")                \
    FIELD(Text, cONTENT, CONTENT, "CONTENT")       \
    FIELD(Text, sIGNATURE, SIGNATURE, "SIGNATURE") \
    FIELD(Text, mODEL, MODEL, "MODEL")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
