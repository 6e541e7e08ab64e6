/*
 * Declares the search reply; its items are AppListDATAS, the class AppListModel also uses, so each
 * found app is also a download package.
 */
#pragma once

#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/Envelope.h"

namespace marlevo {

// The app search reply.
class AppSearchListModel : public Envelope<AppSearchListModel, AppListDATAS> {
#define FIELDS(FIELD)                        \
    FIELD(Text, mSG, MSG, "MSG")             \
    FIELD(Items, dATAS, DATAS, "DATAS")      \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER") \
    FIELD(Text, sTATE, STATE, "STATE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
