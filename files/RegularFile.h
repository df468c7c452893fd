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
    KeptChanging, // every run saw it change
    Stopped,      // Stop said so before a run
};

// A file written while it is read gives a mix of old and new bytes that was
// never in it; so is one read between two writes of a rewrite in place. The
// file's size, modification and change times (fstat: st_size, st_mtim,
// st_ctim) are compared before and after each run of Read; a file changed
// within FileSettleTime before the run ends is watched that much longer,
// since the writer may not be done. A run that saw a change is repeated from
// the start of the file, up to ReadAttempts runs. An error that Read throws
// during a changing run is taken as part of the change; in an unchanged run
// it passes out. File is an open regular file (openRegularFile); Stop, when
// given, is asked before every run.
inline constexpr int ReadAttempts = 3;
inline constexpr std::chrono::milliseconds FileSettleTime{50};
GuardedRead readWhileUnchanged(QFile& file, const std::function<void()>& read, const std::function<bool()>& stop = {});

// The text of errors for a file that kept changing.
inline constexpr const char* ChangedWhileReadText = "it changed while it was read";
