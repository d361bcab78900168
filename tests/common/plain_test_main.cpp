// Test entry point for tests that need no Qt (driver, simulator): they also run
// under the thread sanitizer, which an uninstrumented Qt would only disturb.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
