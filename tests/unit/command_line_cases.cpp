#include "tests/unit/command_line_cases.h"

const std::vector<TCommandLineCase> CommandLineCases = {
    {"", {}, "", ""},                                    // nothing at all
    {"dir /w", {"dir", "/w"}, "00", "dir /w"},           // plain
    {"CMD /C dir", {"CMD", "/C", "dir"}, "000", "dir"},  // interpreter dropped
    {"cmd.exe /k dir c:\\", {"cmd.exe", "/k", "dir", "c:\\"}, "0000", "dir c:\\"},  // /K like /C
    {"Cmd /c echo a b", {"Cmd", "/c", "echo", "a", "b"}, "00000", "echo a b"},      // mixed case
    {"\"cmd\" \"/c\" dir", {"cmd", "/c", "dir"}, "110", "dir"},  // quotes removed first
    {"CMD /C", {"CMD", "/C"}, "00", "CMD /C"},                   // two arguments only: kept
    // /C must be argument 2
    {"CMD /S /C dir", {"CMD", "/S", "/C", "dir"}, "0000", "CMD /S /C dir"},
    // a path is no "CMD.EXE"
    {"C:\\Windows\\System32\\cmd.exe /c dir",
     {"C:\\Windows\\System32\\cmd.exe", "/c", "dir"},
     "000",
     "C:\\Windows\\System32\\cmd.exe /c dir"},
    // re-quoted after the drop
    {"cmd /c \"dir /w\"", {"cmd", "/c", "dir /w"}, "001", "\"dir /w\""},
    {"CMD /C \"\"", {"CMD", "/C", ""}, "000", "\"\""},  // an empty argument counts
    {"echo \"\"", {"echo", ""}, "00", "echo \"\""},
    {"echo \"a b\"", {"echo", "a b"}, "01", "echo \"a b\""},
    {"echo a;b", {"echo", "a;b"}, "00", "echo \"a;b\""},                   // a semicolon is quoted
    {"find \"x\" f.txt", {"find", "x", "f.txt"}, "010", "find x f.txt"},   // needless quotes vanish
    {"echo say \"\"hi\"\"", {"echo", "say", "hi"}, "000", "echo say hi"},  // doubled quotes vanish
    {"echo a\"b c\"d", {"echo", "ab cd"}, "01", "echo \"ab cd\""},         // quoting inside a token
    {"echo \"open   x", {"echo", "open   x"}, "01", "echo \"open   x\""},  // never closed
    {"echo 'a b'", {"echo", "'a", "b'"}, "000", "echo 'a b'"},             // apostrophes are plain
    {"echo \\\"a b\\\"", {"echo", "\\a b\\"}, "01", "echo \"\\a b\\\""},   // no escape character
    {"dir\t/w", {"dir", "/w"}, "00", "dir /w"},                            // a tab separates
    {"echo \"a\tb\"", {"echo", "a\tb"}, "01", "echo a\tb"},      // a quoted tab: no quotes
    {"echo    a     b", {"echo", "a", "b"}, "000", "echo a b"},  // separators in a row
    {"\"\"\"\" x", {"", "x"}, "00", "\"\" x"},                   // four quotes: one empty
    {"\"\x01x\" y", {"\x01x", "y"}, "10", "x y"},                // control byte trimmed first
    {"y \"x\x02\"", {"y", "x\x02"}, "01", "y x"},                // and last
    {"\xE9t\xE9 \"na\xEFve x\"", {"\xE9t\xE9", "na\xEFve x"}, "01", "\xE9t\xE9 \"na\xEFve x\""},
    // What the interpreter acts on outside quotes stays between quotes when the user quoted it:
    // a comma and an equals sign split like a blank, & and | start a second command, < and >
    // redirect, ^ escapes, parentheses group.
    {"del \"report,final.txt\"", {"del", "report,final.txt"}, "01", "del \"report,final.txt\""},
    {"del \"a=b.txt\"", {"del", "a=b.txt"}, "01", "del \"a=b.txt\""},
    {"echo \"x>b.txt\" \"<a\"", {"echo", "x>b.txt", "<a"}, "011", "echo \"x>b.txt\" \"<a\""},
    {"echo \"a&ver\" \"a|b\"", {"echo", "a&ver", "a|b"}, "011", "echo \"a&ver\" \"a|b\""},
    {"echo \"^x\" \"(y)\"", {"echo", "^x", "(y)"}, "011", "echo \"^x\" \"(y)\""},
    {"echo a\"&\"b", {"echo", "a&b"}, "01", "echo \"a&b\""},  // quoted in part: quoted whole
    {"echo \"a & b;c\"", {"echo", "a & b;c"}, "01", "echo \"a & b;c\""},        // one pair only
    {"cmd /c \"echo&ver\"", {"cmd", "/c", "echo&ver"}, "001", "\"echo&ver\""},  // after the drop
    // Not quoted, or only by doubled quotes, which switch nothing: as it came, for the
    // interpreter to act on (dir ^| sort typed at a prompt arrives as dir | sort).
    {"dir | sort", {"dir", "|", "sort"}, "000", "dir | sort"},
    {"echo a&echo b>x,y=z", {"echo", "a&echo", "b>x,y=z"}, "000", "echo a&echo b>x,y=z"},
    {"echo a\"\"&b", {"echo", "a&b"}, "00", "echo a&b"},
    {"echo \"%x%!\"", {"echo", "%x%!"}, "01", "echo %x%!"},  // CMD expands % inside quotes too
};
