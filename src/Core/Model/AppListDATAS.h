#pragma once

#include "src/Core/Model/FileModel.h"
#include "src/Core/Model/Record.h"

namespace marlevo {

// An app listed on the platform, and one package of the download queue. Its five package
// texts (APP_NO, SIZE, FILE_NAME, LOGO, URL) answer the package record's accessors; the package's
// download state is never copied, archived or written into its dictionary.
class AppListDATAS : public FileModel, public RecordOf<AppListDATAS> {
#define FIELDS(FIELD)                                           \
    FIELD(Text, dESC, DESC, "DESC")                             \
    FIELD(Array, tRADES, TRADES, "TRADES")                      \
    FIELD(FileText, aPPNO, APPNO, "APP_NO")                     \
    FIELD(FileText, sIZE, SIZE, "SIZE")                         \
    FIELD(FileText, fILENAME, FILENAME, "FILE_NAME")            \
    FIELD(FileText, lOGO, LOGO, "LOGO")                         \
    FIELD(Text, iDProperty, IDProperty, "ID")                   \
    FIELD(Text, cOMMENTCOUNT, COMMENTCOUNT, "COMMENT_COUNT")    \
    FIELD(Text, vERSION, VERSION, "VERSION")                    \
    FIELD(FileText, uRL, URL, "URL")                            \
    FIELD(Text, sCORE, SCORE, "SCORE")                          \
    FIELD(Text, aPPNAME, APPNAME, "APP_NAME")                   \
    FIELD(Text, dOWNLOADCOUNT, DOWNLOADCOUNT, "DOWNLOAD_COUNT") \
    FIELD(Text, uRLTYPE, URLTYPE, "URL_TYPE")                   \
    FIELD(Text, tIME, TIME, "TIME")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

}  // namespace marlevo
