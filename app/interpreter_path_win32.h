// Which interpreter runs the command: the system's CMD.EXE by its full path, on 64-bit Windows
// the native one. The program search asks it too (program_search_win32.cpp), so that a line is
// read as the interpreter that runs it sees the system.
#ifndef CHRONEX_APP_INTERPRETER_PATH_WIN32_H_
#define CHRONEX_APP_INTERPRETER_PATH_WIN32_H_

#include <string>

/// The folder of the native interpreter as this 32-bit process names it (Sysnative), when the
/// process runs under WOW64 and that folder holds a cmd.exe; empty otherwise (32-bit Windows, a
/// WOW64 without the alias): then the interpreter is the system folder's own.
std::wstring NativeInterpreterFolder();

/// The full path of the interpreter that runs the command: the one a CMD prompt of the system
/// would be. Under WOW64 the system folder is the 32-bit one, whose cmd.exe would run the command
/// as a 32-bit process sees the system (x86, Program Files (x86), the 32-bit registry view,
/// nothing that lives only in the native System32); so the native one, in
/// NativeInterpreterFolder, when there is one, else the system folder's. Empty, with the error
/// set, when no folder can be read.
std::wstring InterpreterPath();

#endif  // CHRONEX_APP_INTERPRETER_PATH_WIN32_H_
