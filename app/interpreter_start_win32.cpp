// Starting the interpreter with the handles it inherits, through a process attribute list. A
// test build (CHRONEX_START_PAUSE) compiles its own copy of this file, with a pause before the
// interpreter is let run.
#include "app/interpreter_start_win32.h"

#include <vector>

#include "app/inherited_handles_win32.h"
#include "core/process.h"

namespace {

/// A process attribute list holding one attribute, deleted when the holder goes.
class TAttributeList {
 public:
  TAttributeList() {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    Buffer.resize(size);
    List = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(Buffer.data());
    if (!InitializeProcThreadAttributeList(List, 1, 0, &size)) List = nullptr;
  }
  ~TAttributeList() {
    if (List != nullptr) DeleteProcThreadAttributeList(List);
  }
  TAttributeList(const TAttributeList&) = delete;
  TAttributeList& operator=(const TAttributeList&) = delete;

  /// nullptr when the list could not be made.
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return List; }

 private:
  std::vector<char> Buffer;
  LPPROC_THREAD_ATTRIBUTE_LIST List = nullptr;
};

const char* Failed(const char* step, DWORD code, uint32_t* error) {
  *error = code;
  return step;
}

#ifdef CHRONEX_START_PAUSE
// A test build's pause between the interpreter's creation and its start: until a Ctrl+C has come
// or the file that the environment variable CHRONEX_START_PAUSE_FILE names exists (the test's
// signal), polled; 60 s at most, so that a test that fails leaves nothing waiting.
void PauseBeforeStart(HANDLE interrupt) {
  wchar_t file[MAX_PATH] = L"";
  if (GetEnvironmentVariableW(L"CHRONEX_START_PAUSE_FILE", file, MAX_PATH) >= MAX_PATH) file[0] = 0;
  for (int waited = 0; waited < 60000; waited += 10) {
    if (interrupt == nullptr) {
      Sleep(10);
    } else if (WaitForSingleObject(interrupt, 10) == WAIT_OBJECT_0) {
      return;
    }
    if (file[0] != L'\0' && GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) return;
  }
}
#endif

}  // namespace

const char* StartInterpreter(const std::wstring& interpreter, std::wstring& commandLine,
                             TOutputPipeRec& pipe, TCommandJob& job, HANDLE interrupt,
                             TOwnedHandle& process, TOwnedHandle& thread, uint32_t* error) {
  TInheritedHandlesRec inherited;
  ChooseInheritedHandles(pipe.WriteEnd.Get(), StdInputHandle, inherited);
  TAttributeList attributes;
  if (attributes.Get() == nullptr) {
    return Failed("InitializeProcThreadAttributeList", GetLastError(), error);
  }
  if (!UpdateProcThreadAttribute(attributes.Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                 inherited.List, inherited.Count * sizeof(HANDLE), nullptr,
                                 nullptr)) {
    return Failed("UpdateProcThreadAttribute", GetLastError(), error);
  }
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inherited.Input;
  startup.StartupInfo.hStdOutput = pipe.WriteEnd.Get();
  startup.StartupInfo.hStdError = pipe.WriteEnd.Get();
  startup.lpAttributeList = attributes.Get();
  SECURITY_ATTRIBUTES processAttributes = {sizeof processAttributes, nullptr, FALSE};
  SECURITY_ATTRIBUTES threadAttributes = {sizeof threadAttributes, nullptr, FALSE};
  PROCESS_INFORMATION started = {};
  // Started suspended when there is a job, so that it is in the job before it starts anything.
  DWORD creationFlags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS |
                        EXTENDED_STARTUPINFO_PRESENT | (job.Held() ? CREATE_SUSPENDED : 0);
  BOOL ok =
      CreateProcessW(interpreter.c_str(), commandLine.data(), &processAttributes, &threadAttributes,
                     TRUE, creationFlags, nullptr, nullptr, &startup.StartupInfo, &started);
  DWORD startError = GetLastError();
  // Only the command may hold its end now, so that the pipe ends when the command's side is done.
  pipe.WriteEnd.Close();
  inherited.InputCopy.Close();
  if (!ok) return Failed("CreateProcessW", startError, error);
  process.Reset(started.hProcess);
  thread.Reset(started.hThread);
#ifdef CHRONEX_START_PAUSE
  PauseBeforeStart(interrupt);  // a test build: the interpreter made, not yet let run
#endif
  if (DWORD admitError = job.Admit(process.Get(), thread.Get(), interrupt)) {
    return Failed("ResumeThread", admitError, error);
  }
  return nullptr;
}
