/*
 * Serves the device's feedback conversation. send stores the user's message and the catalogue's
 * reply to it in the activity store. conversation reads them back for the signing device, newest
 * first and capped, with the catalogue's welcome placed at the end.
 */
#include "tools/demo-server/FeedbackOperations.h"

#include <nlohmann/json.hpp>

#include "src/Protocol/ProtocolConstants.h"
#include "tools/demo-server/ActivityStore.h"
#include "tools/demo-server/DemoCatalogue.h"
#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/WebText.h"

namespace marlevo::demo {

using nlohmann::json;
using namespace marlevo::protocol;

namespace {
constexpr std::size_t kMessageLength = 500;
constexpr std::size_t kMaxMessages = 200;
}  // namespace

void FeedbackOperations::addTo(std::vector<OperationEntry>& table) {
    table.push_back({kKVR7101, Service::Account, true, Login::Ignored,
                     [this](const OperationContext& context) { return conversation(context); }});
    table.push_back({kKVR7102, Service::Account, true, Login::Ignored,
                     [this](const OperationContext& context) { return send(context); }});
}

json FeedbackOperations::conversation(const OperationContext& context) {
    const std::vector<FeedbackMessage> messages = state_.activity.feedback(context.device);
    // Newest first; the client turns the list round. The greeting always opens the conversation.
    json out = json::array();
    // Only the newest 200 are sent: with 250 stored, i runs from 0 to 199 and takes indices 249
    // down to 50.
    const std::size_t shown = std::min(messages.size(), kMaxMessages);
    for (std::size_t i = 0; i < shown; ++i) {
        const FeedbackMessage& message = messages[messages.size() - 1 - i];
        out.push_back({{kFieldId, std::to_string(message.id)},
                       {kFieldType, message.type},
                       {text::kTime, message.time},
                       {kFieldContent, message.content}});
    }
    // Pushed last so that it comes first once the client reverses the list; it carries the time of
    // the oldest stored message, or the current time when there is none.
    out.push_back({{kFieldId, "0"},
                   {kFieldType, text::kAssistantType},
                   {text::kTime, messages.empty() ? WebText::now() : messages.front().time},
                   {kFieldContent, state_.catalogue.feedback().welcome}});
    return {{kReplyDatas, out}};
}

json FeedbackOperations::send(const OperationContext& context) {
    context.fields.oneOf(kFieldType, {kFeedbackType});
    const std::string content = context.fields.content(kFieldContent, kMessageLength, text::kMsgEmptyContent);
    const std::string now = WebText::now();
    // The user's message is stored before the reply, and both share the same timestamp, so reading
    // back in stored order keeps the reply after it.
    state_.activity.addFeedback(context.device, text::kUserMessageType, content, now);
    state_.activity.addFeedback(context.device, text::kAssistantType, state_.catalogue.feedbackReply(content),
                                now);
    return json::object();
}

}  // namespace marlevo::demo
