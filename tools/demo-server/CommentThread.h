#pragma once

#include <cstddef>
#include <vector>

#include "tools/demo-server/ActivityStore.h"
#include "tools/demo-server/DemoCatalogue.h"

namespace marlevo::demo {

// The longest comment a user may post on an article or an app, in characters.
constexpr std::size_t kCommentLength = 500;

// The comments of an article or an app as the lists show them: what users wrote and the sample
// comments together, newest first (equal times keep users' comments first).
std::vector<StoredComment> newestFirst(std::vector<StoredComment> stored,
                                       const std::vector<SampleComment>& samples);

}  // namespace marlevo::demo
