#include "platform/net/ReplyJudge.h"

#include <string>
#include <utility>

#include "platform/foundation/SerialQueue.h"

namespace platform::detail {

namespace {

constexpr const char* kJudgeKey = "platform.net.ReplyJudge";

}  // namespace

std::shared_ptr<ReplyJudge> ReplyJudge::forLoop(RunLoop& loop) {
    return std::static_pointer_cast<ReplyJudge>(
        loop.attachment(kJudgeKey, [&loop] { return std::make_shared<ReplyJudge>(loop); }));
}

ReplyJudge::ReplyJudge(RunLoop& loop) : loop_(loop.poster()) {}

ReplyJudge::~ReplyJudge() {
    if (thread_) {
        thread_->dropQueued();
        thread_.reset();  // waits for the judgement running, then joins the thread
    }
    answers_.clear();  // the callbacks of requests never answered go here, on the loop's thread
}

void ReplyJudge::judge(Judgement judgement, Answer answer) {
    const std::uint64_t id = nextId_++;
    answers_.emplace(id, std::move(answer));
    if (!thread_) {
        thread_ = std::make_unique<SerialQueue>("HTTP reply judgement");
    }
    thread_->post([judgement = std::move(judgement), id, loop = loop_, judge = weak_from_this()]() mutable {
        JudgedReply reply = judgement();
        judgement = nullptr;
        // Locked on the loop's thread only: the judge is never owned here, even for a moment.
        loop.post([judge = std::move(judge), id, reply = std::move(reply)]() mutable {
            if (auto alive = judge.lock()) {
                alive->answer(id, std::move(reply));
            }
        });
    });
}

void ReplyJudge::answer(std::uint64_t id, JudgedReply reply) {
    auto it = answers_.find(id);
    if (it == answers_.end()) {
        return;
    }
    Answer answer = std::move(it->second);
    answers_.erase(it);
    answer(reply);
    answer = nullptr;  // the callbacks, and what they kept alive, go here
    if (thread_) {
        thread_->post([spent = std::move(reply)] {});
    }
}

}  // namespace platform::detail
