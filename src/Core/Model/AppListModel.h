#pragma once

#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/Envelope.h"

namespace marlevo {

// An app list reply (apps of a kind, favourite apps).
class AppListModel : public Envelope<AppListModel, AppListDATAS> {
#define FIELDS(FIELD)                        \
    FIELD(Text, mSG, MSG, "MSG")             \
    FIELD(Items, dATAS, DATAS, "DATAS")      \
    FIELD(Text, aDAPTER, ADAPTER, "ADAPTER") \
    FIELD(Text, sTATE, STATE, "STATE")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
