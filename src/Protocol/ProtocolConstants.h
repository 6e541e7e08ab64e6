#pragma once

// The texts the server protocol, the configuration file, the keychain items and the stored files
// are made of. Each text is written here once; code names it by its constant.

namespace marlevo::protocol {

// Configuration resource "URL_Config.plist" and its keys.
inline constexpr char kUrlConfigName[] = "URL_Config";
inline constexpr char kUrlConfigType[] = "plist";
inline constexpr char kConfigBaseUrl[] = "BASEURL";
inline constexpr char kConfigCommonAdapter[] = "COMMON_ADAPTER";
inline constexpr char kConfigKvrCommonAdapter[] = "KVR_COMMON_ADAPTER";
inline constexpr char kConfigKvrAppAdapter[] = "KVR_APP_ADAPTER";

// Operation codes, sent in the request field "ADAPTER".
inline constexpr char kMT1001[] = "MT1001";
inline constexpr char kMT1002[] = "MT1002";
inline constexpr char kKVR2101[] = "KVR2101";
inline constexpr char kKVR2102[] = "KVR2102";
inline constexpr char kKVR2103[] = "KVR2103";
inline constexpr char kKVR2104[] = "KVR2104";
inline constexpr char kKVR2105[] = "KVR2105";
inline constexpr char kKVR2107[] = "KVR2107";
inline constexpr char kKVR2108[] = "KVR2108";
inline constexpr char kKVR2109[] = "KVR2109";
inline constexpr char kKVR3101[] = "KVR3101";
inline constexpr char kKVR3102[] = "KVR3102";
inline constexpr char kKVR3103[] = "KVR3103";
inline constexpr char kKVR3105[] = "KVR3105";
inline constexpr char kKVR3106[] = "KVR3106";
inline constexpr char kKVR3107[] = "KVR3107";
inline constexpr char kKVR3108[] = "KVR3108";
inline constexpr char kKVR3109[] = "KVR3109";
inline constexpr char kKVR3111[] = "KVR3111";
inline constexpr char kKVR3112[] = "KVR3112";
inline constexpr char kKVR3113[] = "KVR3113";
inline constexpr char kKVR4101[] = "KVR4101";
inline constexpr char kKVR4103[] = "KVR4103";
inline constexpr char kKVR4105[] = "KVR4105";
inline constexpr char kKVR4107[] = "KVR4107";
inline constexpr char kKVR4108[] = "KVR4108";
inline constexpr char kKVR4109[] = "KVR4109";
inline constexpr char kKVR4110[] = "KVR4110";
inline constexpr char kKVR4111[] = "KVR4111";
inline constexpr char kKVR4112[] = "KVR4112";
inline constexpr char kKVR4113[] = "KVR4113";
inline constexpr char kKVR4115[] = "KVR4115";
inline constexpr char kKVR4116[] = "KVR4116";
inline constexpr char kKVR4117[] = "KVR4117";
inline constexpr char kKVR4118[] = "KVR4118";
inline constexpr char kKVR7101[] = "KVR7101";
inline constexpr char kKVR7102[] = "KVR7102";

// Request fields.
inline constexpr char kFieldAdapter[] = "ADAPTER";
inline constexpr char kFieldSignature[] = "SIGNATURE";
inline constexpr char kFieldToken[] = "TOKEN";
inline constexpr char kFieldBrand[] = "BRAND";
inline constexpr char kFieldModel[] = "MODEL";
inline constexpr char kFieldOs[] = "OS";
inline constexpr char kFieldOsVersion[] = "OSVERSION";
inline constexpr char kFieldScreen[] = "SCREEN";
inline constexpr char kFieldResolution[] = "RESOLUTION";
inline constexpr char kFieldMidu[] = "MIDU";
inline constexpr char kFieldUqid[] = "UQID";
inline constexpr char kFieldOsid[] = "OSID";
inline constexpr char kFieldTVersion[] = "TVERSION";
inline constexpr char kFieldType[] = "TYPE";
inline constexpr char kFieldVersion[] = "VERSION";
inline constexpr char kFieldPhone[] = "PHONE";
inline constexpr char kFieldCode[] = "CODE";
inline constexpr char kFieldPassword[] = "PASSWORD";
inline constexpr char kFieldNewPwd[] = "NEWPWD";
inline constexpr char kFieldOldPwd[] = "OLDPWD";
inline constexpr char kFieldSex[] = "SEX";
inline constexpr char kFieldNickName[] = "NICK_NAME";
inline constexpr char kFieldProvinceName[] = "PROVINCE_NAME";
inline constexpr char kFieldCityName[] = "CITY_NAME";
inline constexpr char kFieldCountyName[] = "COUNTY_NAME";
inline constexpr char kFieldOldPhone[] = "OLDPHONE";
inline constexpr char kFieldNewPhone[] = "NEWPHONE";
inline constexpr char kFieldObjId[] = "OBJ_ID";
inline constexpr char kFieldContent[] = "CONTENT";
inline constexpr char kFieldScore[] = "SCORE";
inline constexpr char kFieldStartPos[] = "START_POS";
inline constexpr char kFieldCount[] = "COUNT";
inline constexpr char kFieldAppName[] = "APP_NAME";
inline constexpr char kFieldKeyId[] = "KEYID";
inline constexpr char kFieldKey[] = "KEY";
inline constexpr char kFieldTradeName[] = "TRADE_NAME";
inline constexpr char kFieldQueryType[] = "QUERY_TYPE";
inline constexpr char kFieldLastTime[] = "LAST_TIME";
inline constexpr char kFieldCatalogue[] = "CATALOGUE";
inline constexpr char kFieldTotalCount[] = "TOTAL_COUNT";
inline constexpr char kFieldId[] = "ID";

// The configuration key of the general service's path is spelt like the request field "ADAPTER"
// but names a path, not an operation.
inline constexpr const char* kConfigAdapter = kFieldAdapter;

// Fixed request values.
inline constexpr char kBrandIPhone[] = "iPhone";
inline constexpr char kDeviceTypeB[] = "B";  // "TYPE" of the registration and of the update check
inline constexpr char kScreenFormat[] = "%.f,%.f";
inline constexpr char kTypeDownload[] = "DOWNLOAD";  // "TYPE" of the download count
inline constexpr char kResetPasswordType[] = "2";    // "TYPE" of the password reset
inline constexpr char kFeedbackType[] = "0";         // "TYPE" of a feedback message
inline constexpr char kStartPosFirst[] = "0";
inline constexpr char kPageSize10[] = "10";
inline constexpr char kPageSize20[] = "20";

// The one media type a reply may be served as.
inline constexpr char kReplyMediaType[] = "text/html";

// Reply keys besides those shared with the request fields ("SIGNATURE", "TOKEN", ...).
inline constexpr char kReplyState[] = "STATE";
inline constexpr char kReplyMsg[] = "MSG";
inline constexpr char kReplyDatas[] = "DATAS";

// The update check's reply.
inline constexpr char kReplyUpdateFlag[] = "UPDATEFLG";
inline constexpr char kReplyDownUrl[] = "DOWNURL";
inline constexpr char kReplyUpdateLog[] = "UPDATELOG";
inline constexpr char kReplyCurVer[] = "CURVER";
inline constexpr char kReplyReleaseDate[] = "RELEASEDATE";
inline constexpr char kUpdateFlagUpToDate[] = "A";
inline constexpr char kUpdateFlagOptional[] = "B";
inline constexpr char kUpdateFlagForced[] = "C";

// Keychain items and the saved-account entries.
inline constexpr char kKeychainUuid[] = "com.rw.app.uuid";
inline constexpr char kKeychainSignature[] = "com.rw.app.signature";
inline constexpr char kKeychainUsername[] = "com.kvr.app.username";
inline constexpr char kLoginAccount[] = "LOGIN_ACCOUNT";
inline constexpr char kLoginPassword[] = "LOGIN_PASSWORD";

// The stored push messages.
inline constexpr char kNotificationMsgFile[] = "NOTIFICATION_MSG_PLIST.plist";
inline constexpr char kMsgAllKey[] = "MAS_ALL_KEY";
inline constexpr char kMsgIsReadKey[] = "MSG_ISREAD_KEY";
inline constexpr char kMsgRead[] = "Y";
inline constexpr char kMsgUnread[] = "N";

// Push payloads: the message text under "aps" -> "alert" (or that dictionary's "body"), the
// message id under "xg" -> "bid", and a link under "0", or else "2".
inline constexpr char kPushAps[] = "aps";
inline constexpr char kPushAlert[] = "alert";
inline constexpr char kPushAlertBody[] = "body";
inline constexpr char kPushXg[] = "xg";
inline constexpr char kPushBid[] = "bid";
inline constexpr char kPushLink[] = "0";
inline constexpr char kPushLinkFallback[] = "2";

// The user default that asks for the automatic login with the last saved account at launch.
inline constexpr char kAutoLoginKey[] = "APP_ISAUTOLOGIN";

// The news id lists in the user defaults.
inline constexpr char kNewsReadListKey[] = "NEWS_READ_LISTKEY";
inline constexpr char kNewsZanListKey[] = "NEWS_ZAN_LISTKEY";
inline constexpr char kNewsCaiListKey[] = "NEWS_CAI_LISTKEY";

// The article page address: the base URL, this, then the article id.
inline constexpr char kArticleViewPath[] = "article_view?id=";

// Console lines of the reachability handler.
inline constexpr char kLogWifi[] = "wifi网络";
inline constexpr char kLog3g[] = "3g网络";
inline constexpr char kLogNoConnection[] = "无连接";

}  // namespace marlevo::protocol
