#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/foundation/BindWeak.h"
#include "platform/net/HttpRequestManager.h"
#include "src/Core/Net/ReplyOutcome.h"
#include "src/Core/Net/ServerOperation.h"

namespace platform {
class View;
}

namespace marlevo {

// The one way a screen talks to the server: an operation of the catalogue, its reply judged by the
// screen's failure policy. Once the outcome is known (at once when nothing went out) and the screen
// is still there, the handler runs (ending the screen's loading state), then the policy's text is
// shown in the screen's view:
//
//     ServerCall::send(this, OperationId::KVR4115, {}, FailurePolicy::ShowRefusalOrTimeout,
//                      [](HomeViewController& self, const ReplyOutcome& outcome) { ... });
//
// A screen that reads the reply as a record names its class, and the record is made where the
// reply is judged (for a large reply, away from the main loop), so the handler's
// `outcome.record<HomeListModel>()` hands over the record already made:
//
//     ServerCall::send<HomeListModel>(this, OperationId::KVR4115, ...);
//
// Given `this`, the screen is held weakly: the outcome for a screen that is gone is dropped. Given a
// shared_ptr, the screen is kept until its outcome has been handled. A failed transfer reaches the
// handler when the operation's wrapper reports failures, or always with FailureReport::Always.
class ServerCall {
public:
    using Deliver = std::function<void(const ReplyOutcome&)>;

    template <typename Screen, typename Handler>
    static void send(Screen* screen, OperationId id, const platform::FormFields& values, FailurePolicy policy,
                     Handler handler, FailureReport report = FailureReport::ByRow) {
        sendJudged(id, values, policy, report,
                   platform::bindWeak(
                       screen, [handler = std::move(handler)](Screen& self, const ReplyOutcome& outcome) {
                           handler(self, outcome);
                           show(outcome, self.view().get());
                       }));
    }

    template <typename Screen, typename Handler>
    static void send(const std::shared_ptr<Screen>& screen, OperationId id,
                     const platform::FormFields& values, FailurePolicy policy, Handler handler,
                     FailureReport report = FailureReport::ByRow) {
        sendJudged(id, values, policy, report,
                   [screen, handler = std::move(handler)](const ReplyOutcome& outcome) {
                       handler(*screen, outcome);
                       show(outcome, screen->view().get());
                   });
    }

    // The same sends, the accepted reply made into a Model where it is judged.
    template <typename Model, typename Screen, typename Handler>
    static void send(Screen* screen, OperationId id, const platform::FormFields& values, FailurePolicy policy,
                     Handler handler, FailureReport report = FailureReport::ByRow) {
        sendJudged(
            id, values, policy, report,
            platform::bindWeak(screen,
                               [handler = std::move(handler)](Screen& self, const ReplyOutcome& outcome) {
                                   handler(self, outcome);
                                   show(outcome, self.view().get());
                               }),
            &ReplyOutcome::readRecord<Model>);
    }

    template <typename Model, typename Screen, typename Handler>
    static void send(const std::shared_ptr<Screen>& screen, OperationId id,
                     const platform::FormFields& values, FailurePolicy policy, Handler handler,
                     FailureReport report = FailureReport::ByRow) {
        sendJudged(
            id, values, policy, report,
            [screen, handler = std::move(handler)](const ReplyOutcome& outcome) {
                handler(*screen, outcome);
                show(outcome, screen->view().get());
            },
            &ReplyOutcome::readRecord<Model>);
    }

    // The outcome's text, if it has one, as a text HUD in the view (the key window when null).
    static void show(const ReplyOutcome& outcome, platform::View* view);

    // Sends the operation and hands each outcome to deliver: the judged reply, a failed transfer
    // (as the report rule says), or at once NotSent when nothing went out.
    static void sendJudged(OperationId id, const platform::FormFields& values, FailurePolicy policy,
                           FailureReport report, Deliver deliver);
    template <typename Model>
    static void sendJudged(OperationId id, const platform::FormFields& values, FailurePolicy policy,
                           FailureReport report, Deliver deliver) {
        sendJudged(id, values, policy, report, std::move(deliver), &ReplyOutcome::readRecord<Model>);
    }
    // The same, an accepted reply made into its record by the reader where it is judged.
    static void sendJudged(OperationId id, const platform::FormFields& values, FailurePolicy policy,
                           FailureReport report, Deliver deliver, ReplyOutcome::RecordReader reader);
};

}  // namespace marlevo
