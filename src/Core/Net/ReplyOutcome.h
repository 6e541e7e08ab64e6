#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonElement.h"
#include "platform/foundation/Value.h"
#include "src/Core/Net/PageLimit.h"

namespace marlevo {

class Record;

// What became of a request.
enum class ReplyKind {
    Accepted,         // a reply object whose "STATE" reads 0
    Refused,          // a reply object with any other "STATE"
    Malformed,        // a reply that is not an object, or none
    TransportFailed,  // the transfer failed (only for requests that hear failures)
    NotSent,          // nothing went out: no network, no signature, no service path
};

// What a screen shows the user when a request does not succeed. A success never shows anything.
enum class FailurePolicy {
    // Nothing, whatever happens.
    Silent,
    // A refusal's "MSG".
    ShowRefusal,
    // A refusal's "MSG" when it has one.
    ShowNonEmptyRefusal,
    // A refusal's "MSG"; "连接超时" when the transfer failed.
    ShowRefusalOrTimeout,
    // A refusal's "MSG"; "请求失败" when the transfer failed.
    ShowRefusalOrFailed,
    // A refusal's "MSG", "请求失败" for a refusal without one or a failed transfer.
    ShowRefusalElseFailed,
    // A refusal's "MSG"; "请求失败" when the transfer failed or nothing went out.
    ShowRefusalOrFailedEvenUnsent,
    // As ShowRefusalElseFailed, and "请求失败" when nothing went out.
    ShowRefusalElseFailedEvenUnsent,
};

// One request's reply judged by a screen's failure policy: the kind, the text to show (if any) and
// the reply's record once accepted. Replies of every operation are judged here and nowhere else.
class ReplyOutcome {
public:
    static constexpr char kTimeoutText[] = "连接超时";
    static constexpr char kFailedText[] = "请求失败";

    // Makes an accepted reply into its record, of the first itemLimit rows of its list; safe to run
    // away from the main loop.
    using RecordReader = std::shared_ptr<Record> (*)(const platform::JsonElement& reply,
                                                     std::size_t itemLimit);

    // A reply that came: accepted, refused (its "MSG" read as text) or malformed.
    static ReplyOutcome judge(const std::optional<platform::Value>& reply, FailurePolicy policy);
    // The same judgement of a parsed reply (Missing for none), an accepted one made into its
    // record by the reader at once: the outcome then keeps the record and not the reply (reply() is
    // a null value; a refused reply is kept as a Value, as judge() keeps it). Either keeps only the
    // rows the page allows.
    static ReplyOutcome judge(const platform::JsonElement& reply, FailurePolicy policy, RecordReader reader,
                              const PageLimit& page);
    // No reply: kind is TransportFailed or NotSent.
    static ReplyOutcome withoutReply(ReplyKind kind, FailurePolicy policy);

    ReplyKind kind() const { return kind_; }
    bool accepted() const { return kind_ == ReplyKind::Accepted; }
    // The text the policy shows for this outcome; none when nothing is shown.
    const std::optional<std::string>& shownText() const { return shownText_; }
    // The reply object; a null value when none came or it was not an object.
    const platform::Value& reply() const { return reply_; }

    // The reply made into its record, for an accepted reply; null otherwise. An outcome judged with a
    // reader hands out the record it made (the same one each time; null when asked for another
    // class); any other makes a new record from the reply.
    template <typename Model>
    std::shared_ptr<Model> record() const {
        if (!accepted()) {
            return nullptr;
        }
        if (record_) {
            return std::dynamic_pointer_cast<Model>(record_);
        }
        return Model::modelObjectWithDictionary(reply_);
    }

    // The reader that makes records of the class.
    template <typename Model>
    static std::shared_ptr<Record> readRecord(const platform::JsonElement& reply, std::size_t itemLimit) {
        return Model::modelObjectWithElement(reply, itemLimit);
    }

private:
    ReplyOutcome(ReplyKind kind, std::optional<std::string> shownText, platform::Value reply);

    ReplyKind kind_;
    std::optional<std::string> shownText_;
    platform::Value reply_;
    std::shared_ptr<Record> record_;
};

}  // namespace marlevo
