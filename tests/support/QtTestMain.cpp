#include <gtest/gtest.h>

#include <QApplication>

#include "LeakCheckedDriver.h"

// GUI tests share one QApplication per process. Listing the tests needs no
// display, so the application is only made when tests actually run.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    keepGlDriverForLeakCheck();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
