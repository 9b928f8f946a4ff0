// Windows only: the output pipe's security, read back from the pipe itself. The default a named
// pipe gets would let every local account open it; the pipe must admit its maker's user alone.
#include <gtest/gtest.h>

#include <aclapi.h>

#include "app/output_pipe_win32.h"

namespace {

TEST(OutputPipeWin32, AdmitsTheCurrentUserAlone) {
  TOutputPipeRec pipe;
  uint32_t error = 0;
  ASSERT_EQ(OpenOutputPipe(pipe, &error), nullptr) << "error " << error;
  EXPECT_TRUE(pipe.WriteEnd.Valid());

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(pipe.ReadEnd.Get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  // No list at all admits everyone.
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 1);
  void* entry = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &entry));
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);

  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  alignas(8) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD length = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &length));
  CloseHandle(token);
  EXPECT_TRUE(EqualSid(&allowed->SidStart, reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
  LocalFree(descriptor);
}

}  // namespace
