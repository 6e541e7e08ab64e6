#pragma once

namespace marlevo {

class DownloadingTaskCell;

// What a download row tells its screen. Each has a default that does nothing.
class DownloadingTaskCellDelegate {
public:
    virtual ~DownloadingTaskCellDelegate() = default;

    // The action button was tapped (its tag: the row).
    virtual void starOrStopButClected(long long tag) { (void)tag; }
    // The row's transfer was filed, or failed (the row number).
    virtual void successDownLoad(long long row) { (void)row; }
    virtual void filedDownLoad(long long row) { (void)row; }
};

}  // namespace marlevo
