// The player's and the media probes' libraries are opened at their first call, not at launch.
#include "platform/LazyLibrary.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <mpv/client.h>

#include <dlfcn.h>

namespace pelko {
namespace {

bool isLoaded(const char *soname)
{
    void *handle = ::dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

// Each case runs in a process of its own: nothing has called into the libraries before.
TEST(LazyLibrary, MediaLibrariesAreOpenedByTheirFirstCall)
{
    EXPECT_FALSE(isLoaded(PELKO_SONAME_MPV));
    EXPECT_FALSE(isLoaded(PELKO_SONAME_AVCODEC));

    mpv_handle *mpv = mpv_create();
    ASSERT_NE(mpv, nullptr);
    EXPECT_TRUE(isLoaded(PELKO_SONAME_MPV));
    EXPECT_EQ(mpv_set_option_string(mpv, "vo", "null"), 0);
    EXPECT_EQ(mpv_initialize(mpv), 0);
    EXPECT_STREQ(mpv_error_string(MPV_ERROR_PROPERTY_NOT_FOUND), "property not found");
    mpv_terminate_destroy(mpv);

    const AVCodec *decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_NE(decoder, nullptr);
    EXPECT_STREQ(decoder->name, "h264");
    EXPECT_TRUE(isLoaded(PELKO_SONAME_AVCODEC));
}

TEST(LazyLibrary, AMissingLibraryOrSymbolResolvesToNothing)
{
    const LazyLibrary missing("libpelko-no-such-library.so.1");
    EXPECT_EQ(missing.symbol("anything"), nullptr);
    EXPECT_EQ(missing.symbol("anything"), nullptr); // the failed open is not retried into a crash

    const LazyLibrary mpv(PELKO_SONAME_MPV);
    EXPECT_EQ(mpv.symbol("mpv_no_such_function"), nullptr);
    using Create = mpv_handle *();
    Create *create = mpv.function<Create>("mpv_create");
    ASSERT_NE(create, nullptr);
    mpv_handle *handle = create();
    ASSERT_NE(handle, nullptr);
    mpv_terminate_destroy(handle);
}

} // namespace
} // namespace pelko
