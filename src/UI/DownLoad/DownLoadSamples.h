#pragma once

#include <memory>
#include <vector>

#include "src/Core/Model/AppListDATAS.h"

namespace marlevo {

// The sample packages the downloads screen lists in progress, made once a run (on the first call,
// with the server's address of that moment). The records outlive the screen: the queue knows a
// transfer by the very record it was queued with, so a screen opened again lists those records
// and each row finds its own transfer, or its own filed package, by identity.
class DownLoadSamples {
public:
    using RecordList = std::vector<std::shared_ptr<AppListDATAS>>;

    // The records of the current app environment.
    static const RecordList& records();

    DownLoadSamples();

private:
    RecordList records_;
};

}  // namespace marlevo
