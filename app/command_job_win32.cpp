// The command's job object on Windows: made with its limits before the start, the suspended
// interpreter put into it, the tree ended at an interruption, the kill-on-close limit lifted at a
// normal end.
#include "app/command_job.h"

#include "app/interrupt.h"
#include "core/win32.h"

namespace {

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

uint32_t TCommandJob::Admit(void* process, void* thread, void* interrupt) {
  if (Job != nullptr && !AssignProcessToJobObject(Job, process)) Release();
  // Interrupted while the interpreter was being made: the command must not begin now. (Without
  // a job it was not started suspended; it is ended all the same, at once.)
  if (interrupt != nullptr && WaitForSingleObject(interrupt, 0) == WAIT_OBJECT_0) {
    EndTree(process, InterruptExitCode);
    return 0;
  }
  if (ResumeThread(thread) == static_cast<DWORD>(-1)) {
    DWORD error = GetLastError();
    TerminateProcess(process, 1);
    WaitForSingleObject(process, EndWaitLimit);
    return error;
  }
  return 0;
}

bool TCommandJob::EndTree(void* process, uint32_t exitCode) {
  if (Job == nullptr || !TerminateJobObject(Job, exitCode)) TerminateProcess(process, exitCode);
  // Ending a process takes the system a moment, or longer (a process in the middle of a read from
  // a slow device ends when the read does); one bound for all the waits of a run.
  uint64_t now = GetTickCount64();
  if (EndDeadline == 0) EndDeadline = now + EndWaitLimit;
  DWORD left = EndDeadline > now ? static_cast<DWORD>(EndDeadline - now) : 0;
  return WaitForSingleObject(process, left) == WAIT_OBJECT_0;
}
