// Saves a memo of three lines as another user: what a folder the user may not
// create files in, or a file of someone else's, does to a save only shows for
// a user other than root.
//   SaveAsUser <user name> <file name>
// Prints the error message, if any, and exits 1 on an error, 0 otherwise.
#include "tests/controls/SaveMemoChild.h"

#include <QApplication>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const passwd* user = getpwnam(argv[1]);
    // The groups go first: once the user id is dropped they may not change.
    if (!user || setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0 || geteuid() == 0)
        return 3;
    const QString fileName = QString::fromLocal8Bit(argv[2]);
    QApplication app(argc, argv);

    return SaveMemoOfLines(3, fileName);
}
