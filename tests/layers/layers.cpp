// Built once per layer, linking what that layer links: it must find the headers of its own layer
// and of those below, and none of a layer above, so that no layer can come to include one.
#include <gtest/gtest.h>

namespace {

#if __has_include("core/run.h")
constexpr bool kCoreFound = true;
#else
constexpr bool kCoreFound = false;
#endif
#if __has_include("files/linecount.h")
constexpr bool kFilesFound = true;
#else
constexpr bool kFilesFound = false;
#endif
#if __has_include("ui/frmLiner.h")
constexpr bool kUiFound = true;
#else
constexpr bool kUiFound = false;
#endif

TEST(Layers, ALayerFindsTheHeadersBelowItAndNoneAbove)
{
    EXPECT_TRUE(kCoreFound);
    EXPECT_EQ(kFilesFound, SEES_FILES);
    EXPECT_EQ(kUiFound, SEES_UI);
}

} // namespace
