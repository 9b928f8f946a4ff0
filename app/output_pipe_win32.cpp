// The command's output pipe on Windows: its name, its security and its two ends.
#include "app/output_pipe_win32.h"

#include <string>

#include "app/unguessable_win32.h"

namespace {

// The pipe's buffer sizes. Windows holds a writer to them, so the command waits in its writes
// while the pipe is full: hence the runner's read kept pending at all times.
constexpr DWORD PipeBufferSize = 1024;

// How many names a new pipe may try: another name than the one taken is as unguessable.
constexpr int PipeNameTries = 4;

/// A security descriptor whose one entry admits the process token's user, with the parts it
/// points to. Not copyable: Attributes points into it, and it must outlive the call given it.
struct TUserOnlySecurityRec {
  TUserOnlySecurityRec() = default;
  TUserOnlySecurityRec(const TUserOnlySecurityRec&) = delete;
  TUserOnlySecurityRec& operator=(const TUserOnlySecurityRec&) = delete;

  alignas(8) unsigned char User[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  alignas(
      8) unsigned char Acl[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE] = {};
  SECURITY_DESCRIPTOR Descriptor = {};
  SECURITY_ATTRIBUTES Attributes = {};
};

// Fills the descriptor: the token's user, an access list of that one user, the descriptor with
// that list, attributes that are not inherited. nullptr, or the call that failed.
const char* MakeUserOnlySecurity(TUserOnlySecurityRec& security) {
  TOwnedHandle token;
  HANDLE tokenHandle = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &tokenHandle)) {
    return "OpenProcessToken";
  }
  token.Reset(tokenHandle);
  DWORD length = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, security.User, sizeof security.User, &length)) {
    return "GetTokenInformation";
  }
  PSID user = reinterpret_cast<TOKEN_USER*>(security.User)->User.Sid;
  auto* acl = reinterpret_cast<ACL*>(security.Acl);
  if (!InitializeAcl(acl, sizeof security.Acl, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, user)) {
    return "AddAccessAllowedAce";
  }
  if (!InitializeSecurityDescriptor(&security.Descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&security.Descriptor, TRUE, acl, FALSE)) {
    return "SetSecurityDescriptorDacl";
  }
  security.Attributes = {sizeof security.Attributes, &security.Descriptor, FALSE};
  return nullptr;
}

}  // namespace

// One instance, and only if the name is new: a pipe someone else made under the name is never
// joined, and the name's random part keeps anyone from taking it first.
const char* OpenOutputPipe(TOutputPipeRec& pipe, uint32_t* error) {
  TUserOnlySecurityRec security;
  if (const char* step = MakeUserOnlySecurity(security)) {
    *error = GetLastError();
    return step;
  }
  std::wstring pipeName;
  for (int attempt = 0; attempt < PipeNameTries && !pipe.ReadEnd.Valid(); ++attempt) {
    pipeName =
        L"\\\\.\\pipe\\chronex-" + std::to_wstring(GetCurrentProcessId()) + L"-" + UnguessableHex();
    pipe.ReadEnd.Reset(CreateNamedPipeW(
        pipeName.c_str(),
        PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        PipeBufferSize, PipeBufferSize, 0, &security.Attributes));
    if (!pipe.ReadEnd.Valid() && GetLastError() != ERROR_ACCESS_DENIED &&
        GetLastError() != ERROR_PIPE_BUSY) {
      break;  // not a name taken: another name would fail the same way
    }
  }
  if (!pipe.ReadEnd.Valid()) {
    *error = GetLastError();
    return "CreateNamedPipeW";
  }

  // The command's end: inheritable, synchronous; FILE_READ_ATTRIBUTES lets the command ask what
  // its standard output is.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  pipe.WriteEnd.Reset(CreateFileW(pipeName.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                                  &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!pipe.WriteEnd.Valid()) {
    *error = GetLastError();
    return "CreateFileW";
  }

  pipe.ReadDone.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!pipe.ReadDone.Valid()) {
    *error = GetLastError();
    return "CreateEventW";
  }
  return nullptr;
}
