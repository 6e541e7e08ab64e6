/*
 * Declares the banner ad record, read from and written to reply dictionaries by the shared Record
 * code.
 */
#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// A banner advertisement.
class AdDATAS : public RecordOf<AdDATAS> {
// All five are texts, each kept as the reply gives it when the value is non-null.
#define FIELDS(FIELD)                                  \
    FIELD(Text, aCTION, ACTION, "ACTION")              \
    FIELD(Text, tITLE, TITLE, "TITLE")                 \
    FIELD(Text, aCTIONTYPE, ACTIONTYPE, "ACTION_TYPE") \
    FIELD(Text, sRC, SRC, "SRC")                       \
    FIELD(Text, oBJID, OBJID, "OBJ_ID")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
