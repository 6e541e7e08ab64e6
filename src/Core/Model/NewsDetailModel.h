/*
 * Declares the article detail reply as one flat record: the reply's status texts and the article's
 * fields are read from the same dictionary, with no item list.
 */
#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// A flat article-detail reply.
class NewsDetailModel : public RecordOf<NewsDetailModel> {
// Every row is a Text, so HAS_COMMENTS and COUNT keep whatever value the reply gives instead of
// becoming doubles as HAS_COMMENTS does in HomeListDATAS, and each is written back only when the
// reply had it.
#define FIELDS(FIELD)                                              \
    FIELD(Text, sOURCE, SOURCE, "SOURCE")                          \
    FIELD(Text, cATALOGUE, CATALOGUE, "CATALOGUE")                 \
    FIELD(Text, oVERVIEW, OVERVIEW, "OVERVIEW")                    \
    FIELD(Text, tITLE, TITLE, "TITLE")                             \
    FIELD(Text, cONTENT, CONTENT, "CONTENT")                       \
    FIELD(Text, fAVORITESTATUS, FAVORITESTATUS, "FAVORITE_STATUS") \
    FIELD(Text, hASCOMMENTS, HASCOMMENTS, "HAS_COMMENTS")          \
    FIELD(Text, sUPPORTSTATUS, SUPPORTSTATUS, "SUPPORT_STATUS")    \
    FIELD(Text, cREATETIME, CREATETIME, "CREATE_TIME")             \
    FIELD(Text, sTATE, STATE, "STATE")                             \
    FIELD(Text, aUTHOR, AUTHOR, "AUTHOR")                          \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER")                       \
    FIELD(Text, cOUNT, COUNT, "COUNT")                             \
    FIELD(Text, mSG, MSG, "MSG")                                   \
    FIELD(Text, iMAGEURL, IMAGEURL, "IMAGE_URL")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
