// The spill file as Windows makes it: shared with no one, inherited by no process, gone once
// closed; what is appended read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "app/capture_store.h"
#include "app/wide_text_win32.h"

namespace {

TEST(SpillFileWin32, PrivateUninheritableAndGoneOnceClosed) {
  std::string path;
  uint32_t error = 0;
  void* file = PlatformSpillFile.Create(&path, &error);
  ASSERT_NE(file, nullptr) << "error " << error;

  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(file, &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "a process started now would inherit it";

  // Whoever asks, sharing everything in return, is refused while the store holds it.
  HANDLE other = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD refusal = GetLastError();
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  PlatformSpillFile.Close(file);
  EXPECT_EQ(GetFileAttributesW(WideFromUtf8(path).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SpillFileWin32, AppendsReadBackAtAnyOffset) {
  // Two threads' calls on the file may run at once: each waits for its own end, not the file's.
  std::string path;
  uint32_t error = 0;
  void* file = PlatformSpillFile.Create(&path, &error);
  ASSERT_NE(file, nullptr) << "error " << error;
  std::string all;
  for (int i = 0; all.size() < 200000; ++i) all += std::to_string(i) + " ";
  const size_t cuts[] = {0, 7, 65536, 100001, all.size()};
  for (size_t k = 0; k + 1 < std::size(cuts); ++k) {
    ASSERT_TRUE(PlatformSpillFile.Append(file, cuts[k], all.data() + cuts[k], cuts[k + 1] - cuts[k],
                                         &error))
        << "error " << error;
  }
  std::string back(100000, '\0');
  ASSERT_TRUE(PlatformSpillFile.Read(file, 60000, back.data(), back.size(), &error));
  EXPECT_TRUE(back == all.substr(60000, 100000));
  EXPECT_FALSE(PlatformSpillFile.Read(file, all.size() - 10, back.data(), 20, &error));
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_HANDLE_EOF));
  PlatformSpillFile.Close(file);
}

}  // namespace
