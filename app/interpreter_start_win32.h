// The interpreter's start: CreateProcessW with the pipe's write end as its standard output and
// error, the tool's standard input, the handle list that keeps every other handle of the tool
// from it, and its admission into the command's job.
#ifndef CHRONEX_APP_INTERPRETER_START_WIN32_H_
#define CHRONEX_APP_INTERPRETER_START_WIN32_H_

#include <cstdint>
#include <string>

#include "app/command_job.h"
#include "app/output_pipe_win32.h"
#include "app/owned_handle_win32.h"

/// Starts `interpreter` with `commandLine` (which CreateProcessW may write into), in the job when
/// there is one, and closes the pipe's write end in the tool. The interpreter inherits the write
/// end and the tool's standard input (inherited_handles_win32.h) and no other handle. It gets a
/// hidden console of its own (CREATE_NO_WINDOW): a command that reads the console gets no typing
/// under Wine nor on Windows 7. A run interrupted before the interpreter is let run (the event
/// `interrupt` is set) never runs it. nullptr, or the Windows call that failed with its error code
/// in *error.
const char* StartInterpreter(const std::wstring& interpreter, std::wstring& commandLine,
                             TOutputPipeRec& pipe, TCommandJob& job, HANDLE interrupt,
                             TOwnedHandle& process, TOwnedHandle& thread, uint32_t* error);

#endif  // CHRONEX_APP_INTERPRETER_START_WIN32_H_
