/*
 * Appends the samples after the stored comments before a stable sort on createTime. The times are
 * compared as text, so they order correctly only if written in a form that sorts as text.
 */
#include "tools/demo-server/CommentThread.h"

#include <algorithm>

namespace marlevo::demo {

std::vector<StoredComment> newestFirst(std::vector<StoredComment> stored,
                                       const std::vector<SampleComment>& samples) {
    for (const SampleComment& sample : samples) {
        stored.push_back({sample.userName, sample.content, sample.createTime, sample.score});
    }
    std::stable_sort(stored.begin(), stored.end(), [](const StoredComment& a, const StoredComment& b) {
        return a.createTime > b.createTime;
    });
    return stored;
}

}  // namespace marlevo::demo
