#include <gtest/gtest.h>

#include <QApplication>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LeakCheckedDriver.h"

// Tests that change the X server's keyboard or type through it get an Xvfb
// of their own, so neither the shared test display nor a user's desktop is
// touched. Listing the tests starts nothing.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 2;
    const pid_t server = fork();
    if (server == 0) {
        // The server goes with the test, also when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        // Auto-repeat soon and often, so a test holds a key only briefly.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-ardelay",
               "150", "-arinterval", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 2;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);

    keepGlDriverForLeakCheck();
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return result;
}
