/*
 * Implements the news operations of the protocol. addTo registers each handler in the operation
 * table along with its login rule. Each handler reads and checks its fields from the
 * OperationContext and throws RequestRefused on bad input. It then reads articles from
 * state_.news, categories and banners from state_.catalogue, and per-user votes, favourites,
 * follows and comments from state_.activity, and returns a JSON reply. row() is the shared shape
 * of an article in lists: the article's own fields merged with the caller's vote, favourite and
 * follow state, which are left empty or negative when nobody is logged in.
 */
#include "tools/demo-server/NewsOperations.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "src/Protocol/ProtocolConstants.h"
#include "tools/demo-server/AccountStore.h"
#include "tools/demo-server/ActivityStore.h"
#include "tools/demo-server/CommentThread.h"
#include "tools/demo-server/DemoCatalogue.h"
#include "tools/demo-server/NewsPublisher.h"
#include "tools/demo-server/Paging.h"
#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/WebText.h"

namespace marlevo::demo {

using nlohmann::json;
using namespace marlevo::protocol;

namespace {

// "" or a time as the server writes it ("yyyy-MM-dd HH:mm:ss").
std::string lastTime(const RequestFields& fields) {
    // An absent field gives "" and means no time bound.
    std::string value = fields.textOr(kFieldLastTime, 19, "");
    static const std::string shape = "0000-00-00 00:00:00";
    bool ok = value.empty() || value.size() == shape.size();
    for (std::size_t i = 0; ok && i < value.size(); ++i) {
        const bool digit = value[i] >= '0' && value[i] <= '9';
        // Each '0' in the shape must be a digit and every other position must equal the shape's
        // character. Only the form is checked, not whether the numbers make a valid time. The
        // fixed width is what lets the callers compare times as plain strings.
        ok = shape[i] == '0' ? digit : value[i] == shape[i];
    }
    if (!ok) {
        throw RequestRefused(text::kStateBadRequest, std::string(text::kMsgBadField) + kFieldLastTime);
    }
    return value;
}

}  // namespace

void NewsOperations::addTo(std::vector<OperationEntry>& table) {
    // Each entry's lambda captures this, so the table must not outlive this object.
    auto add = [&](const char* code, Login login, json (NewsOperations::*handler)(const OperationContext&)) {
        table.push_back(
            {code, Service::General, true, login,
             [this, handler](const OperationContext& context) { return (this->*handler)(context); }});
    };
    add(kKVR4101, Login::Optional, &NewsOperations::vote);
    add(kKVR4103, Login::Required, &NewsOperations::comment);
    add(kKVR4105, Login::Optional, &NewsOperations::categoryNews);
    add(kKVR4107, Login::Optional, &NewsOperations::comments);
    add(kKVR4108, Login::Required, &NewsOperations::favourite);
    add(kKVR4109, Login::Required, &NewsOperations::follow);
    add(kKVR4110, Login::Optional, &NewsOperations::categories);
    add(kKVR4111, Login::Optional, &NewsOperations::banners);
    add(kKVR4112, Login::Optional, &NewsOperations::newestNews);
    add(kKVR4113, Login::Optional, &NewsOperations::counters);
    add(kKVR4115, Login::Optional, &NewsOperations::homeFeed);
    add(kKVR4116, Login::Required, &NewsOperations::favourites);
    add(kKVR4117, Login::Optional, &NewsOperations::articleState);
    add(kKVR4118, Login::Ignored, &NewsOperations::scorePoints);
}

const Article& NewsOperations::article(const RequestFields& fields, const char* name) {
    // Throws kStateRefused for an id that names no article, so handlers using it never see a null
    // article.
    const Article* found = state_.news.article(fields.id(name));
    if (found == nullptr) {
        throw RequestRefused(text::kStateRefused, text::kMsgNoArticle);
    }
    return *found;
}

json NewsOperations::row(const Article& article, const OperationContext& context) {
    std::string vote;
    bool favourite = false;
    bool follows = false;
    // Without a logged-in user the vote stays "" and the favourite and follow flags stay false.
    if (context.user) {
        vote = state_.activity.vote(*context.user, article.id);
        favourite = state_.activity.isFavouriteArticle(*context.user, article.id);
        follows = state_.activity.follows(*context.user, article.category);
    }
    return {{text::kFocus, follows ? text::kFollowing : text::kNotFollowing},
            {text::kSupportStatus, vote},
            {text::kHasComments, article.takesComments ? 0 : 1},
            {text::kTime, article.createTime.substr(5, 11)},
            {text::kImageUrl, context.imageUrl(article.image)},
            {text::kTitle, article.title},
            {text::kFavoriteStatus, favourite ? text::kStatusYes : text::kStatusNo},
            {text::kSubTitle, article.subTitle},
            {kFieldType, article.category},
            {kFieldId, article.id},
            {text::kCreateTime, article.createTime},
            {text::kSource, article.source},
            {text::kOwner, article.owner}};
}

json NewsOperations::rows(const std::vector<const Article*>& articles, const OperationContext& context) {
    json out = json::array();
    for (const Article* article : articles) {
        out.push_back(row(*article, context));
    }
    return out;
}

json NewsOperations::homeFeed(const OperationContext& context) {
    const Paging paging(context.fields);
    std::vector<const Article*> feed;
    for (const Article* article : state_.news.articles()) {
        if (article->onHome) {
            feed.push_back(article);
        }
    }
    // The total counts every home article, not only those on the returned page.
    return {{kReplyDatas, rows(paging.page(feed), context)}, {kFieldTotalCount, std::to_string(feed.size())}};
}

json NewsOperations::newestNews(const OperationContext& context) {
    const Paging paging(context.fields);
    const std::string after = lastTime(context.fields);
    std::vector<const Article*> newer;
    for (const Article* article : state_.news.articles()) {
        // Only articles strictly newer than the given time are kept, and this reply carries no
        // total.
        if (after.empty() || article->createTime > after) {
            newer.push_back(article);
        }
    }
    return {{kReplyDatas, rows(paging.page(newer), context)}};
}

json NewsOperations::categoryNews(const OperationContext& context) {
    const RequestFields& fields = context.fields;
    const std::string category = fields.text(kFieldCatalogue, 32);
    if (!state_.catalogue.hasCategory(category)) {
        throw RequestRefused(text::kStateRefused, text::kMsgNoCategory);
    }
    const bool newer =
        fields.oneOf(kFieldQueryType, {text::kQueryNewer, text::kQueryOlder}) == text::kQueryNewer;
    const std::string mark = lastTime(fields);
    if (fields.has(kFieldTotalCount)) {
        // The total count is only range-checked and its value is discarded; the reply's total is
        // computed instead.
        fields.number(kFieldTotalCount, 0, 1000000000);
    }
    const Paging paging(fields);
    std::vector<const Article*> inCategory;
    std::vector<const Article*> chosen;
    for (const Article* article : state_.news.articles()) {
        if (article->category != category) {
            continue;
        }
        inCategory.push_back(article);
        // With a mark, "newer" keeps strictly later times and "older" strictly earlier ones; an
        // article at exactly the mark is left out both ways.
        const bool wanted = mark.empty() || (newer ? article->createTime > mark : article->createTime < mark);
        if (wanted) {
            chosen.push_back(article);
        }
    }
    // The total counts all of the category's articles, whatever the time filter kept.
    return {{kReplyDatas, rows(paging.page(chosen), context)},
            {kFieldTotalCount, std::to_string(inCategory.size())}};
}

json NewsOperations::favourites(const OperationContext& context) {
    std::vector<const Article*> kept;
    for (const std::string& id : state_.activity.favouriteArticles(context.requireUser())) {
        // Favourite ids whose article no longer exists are skipped, so the total may be smaller
        // than the stored list. There is no paging here.
        if (const Article* article = state_.news.article(id)) {
            kept.push_back(article);
        }
    }
    return {{kReplyDatas, rows(kept, context)}, {kFieldTotalCount, std::to_string(kept.size())}};
}

json NewsOperations::categories(const OperationContext& context) {
    json out = json::array();
    for (const Category& category : state_.catalogue.categories()) {
        // Follow state is only looked up when a user is logged in.
        const bool follows = context.user && state_.activity.follows(*context.user, category.name);
        out.push_back({{text::kFocus, follows ? text::kFollowing : text::kNotFollowing},
                       {kFieldId, category.id},
                       {text::kName, category.name}});
    }
    return {{kReplyDatas, out}};
}

json NewsOperations::banners(const OperationContext& context) {
    const std::string place = context.fields.oneOf(kFieldType, {"0", "1", "2"});
    json out = json::array();
    for (const Banner& banner : state_.catalogue.banners()) {
        if (banner.place == place) {
            // What the banner opens, as a page of the server.
            const char* page = banner.actionType == "1" ? text::kAppSharePage : text::kArticlePage;
            out.push_back({{text::kAction, context.pageUrl(page, banner.objectId)},
                           {text::kTitle, banner.title},
                           {text::kActionType, banner.actionType},
                           {text::kSrc, context.imageUrl(banner.image)},
                           {kFieldObjId, banner.objectId}});
        }
    }
    return {{kReplyDatas, out}};
}

json NewsOperations::counters(const OperationContext& context) {
    // Called only for its validation: the type must be absent or empty, and the value is not used.
    context.fields.oneOfOr(kFieldType, {""}, "");
    const Article& found = article(context.fields, kFieldObjId);
    // Each count is the article's seeded number plus what this server has recorded since.
    const std::size_t commentCount = found.comments.size() + state_.activity.articleComments(found.id).size();
    return {
        {text::kCommentCount, std::to_string(commentCount)},
        {text::kSupportCount, std::to_string(found.supportCount + state_.activity.addedSupport(found.id))},
        {text::kTrampleCount, std::to_string(found.trampleCount + state_.activity.addedTrample(found.id))}};
}

json NewsOperations::articleState(const OperationContext& context) {
    const Article& found = article(context.fields, kFieldId);
    // Builds the full list row and copies four of its fields, so these values match what lists
    // show.
    const json full = row(found, context);
    return {{kFieldType, found.category},
            {text::kSupportStatus, full[text::kSupportStatus]},
            {text::kHasComments, full[text::kHasComments]},
            {text::kFavoriteStatus, full[text::kFavoriteStatus]},
            {text::kFocus, full[text::kFocus]}};
}

json NewsOperations::vote(const OperationContext& context) {
    const Article& found = article(context.fields, kFieldObjId);
    const std::string type = context.fields.oneOf(kFieldType, {text::kStatusYes, text::kStatusNo});
    // context.user is passed as it is, because voting is allowed without login.
    state_.activity.addVote(context.user, found.id, type);
    return {{kFieldType, type}};
}

json NewsOperations::comment(const OperationContext& context) {
    const std::int64_t user = context.requireUser();
    const Article& found = article(context.fields, kFieldObjId);
    const std::string content = context.fields.content(kFieldContent, kCommentLength, text::kMsgEmptyContent);
    // This is checked after the content, so an empty or oversized comment on a closed article
    // reports the content error first.
    if (!found.takesComments) {
        throw RequestRefused(text::kStateRefused, text::kMsgNoComments);
    }
    state_.activity.addArticleComment(found.id, user, state_.accounts.displayName(user), content,
                                      WebText::now());
    return json::object();
}

json NewsOperations::comments(const OperationContext& context) {
    const Article& found = article(context.fields, kFieldObjId);
    const Paging paging(context.fields);
    const std::vector<StoredComment> all =
        newestFirst(state_.activity.articleComments(found.id), found.comments);
    json out = json::array();
    for (const StoredComment& comment : paging.page(all)) {
        out.push_back({{text::kCreateTime, comment.createTime},
                       {kFieldObjId, found.id},
                       {text::kUserName, comment.userName},
                       {text::kSupportCount, 0},
                       {kFieldContent, comment.content}});
    }
    return {{kReplyDatas, out}};
}

json NewsOperations::favourite(const OperationContext& context) {
    const std::int64_t user = context.requireUser();
    const Article& found = article(context.fields, kFieldObjId);
    const bool add =
        context.fields.oneOf(kFieldType, {text::kStatusYes, text::kStatusNo}) == text::kStatusYes;
    // A type of yes adds the article to the user's favourites, and no removes it.
    state_.activity.setFavouriteArticle(user, found.id, add);
    return json::object();
}

json NewsOperations::follow(const OperationContext& context) {
    const std::int64_t user = context.requireUser();
    const std::string category = context.fields.text(kFieldCatalogue, 32);
    if (!state_.catalogue.hasCategory(category)) {
        throw RequestRefused(text::kStateRefused, text::kMsgNoCategory);
    }
    const bool add =
        context.fields.oneOf(kFieldType, {text::kStatusYes, text::kStatusNo}) == text::kStatusYes;
    state_.activity.setFollows(user, category, add);
    return json::object();
}

json NewsOperations::scorePoints(const OperationContext& context) {
    // Only validates its fields; it records nothing and replies with an empty object.
    context.fields.oneOfOr(kFieldType, {text::kScoreShare, text::kScoreFocus, ""}, "");
    if (context.fields.has(kFieldId)) {
        context.fields.id(kFieldId, true);
    }
    return json::object();
}

}  // namespace marlevo::demo
