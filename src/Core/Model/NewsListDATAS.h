/*
 * Declares the news item record of the news list reply; all seven fields are texts.
 */
#pragma once

#include "src/Core/Model/Record.h"

namespace marlevo {

// A news item of the news list reply.
class NewsListDATAS : public RecordOf<NewsListDATAS> {
// A null reply value leaves a text absent, and absent texts are not written back.
#define FIELDS(FIELD)                            \
    FIELD(Text, fOCUS, FOCUS, "FOCUS")           \
    FIELD(Text, iMAGEURL, IMAGEURL, "IMAGE_URL") \
    FIELD(Text, tITLE, TITLE, "TITLE")           \
    FIELD(Text, tYPE, TYPE, "TYPE")              \
    FIELD(Text, sUBTITLE, SUBTITLE, "SUB_TITLE") \
    FIELD(Text, iDProperty, IDProperty, "ID")    \
    FIELD(Text, cREATETIME, CREATETIME, "CREATE_TIME")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
