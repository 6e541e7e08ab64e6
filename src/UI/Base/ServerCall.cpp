/*
 * Sends server requests through the shared HTTP manager and reduces every ending (a reply, a
 * transport failure, or no request sent) to one ReplyOutcome passed to deliver. The second
 * sendJudged overload judges the reply inside the decoding step and carries it through std::any to
 * the success callback. show presents an outcome's text as a HUD.
 */
#include "src/UI/Base/ServerCall.h"

#include <any>

#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/HudPresenter.h"

namespace marlevo {

void ServerCall::show(const ReplyOutcome& outcome, platform::View* view) {
    // An outcome without text to show shows nothing.
    if (const auto& text = outcome.shownText()) {
        HudPresenter::shared().showTextHUDWithMsg(*text, view);
    }
}

void ServerCall::sendJudged(OperationId id, const platform::FormFields& values, FailurePolicy policy,
                            FailureReport report, Deliver deliver) {
    const auto sent = ManagerHttpBase::sharedManager().request(
        id, values,
        [deliver, policy](const auto&, const std::optional<platform::Value>& reply) {
            deliver(ReplyOutcome::judge(reply, policy));
        },
        [deliver, policy](bool) { deliver(ReplyOutcome::withoutReply(ReplyKind::TransportFailed, policy)); },
        report);
    // When nothing went out, deliver runs right away, before sendJudged returns.
    if (!sent) {
        deliver(ReplyOutcome::withoutReply(ReplyKind::NotSent, policy));
    }
}

void ServerCall::sendJudged(OperationId id, const platform::FormFields& values, FailurePolicy policy,
                            FailureReport report, Deliver deliver, ReplyOutcome::RecordReader reader) {
    const auto sent = ManagerHttpBase::sharedManager().decodedRequest(
        id, values,
        // Where the reply is judged: data only, no screen.
        [policy, reader](const platform::JsonElement& reply, const PageLimit& page) -> std::any {
            return ReplyOutcome::judge(reply, policy, reader, page);
        },
        [deliver](const auto&, const std::any& judged) {
            // Reads back the ReplyOutcome that the decoding step above stored in the std::any.
            deliver(std::any_cast<const ReplyOutcome&>(judged));
        },
        [deliver, policy](bool) { deliver(ReplyOutcome::withoutReply(ReplyKind::TransportFailed, policy)); },
        report);
    if (!sent) {
        deliver(ReplyOutcome::withoutReply(ReplyKind::NotSent, policy));
    }
}

}  // namespace marlevo
