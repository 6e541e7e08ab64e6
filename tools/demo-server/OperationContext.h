#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tools/demo-server/RequestFields.h"

namespace marlevo::demo {

class AccountLimits;
class AccountStore;
class ActivityStore;
class DemoCatalogue;
class HashingPool;
class NewsPublisher;
class SmsCodes;

// Called with each SMS code the server "sends".
using SmsSink = std::function<void(const std::string& phone, const std::string& code)>;

// What the operations work on. Owned by the server; requests use it from several threads at once
// (each part is thread-safe).
struct ServerState {
    const DemoCatalogue& catalogue;
    AccountStore& accounts;
    ActivityStore& activity;
    SmsCodes& codes;
    SmsSink sms;
    AccountLimits& limits;
    // Where passwords are checked: a few at a time, the rest told to try later.
    HashingPool& hashing;
    // The articles with those published while the server runs.
    NewsPublisher& news;
};

// One checked request: its fields, the address its links start with, the device that signed it,
// the logged-in user, when there is one, and the address of the client that sent it.
struct OperationContext {
    const RequestFields& fields;
    std::string baseUrl;  // "http://host:port/"
    std::int64_t device = 0;
    std::optional<std::int64_t> user;
    std::string clientAddress;

    // The user, for operations that need one (the dispatcher has checked that there is one).
    std::int64_t requireUser() const;
    std::string imageUrl(const std::string& name) const;
    // A page of the server for an id: "<base>article_view?id=<id, percent-encoded>".
    std::string pageUrl(const char* page, const std::string& id) const;
};

}  // namespace marlevo::demo
