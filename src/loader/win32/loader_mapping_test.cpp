#include "loader/win32/loader_mapping.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/loader_block_layout.h"

namespace kumo::loader::win32 {
namespace {

TEST(LoaderMapping, ANewBlockIsFormattedAndInheritable) {
  const LoaderMapping block;
  ASSERT_TRUE(block.ok());
  const auto bytes = block.view();
  ASSERT_EQ(bytes.size(), platform::kLoaderBlockBytes);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes.data()) + platform::kSignatureAt,
                             platform::kSignature.size()),
            platform::kSignature);
  EXPECT_EQ(block.status(), platform::kStatusRunning);
  EXPECT_EQ(platform::block_pid(bytes), GetCurrentProcessId());
  EXPECT_EQ(platform::block_word(bytes, platform::kStateOffsetAt), platform::kStateAreaAt);
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(block.handle(), &flags));
  EXPECT_NE(flags & HANDLE_FLAG_INHERIT, 0u);
}

}  // namespace
}  // namespace kumo::loader::win32
