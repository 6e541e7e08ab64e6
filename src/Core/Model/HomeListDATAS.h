/*
 * Declares the article record of the article list replies, mostly texts with one numeric field.
 */
#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// An article of a news list.
class HomeListDATAS : public RecordOf<HomeListDATAS> {
// HAS_COMMENTS is a Number: a reply number or numeric text such as "3" is stored as the double 3,
// and it is written back even when the reply lacked it; every other row is a text, kept as given
// and written only when present.
#define FIELDS(FIELD)                                              \
    FIELD(Text, fOCUS, FOCUS, "FOCUS")                             \
    FIELD(Text, sUPPORTSTATUS, SUPPORTSTATUS, "SUPPORT_STATUS")    \
    FIELD(Number, hASCOMMENTS, HASCOMMENTS, "HAS_COMMENTS")        \
    FIELD(Text, tIME, TIME, "TIME")                                \
    FIELD(Text, iMAGEURL, IMAGEURL, "IMAGE_URL")                   \
    FIELD(Text, tITLE, TITLE, "TITLE")                             \
    FIELD(Text, fAVORITESTATUS, FAVORITESTATUS, "FAVORITE_STATUS") \
    FIELD(Text, sUBTITLE, SUBTITLE, "SUB_TITLE")                   \
    FIELD(Text, tYPE, TYPE, "TYPE")                                \
    FIELD(Text, iDProperty, IDProperty, "ID")                      \
    FIELD(Text, cREATETIME, CREATETIME, "CREATE_TIME")             \
    FIELD(Text, sOURCE, SOURCE, "SOURCE")                          \
    FIELD(Text, oWNER, OWNER, "OWNER")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
