/*
 * Sorts a request's result into a ReplyKind and picks the text a FailurePolicy shows for it. A
 * decoded Value is judged directly. A parsed JsonElement is first tested on a one-member
 * dictionary holding only its "STATE", so an accepted reply goes straight to the record reader
 * without the whole reply being made a Value. A reply that is not accepted is cut to its page and
 * judged by the Value path, so both paths give a refusal the same text. withoutReply covers the
 * cases with no reply.
 */
#include "src/Core/Net/ReplyOutcome.h"

#include <utility>

#include "platform/foundation/Json.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

ReplyOutcome::ReplyOutcome(ReplyKind kind, std::optional<std::string> shownText, platform::Value reply)
    : kind_(kind), shownText_(std::move(shownText)), reply_(std::move(reply)) {}

ReplyOutcome ReplyOutcome::judge(const std::optional<platform::Value>& reply, FailurePolicy policy) {
    // Malformed keeps a null Value and shows nothing, whatever the policy.
    if (!reply || !reply->isDictionary()) {
        return ReplyOutcome(ReplyKind::Malformed, std::nullopt, platform::Value());
    }
    if (ManagerHttpBase::isSuccessReply(reply)) {
        return ReplyOutcome(ReplyKind::Accepted, std::nullopt, *reply);
    }
    using enum FailurePolicy;
    // replyText gives "" for a missing "MSG" or one that is neither text nor number, so both count
    // as empty below.
    std::string message = ManagerHttpBase::replyText((*reply)[protocol::kReplyMsg]);
    std::optional<std::string> shown;
    // Silent never shows text, and ShowNonEmptyRefusal hides an empty "MSG". The two ElseFailed
    // policies put kFailedText in its place. Every other policy shows the message even when it is
    // "", so ShowRefusal with no "MSG" yields an empty shown text, not none.
    if (policy == Silent || (policy == ShowNonEmptyRefusal && message.empty())) {
        shown = std::nullopt;
    } else if (message.empty() &&
               (policy == ShowRefusalElseFailed || policy == ShowRefusalElseFailedEvenUnsent)) {
        shown = kFailedText;
    } else {
        shown = std::move(message);
    }
    return ReplyOutcome(ReplyKind::Refused, std::move(shown), *reply);
}

ReplyOutcome ReplyOutcome::judge(const platform::JsonElement& reply, FailurePolicy policy,
                                 RecordReader reader, const PageLimit& page) {
    if (!reply.isObject()) {
        return ReplyOutcome(ReplyKind::Malformed, std::nullopt, platform::Value());
    }
    // "STATE" read by the same rule as in a decoded reply; the whole reply made a Value only when
    // it is not accepted.
    const platform::Value state = platform::Value::dictionary(
        {{protocol::kReplyState, platform::Json::value(reply.member(protocol::kReplyState))}});
    if (!ManagerHttpBase::isSuccessReply(state)) {
        // page.value always gives an object, so this call returns Refused and never Malformed.
        return judge(page.value(reply), policy);
    }
    ReplyOutcome outcome(ReplyKind::Accepted, std::nullopt, platform::Value());
    // The reader gets the page's row count so the record holds no rows past it; reply_ stays a
    // null value.
    outcome.record_ = reader(reply, page.rows());
    return outcome;
}

ReplyOutcome ReplyOutcome::withoutReply(ReplyKind kind, FailurePolicy policy) {
    using enum FailurePolicy;
    std::optional<std::string> shown;
    // For a failed transfer, ShowRefusalOrTimeout shows kTimeoutText. Silent, ShowRefusal and
    // ShowNonEmptyRefusal show nothing, and the other four policies show kFailedText.
    if (kind == ReplyKind::TransportFailed) {
        if (policy == ShowRefusalOrTimeout) {
            shown = kTimeoutText;
        } else if (policy != Silent && policy != ShowRefusal && policy != ShowNonEmptyRefusal) {
            shown = kFailedText;
        }
    } else if (kind == ReplyKind::NotSent &&
               (policy == ShowRefusalOrFailedEvenUnsent || policy == ShowRefusalElseFailedEvenUnsent)) {
        shown = kFailedText;
    }
    return ReplyOutcome(kind, std::move(shown), platform::Value());
}

}  // namespace marlevo
