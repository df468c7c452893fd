#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <functional>

#include <sys/stat.h>

// Opens exactly the file at Path for reading, or says why it cannot. The
// open does not block (a FIFO would wait for a writer), and the type is
// checked on the open descriptor itself, so nothing can be swapped in
// between; only a regular file is opened. The name is used as given: no
// other name is ever tried. On success File owns the descriptor and Status
// holds its fstat; on failure Reason is "it is a folder", "it is not a
// regular file" or the system's text ("No such file or directory").
// O_NONBLOCK does not make the reads of a regular file any faster: a file on
// a slow mount is read on a worker thread by whoever must not wait.
bool openRegularFile(const QString& path, QFile& file, struct stat& status, QString& reason);

// How a guarded read ended.
enum class GuardedRead {
    Unchanged,    // one run of Read saw the file stay the same throughout
    KeptChanging, // the file did not hold still within ChangeLimit
    Stopped,      // Stop said so, before a run or while waiting
};

// A file written while it is read gives a mix of old and new bytes that was
// never in it; so is one read between two writes of a rewrite in place, and
// a writer may pause a while between its writes (a program saving in
// pieces, a network file system, a copy under way). So a file written
// within the last FileSettleTime (by its modification time) is not read
// until it has been unchanged for FileSettleTime; one written before that
// is read without waiting. The file's size, modification and change times (fstat: st_size,
// st_mtim, st_ctim) are compared before and after each run of Read, and a
// file that had to be waited for is watched AfterSettleWatch longer, since
// its writer was at work a moment ago; a run that saw a change is repeated,
// after the file settled again, from the start of the file. A file that has
// not held still for a whole run ChangeLimit after the start is given up
// (KeptChanging). An error that Read throws during a changing run is taken
// as part of the change; in an unchanged run it passes out. File is an open
// regular file (openRegularFile); Stop, when given, is asked before every
// run and every StopPollTime while waiting.
inline constexpr std::chrono::milliseconds FileSettleTime{1000};
inline constexpr std::chrono::milliseconds AfterSettleWatch{300};
inline constexpr std::chrono::milliseconds ChangeLimit{10000};
inline constexpr std::chrono::milliseconds StopPollTime{50};
GuardedRead readWhileUnchanged(QFile& file, const std::function<void()>& read, const std::function<bool()>& stop = {});

// The text of errors for a file that kept changing.
inline constexpr const char* ChangedWhileReadText = "it kept changing while it was read";
