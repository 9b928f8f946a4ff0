#include "tests/unit/command_line_cases.h"

// The command is the text as typed after the program's name, less a leading CMD /C pair, trimmed;
// the arguments serve only the help switches and that pair.
const std::vector<TCommandLineCase> CommandLineCases = {
    {"", {}, ""},                                                           // nothing at all
    {"dir /w", {"dir", "/w"}, "dir /w"},                                    // plain
    {"CMD /C dir", {"CMD", "/C", "dir"}, "dir"},                            // interpreter dropped
    {"cmd.exe /k dir c:\\", {"cmd.exe", "/k", "dir", "c:\\"}, "dir c:\\"},  // /K like /C
    {"Cmd /c echo a b", {"Cmd", "/c", "echo", "a", "b"}, "echo a b"},       // mixed case
    {"\"cmd\" \"/c\" dir", {"cmd", "/c", "dir"}, "dir"},  // the pair is told by its arguments
    {"CMD /C", {"CMD", "/C"}, "CMD /C"},                  // two arguments only: kept
    {"CMD /S /C dir", {"CMD", "/S", "/C", "dir"}, "CMD /S /C dir"},  // /C must be argument 2
    // a path is no "CMD.EXE"
    {"C:\\Windows\\System32\\cmd.exe /c dir",
     {"C:\\Windows\\System32\\cmd.exe", "/c", "dir"},
     "C:\\Windows\\System32\\cmd.exe /c dir"},
    {"cmd /c \"dir /w\"", {"cmd", "/c", "dir /w"}, "\"dir /w\""},  // as typed after the pair
    {"cmd  /c\t  dir  ", {"cmd", "/c", "dir"}, "dir"},             // the separators go with it
    {"CMD /C \"\"", {"CMD", "/C", ""}, "\"\""},                    // an empty argument counts
    {"echo \"\"", {"echo", ""}, "echo \"\""},
    {"echo \"a b\"", {"echo", "a b"}, "echo \"a b\""},
    {"echo a;b", {"echo", "a;b"}, "echo a;b"},                              // no quotes added
    {"find \"x\" f.txt", {"find", "x", "f.txt"}, "find \"x\" f.txt"},       // none taken off
    {"echo say \"\"hi\"\"", {"echo", "say", "hi"}, "echo say \"\"hi\"\""},  // doubled quotes kept
    {"echo a\"b c\"d", {"echo", "ab cd"}, "echo a\"b c\"d"},
    {"echo \"open   x", {"echo", "open   x"}, "echo \"open   x"},   // never closed
    {"echo 'a b'", {"echo", "'a", "b'"}, "echo 'a b'"},             // apostrophes are plain
    {"echo \\\"a b\\\"", {"echo", "\\a b\\"}, "echo \\\"a b\\\""},  // \" kept as typed
    {"dir\t/w", {"dir", "/w"}, "dir\t/w"},                          // a tab stays a tab
    {"echo \"a\tb\"", {"echo", "a\tb"}, "echo \"a\tb\""},
    {"echo    a     b", {"echo", "a", "b"}, "echo    a     b"},     // runs of blanks kept
    {"\"\"\"\" x", {"", "x"}, "\"\"\"\" x"},                        // four quotes: one empty
    {"\"\x01x\" y", {"\x01x", "y"}, "\"\x01x\" y"},                 // control bytes inside kept
    {"echo \x1B[1mbold", {"echo", "[1mbold"}, "echo \x1B[1mbold"},  // ESC separates arguments
    {"y \"x\x02\"", {"y", "x\x02"}, "y \"x\x02\""},
    {"y x\x02", {"y", "x"}, "y x"},  // but trimmed at the ends
    {"dir /w \t \r\n", {"dir", "/w"}, "dir /w"},
    {"\xE9t\xE9 \"na\xEFve x\"", {"\xE9t\xE9", "na\xEFve x"}, "\xE9t\xE9 \"na\xEFve x\""},
    // What the interpreter acts on stays where the user put it, inside quotes or out.
    {"echo hi>\"out.txt\"", {"echo", "hi>out.txt"}, "echo hi>\"out.txt\""},
    {"dir /b nosuch 2>\"err.txt\"",
     {"dir", "/b", "nosuch", "2>err.txt"},
     "dir /b nosuch 2>\"err.txt\""},
    {"if \"a\"==\"a\" echo yes", {"if", "a==a", "echo", "yes"}, "if \"a\"==\"a\" echo yes"},
    {"for /f \"tokens=2 delims=,\" %a in (\"x,y,z\") do @echo %a",
     {"for", "/f", "tokens=2 delims=,", "%a", "in", "(x,y,z)", "do", "@echo", "%a"},
     "for /f \"tokens=2 delims=,\" %a in (\"x,y,z\") do @echo %a"},
    {"del \"report,final.txt\"", {"del", "report,final.txt"}, "del \"report,final.txt\""},
    {"dir | sort", {"dir", "|", "sort"}, "dir | sort"},
    {"echo a\"\"&b", {"echo", "a&b"}, "echo a\"\"&b"},
    {"\"C:\\R&D\\x.exe\" a", {"C:\\R&D\\x.exe", "a"}, "\"C:\\R&D\\x.exe\" a"},
    {"args -Command \"Write-Host \\\"hi there\\\"\"",
     {"args", "-Command", "Write-Host \\hi", "there\\"},
     "args -Command \"Write-Host \\\"hi there\\\"\""},
};
