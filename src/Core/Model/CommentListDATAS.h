#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// A comment on an app, with the commenter's score (0 to 10).
class CommentListDATAS : public RecordOf<CommentListDATAS> {
#define FIELDS(FIELD)                                  \
    FIELD(Text, cREATETIME, CREATETIME, "CREATE_TIME") \
    FIELD(Text, oBJID, OBJID, "OBJ_ID")                \
    FIELD(Text, cONTENT, CONTENT, "CONTENT")           \
    FIELD(Text, uSERNAME, USERNAME, "USER_NAME")       \
    FIELD(Text, sCORE, SCORE, "SCORE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
