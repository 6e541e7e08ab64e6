#pragma once

// What only the demo server says: its paths, the reply keys the client does not send, the reply
// codes and the messages shown to the user. The texts the client shares
// with it (request fields, reply keys, fixed values) are those of src/Protocol/ProtocolConstants.h.

namespace marlevo::demo::text {

// Service paths, as Resources/URL_Config.plist names them.
inline constexpr char kPathGeneral[] = "/mobile/adapter";
inline constexpr char kPathDevice[] = "/mobile/common";
inline constexpr char kPathAccount[] = "/mobile/kvrcommon";
inline constexpr char kPathApps[] = "/mobile/kvrapp";

// Pages and files, under the server's base address.
inline constexpr char kArticlePage[] = "article_view";
inline constexpr char kAppSharePage[] = "appShareAction";
inline constexpr char kDownloadPage[] = "download";
// The same page at the address the client's Mine tab shares.
inline constexpr char kClientDownloadPage[] = "download.jsp";
inline constexpr char kImagesFolder[] = "images/";
inline constexpr char kPackagesFolder[] = "packages/";
inline constexpr char kPageIdQuery[] = "?id=";

// Media types.
inline constexpr char kReplyContentType[] = "text/html;charset=UTF-8";
inline constexpr char kPageContentType[] = "text/html;charset=UTF-8";
inline constexpr char kPngContentType[] = "image/png";
inline constexpr char kPackageContentType[] = "application/octet-stream";
inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded";

// Reply keys besides those of ProtocolConstants.h.
inline constexpr char kFocus[] = "FOCUS";
inline constexpr char kSupportStatus[] = "SUPPORT_STATUS";
inline constexpr char kHasComments[] = "HAS_COMMENTS";
inline constexpr char kTime[] = "TIME";
inline constexpr char kImageUrl[] = "IMAGE_URL";
inline constexpr char kTitle[] = "TITLE";
inline constexpr char kFavoriteStatus[] = "FAVORITE_STATUS";
inline constexpr char kSubTitle[] = "SUB_TITLE";
inline constexpr char kCreateTime[] = "CREATE_TIME";
inline constexpr char kSource[] = "SOURCE";
inline constexpr char kOwner[] = "OWNER";
inline constexpr char kName[] = "NAME";
inline constexpr char kAction[] = "ACTION";
inline constexpr char kActionType[] = "ACTION_TYPE";
inline constexpr char kSrc[] = "SRC";
inline constexpr char kUserName[] = "USER_NAME";
inline constexpr char kSupportCount[] = "SUPPORT_COUNT";
inline constexpr char kTrampleCount[] = "TRAMPLE_COUNT";
inline constexpr char kCommentCount[] = "COMMENT_COUNT";
inline constexpr char kDesc[] = "DESC";
inline constexpr char kTrades[] = "TRADES";
inline constexpr char kAppNo[] = "APP_NO";
inline constexpr char kSize[] = "SIZE";
inline constexpr char kFileName[] = "FILE_NAME";
inline constexpr char kLogo[] = "LOGO";
inline constexpr char kUrl[] = "URL";
inline constexpr char kDownloadCount[] = "DOWNLOAD_COUNT";
inline constexpr char kUrlType[] = "URL_TYPE";
inline constexpr char kTwoDimensionCode[] = "TWO_DIMENSION_CODE";
inline constexpr char kPrintScreens[] = "PRINT_SCREENS";
inline constexpr char kTotalScore[] = "TOTAL_SCORE";
inline constexpr char kScoreGrade[] = "SCORE";  // "SCORE5" ... "SCORE1": this and the grade

// Fixed reply values.
inline constexpr char kStatusYes[] = "A";  // liked, kept as a favourite
inline constexpr char kStatusNo[] = "B";   // disliked, not kept
inline constexpr char kFollowing[] = "Y";
inline constexpr char kNotFollowing[] = "N";
inline constexpr char kAssistantType[] = "1";
inline constexpr char kUserMessageType[] = "0";

// Request values the server tells apart.
inline constexpr char kQueryNewer[] = "PRE";
inline constexpr char kQueryOlder[] = "NEXT";
inline constexpr char kSearchByArea[] = "AREA";
inline constexpr char kSearchByTrade[] = "TRADE";
inline constexpr char kScoreShare[] = "SHARE";
inline constexpr char kScoreFocus[] = "FOCUS";
inline constexpr char kCodeForRegistration[] = "1";
inline constexpr char kSexMale[] = "M";
inline constexpr char kSexFemale[] = "F";
inline constexpr char kSexUnknown[] = "N";

// "STATE" values: 0 success, the others failures.
inline constexpr int kStateOk = 0;
inline constexpr int kStateBadRequest = 1;   // a field is missing or wrong
inline constexpr int kStateRefused = 2;      // well-formed, but the server says no
inline constexpr int kStateNotLoggedIn = 3;  // no token, or one the server does not know
inline constexpr int kStateUnknownDevice = 4;
inline constexpr int kStateTooMany = 5;  // a budget of tries is spent: wait for its window

// Messages ("MSG").
inline constexpr char kMsgOk[] = "成功";
inline constexpr char kMsgUnknownOperation[] = "不支持的请求";
inline constexpr char kMsgWrongService[] = "请求地址与操作不符";
inline constexpr char kMsgNotForm[] = "请求格式错误";
inline constexpr char kMsgMissingField[] = "缺少参数：";
inline constexpr char kMsgBadField[] = "参数错误：";
inline constexpr char kMsgUnknownDevice[] = "设备未注册，请重新打开应用";
inline constexpr char kMsgLoginNeeded[] = "请先登录";
inline constexpr char kMsgLoginExpired[] = "登录已失效，请重新登录";
inline constexpr char kMsgBadPhone[] = "请输入正确的手机号码";
inline constexpr char kMsgShortPassword[] = "密码设置不能少于六位";
inline constexpr char kMsgLongPassword[] = "密码不能超过32位";
inline constexpr char kMsgPhoneTaken[] = "该手机号码已注册";
inline constexpr char kMsgPhoneUnknown[] = "该手机号码未注册";
inline constexpr char kMsgWrongLogin[] = "手机号码或密码错误";
inline constexpr char kMsgWrongOldPassword[] = "原密码错误";
inline constexpr char kMsgWrongPassword[] = "密码错误";
inline constexpr char kMsgWrongCode[] = "验证码错误或已过期";
inline constexpr char kMsgSamePhone[] = "新手机号码与原号码相同";
inline constexpr char kMsgCodeSent[] = "验证码已发送";
inline constexpr char kMsgNoArticle[] = "该资讯不存在";
inline constexpr char kMsgNoApp[] = "该应用不存在";
inline constexpr char kMsgNoCategory[] = "该栏目不存在";
inline constexpr char kMsgNoComments[] = "该资讯不支持评论";
inline constexpr char kMsgEmptyContent[] = "内容不能为空";
inline constexpr char kMsgPageNotFound[] = "页面不存在";
inline constexpr char kMsgServerError[] = "服务器繁忙，请稍后再试";
inline constexpr char kMsgTooManyCodes[] = "验证码发送过于频繁，请稍后再试";
inline constexpr char kMsgTooManyTries[] = "尝试次数过多，请稍后再试";
inline constexpr char kMsgTooManyLogins[] = "登录人数过多，请稍后再试";

// Console lines of the program.
inline constexpr char kListeningLine[] = "listening on http://";
inline constexpr char kSmsLineStart[] = "SMS code for ";

}  // namespace marlevo::demo::text
