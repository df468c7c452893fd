// Saves the bytes of one file to another through saveBytesToFile, in a
// process of its own: as another user, on a file system the test has
// filled, or under a preloaded shim that stops or kills it at a write.
//   SaveChild [--user <name>] <target> <source>
// Prints the error message, if any, and exits 1 on an error, 0 otherwise.
#include "files/FileSaving.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* user = nullptr;
    if (argc == 5 && std::strcmp(argv[1], "--user") == 0) {
        user = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 3)
        return 2;
    // Read first: the source is the test's, the user need not reach it.
    QFile source(QFile::decodeName(argv[2]));
    if (!source.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = source.readAll();
    if (user) {
        const passwd* entry = getpwnam(user);
        // The groups go first: once the user id is dropped they may not change.
        if (!entry || setgroups(0, nullptr) != 0 || setgid(entry->pw_gid) != 0 || setuid(entry->pw_uid) != 0 ||
            geteuid() == 0)
            return 3;
    }
    try {
        saveBytesToFile(QFile::decodeName(argv[1]), bytes);
    } catch (const std::runtime_error& error) {
        std::fputs(error.what(), stdout);
        return 1;
    }
    return 0;
}
