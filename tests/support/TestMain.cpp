#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Death tests fork; the threadsafe style re-runs the binary, which keeps
    // sanitizer runtimes and static state sane in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
