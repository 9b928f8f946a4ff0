// The command's job object on Windows: made with its limits before the start, the suspended
// interpreter put into it, the tree ended at an interruption, the kill-on-close limit lifted at a
// normal end.
#include "app/command_job.h"

#include "core/win32.h"

namespace {

// Long enough for a terminated process to be gone; short, so that the report follows an
// interruption at once even when the system is slow to end a process.
constexpr DWORD EndWaitLimit = 1000;

bool SetLimits(HANDLE job, DWORD flags) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = flags;
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) !=
         FALSE;
}

}  // namespace

TCommandJob::TCommandJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return;
  if (!SetLimits(job, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK)) {
    CloseHandle(job);
    return;
  }
  Job = job;
}

TCommandJob::~TCommandJob() { Release(); }

void TCommandJob::Release() {
  if (Job == nullptr) return;
  // Without the limit, closing the handle leaves the processes in the job as they are. Should the
  // limit stay (the call failed), what is left running ends here, as it would with the tool.
  SetLimits(Job, JOB_OBJECT_LIMIT_BREAKAWAY_OK);
  CloseHandle(Job);
  Job = nullptr;
}

uint32_t TCommandJob::Admit(void* process, void* thread) {
  if (Job != nullptr && !AssignProcessToJobObject(Job, process)) Release();
  if (ResumeThread(thread) == static_cast<DWORD>(-1)) {
    DWORD error = GetLastError();
    TerminateProcess(process, 1);
    WaitForSingleObject(process, EndWaitLimit);
    return error;
  }
  return 0;
}

void TCommandJob::EndTree(void* process, uint32_t exitCode) {
  if (Job == nullptr || !TerminateJobObject(Job, exitCode)) TerminateProcess(process, exitCode);
  WaitForSingleObject(process, EndWaitLimit);
}
