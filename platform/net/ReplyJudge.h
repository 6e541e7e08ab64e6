#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestManager.h"

// Included only by the network classes of this folder.

namespace platform {
class SerialQueue;
}

namespace platform::detail {

// A reply judged as its request asked: a decoded JSON reply, raw bytes, what the sender's decode
// step made of the reply, or the failure.
struct JudgedReply {
    long status = 0;
    std::variant<std::optional<Value>, std::vector<std::uint8_t>, std::any, HttpError> outcome;
};

// Judges large replies on one background thread per run loop, so that the loop never stalls on
// them, and answers on the loop.
//
// What goes to the thread is data only: the judgement and its reply. The answer (the request's
// callbacks, and whatever they keep alive) stays with the judge on the loop's thread, runs there
// and is released there, so no object of the app is ever let go of on the judging thread. The
// judged reply, large to take apart too, goes back to the thread to be freed once answered.
//
// One judge per loop (forLoop), made on first use and destroyed with the loop, on its thread:
// judgements not started are dropped, the one running is waited for, the thread is joined and
// no answer runs any more. Nothing else owns the judge, so the judging thread never outlives the
// loop and is never destroyed by itself. Loop thread only.
class ReplyJudge : public std::enable_shared_from_this<ReplyJudge> {
public:
    // Runs on the judging thread; holds data only (it is released there).
    using Judgement = std::function<JudgedReply()>;
    // Runs on the loop's thread with what the judgement gave.
    using Answer = std::function<void(const JudgedReply&)>;

    static std::shared_ptr<ReplyJudge> forLoop(RunLoop& loop);

    explicit ReplyJudge(RunLoop& loop);
    ~ReplyJudge();
    ReplyJudge(const ReplyJudge&) = delete;
    ReplyJudge& operator=(const ReplyJudge&) = delete;

    // Judges on the judging thread (started on first use), then answers in a later turn of the
    // loop. Judgements run one at a time, in the order given.
    void judge(Judgement judgement, Answer answer);

private:
    void answer(std::uint64_t id, JudgedReply reply);

    RunLoop::Poster loop_;
    std::map<std::uint64_t, Answer> answers_;  // the judgements not answered yet, by number
    std::uint64_t nextId_ = 1;
    std::unique_ptr<SerialQueue> thread_;  // last: it goes first
};

}  // namespace platform::detail
