// The job that holds the command's whole process tree while it runs, so that the tool can end
// the tree at an interruption, and so that the tree ends with the tool when the tool is ended from
// outside. Implemented in command_job_win32.cpp; the runner is its one user.
#ifndef CHRONEX_APP_COMMAND_JOB_H_
#define CHRONEX_APP_COMMAND_JOB_H_

#include <cstdint>

/// A job object for one run. While it is held, every process the interpreter starts is in it
/// (breakaway allowed for the programs that ask for it), and closing its last handle ends them
/// all: a tool killed from outside takes the command with it. The holder's end lifts that limit
/// first, so that a process the command left running in the background keeps running.
class TCommandJob {
 public:
  /// Makes the job. Holds none when the system refuses one; the command then runs without.
  TCommandJob();
  ~TCommandJob();
  TCommandJob(const TCommandJob&) = delete;
  TCommandJob& operator=(const TCommandJob&) = delete;

  /// Whether there is a job: the interpreter must then be started suspended and Admitted.
  bool Held() const { return Job != nullptr; }

  /// Puts the interpreter, started suspended, into the job, then lets it run. A system that
  /// refuses the job (an old Windows refuses a job inside a job) gets the interpreter without
  /// one, and the job is let go. A run interrupted already (the event `interrupt` is set) is not
  /// let run: the interpreter is ended with the interruption's status before it has run anything.
  /// Returns 0, or the error of ResumeThread, after which the interpreter has been ended.
  uint32_t Admit(void* process, void* thread, void* interrupt);

  /// Ends the whole tree with exitCode (the interpreter alone without a job) and waits for the
  /// interpreter's end: as long as the system takes to end it, but never, over all the calls of
  /// one run, longer than EndWaitLimit. False when it has not ended by then.
  bool EndTree(void* process, uint32_t exitCode);

  /// The most time given to the system to end the tree, in milliseconds: far less than the time
  /// the system gives a tool after the console's closing (5 s), so that the report is still
  /// written then.
  static constexpr uint32_t EndWaitLimit = 3000;

 private:
  void Release();

  void* Job = nullptr;
  /// When the waits for the tree's end are over (GetTickCount64); 0 before the first.
  uint64_t EndDeadline = 0;
};

#endif  // CHRONEX_APP_COMMAND_JOB_H_
