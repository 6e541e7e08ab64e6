/*
 * Declares the article comment record: four texts and a numeric support count.
 */
#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// A comment on an article.
class NewsCommonDATAS : public RecordOf<NewsCommonDATAS> {
// SUPPORT_COUNT is a Number, so a text "5" is stored as 5 and the key is always written back.
#define FIELDS(FIELD)                                          \
    FIELD(Text, cREATETIME, CREATETIME, "CREATE_TIME")         \
    FIELD(Text, oBJID, OBJID, "OBJ_ID")                        \
    FIELD(Text, uSERNAME, USERNAME, "USER_NAME")               \
    FIELD(Number, sUPPORTCOUNT, SUPPORTCOUNT, "SUPPORT_COUNT") \
    FIELD(Text, cONTENT, CONTENT, "CONTENT")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
