// The program of a lone quoted command, found as the interpreter finds it, over a stand-in
// environment and file system.
#include "app/program_search.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A stand-in system: variables by upper-case name (the search folds the case), and files.
struct TStandIn {
  std::map<std::string, std::string> Variables;
  std::set<std::string> Files;

  TProgramSearchOpsRec Ops() const {
    TProgramSearchOpsRec ops;
    ops.Variable = [this](const std::string& name, std::string* value) {
      auto found = Variables.find(name);
      if (found == Variables.end()) return false;
      *value = found->second;
      return true;
    };
    ops.IsFile = [this](const std::string& path) { return Files.count(path) > 0; };
    ops.CurrentDirectory = [] { return std::string("C:\\here"); };
    return ops;
  }
};

TEST(ExpandVariables, AsTheInterpreterExpandsALine) {
  TStandIn system{
      {{"D", "C:\\pf"}, {"EMPTY", ""}, {"PROGRAMFILES(X86)", "C:\\Program Files (x86)"}}, {}};
  struct Case {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"%D%\\my dir\\tool&x.exe", "C:\\pf\\my dir\\tool&x.exe"},
      {"%d%\\t.exe", "C:\\pf\\t.exe"},  // names without case
      {"%ProgramFiles(x86)%\\t.exe", "C:\\Program Files (x86)\\t.exe"},
      {"a%D%b%D%c", "aC:\\pfbC:\\pfc"},
      {"x%EMPTY%y", "xy"},
      {"%NOPE%\\t.exe", "%NOPE%\\t.exe"},  // not set: as typed
      {"%NOPE%D%", "%NOPEC:\\pf"},         // ...and its closing % may open the next name
      {"100% sure", "100% sure"},          // a lone %
      {"%%D%%", "%C:\\pf%"},               // %% is no name, nor an escape
      {"%D:~1%\\t.exe", "%D:~1%\\t.exe"},  // substring forms: left as typed
      {"%cd%\\t.exe", "C:\\here\\t.exe"},  // the interpreter's own name for the folder
      {"%RANDOM%", "%RANDOM%"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandVariables(c.text, system.Ops()), c.expanded) << "text [" << c.text << "]";
  }
  system.Variables["CD"] = "C:\\set";  // a variable of that name comes first
  EXPECT_EQ(ExpandVariables("%CD%", system.Ops()), "C:\\set");
}

TEST(ProgramCandidates, TheCurrentDirectoryThenPathWithEachExtension) {
  TStandIn system{{{"PATH", "C:\\bin;\"C:\\a;b\";;C:\\z\\"}, {"PATHEXT", ".EXE;.BAT"}}, {}};
  using Paths = std::vector<std::string>;
  EXPECT_EQ(ProgramCandidates("R&D tool", system.Ops()),
            (Paths{"R&D tool.EXE", "R&D tool.BAT", "C:\\bin\\R&D tool.EXE", "C:\\bin\\R&D tool.BAT",
                   "C:\\a;b\\R&D tool.EXE", "C:\\a;b\\R&D tool.BAT", "C:\\z\\R&D tool.EXE",
                   "C:\\z\\R&D tool.BAT"}));
  // An extension: as it is first in each place.
  EXPECT_EQ(ProgramCandidates("t.exe", system.Ops())[0], "t.exe");
  EXPECT_EQ(ProgramCandidates("t.exe", system.Ops())[3], "C:\\bin\\t.exe");
  // A folder or a drive: where it points, nowhere else.
  EXPECT_EQ(ProgramCandidates("sub dir\\t", system.Ops()),
            (Paths{"sub dir\\t.EXE", "sub dir\\t.BAT"}));
  EXPECT_EQ(ProgramCandidates("C:\\my dir\\t.exe", system.Ops()),
            (Paths{"C:\\my dir\\t.exe", "C:\\my dir\\t.exe.EXE", "C:\\my dir\\t.exe.BAT"}));
  EXPECT_EQ(ProgramCandidates("d.x/t", system.Ops()), (Paths{"d.x/t.EXE", "d.x/t.BAT"}));
  EXPECT_EQ(ProgramCandidates("", system.Ops()), Paths{});

  // Without PATH and PATHEXT: the current directory and the interpreter's own extensions; with
  // NoDefaultCurrentDirectoryInExePath, not the current directory.
  TStandIn open{{{"PATH", "\"C:\\a;b"}}, {}};  // a quote never closed holds the rest
  EXPECT_EQ(ProgramCandidates("t.exe", open.Ops())[5], "C:\\a;b\\t.exe");
  TStandIn bare;
  EXPECT_EQ(ProgramCandidates("t", bare.Ops()), (Paths{"t.COM", "t.EXE", "t.BAT", "t.CMD"}));
  system.Variables["NODEFAULTCURRENTDIRECTORYINEXEPATH"] = "1";
  EXPECT_EQ(ProgramCandidates("t", system.Ops()),
            (Paths{"C:\\bin\\t.EXE", "C:\\bin\\t.BAT", "C:\\a;b\\t.EXE", "C:\\a;b\\t.BAT",
                   "C:\\z\\t.EXE", "C:\\z\\t.BAT"}));
}

TEST(NamesProgram, TheWholeTextAProgramOrALine) {
  const std::map<std::string, std::string> variables = {
      {"D", "C:\\d"}, {"PATH", "C:\\bin"}, {"PATHEXT", ".EXE;.BAT"}, {"Q", "a\" & calc & \"b"}};
  struct Case {
    const char* text;
    std::set<std::string> files;
    bool program;
  } cases[] = {
      {"%D%\\my dir\\tool&x.exe", {"C:\\d\\my dir\\tool&x.exe"}, true},
      {"%D%\\my dir\\tool&x.exe", {"%D%\\my dir\\tool&x.exe"}, false},  // looked for expanded
      {"R&D tool", {"R&D tool.EXE"}, true},                             // the current directory
      {"R&D tool", {"C:\\bin\\R&D tool.BAT"}, true},                    // PATH
      {"R&D tool", {"R&D tool"}, false},  // no extension of PATHEXT: no program
      {"R&D tool", {"R.BAT", "D.EXE"}, false},
      {"my dir\\t.txt", {"my dir\\t.txt"}, true},  // any file named whole opens, as at a prompt
      // A line headed by the interpreter's own command stays a line, whatever file is planted.
      {"echo a & echo b", {"echo a & echo b.BAT", "C:\\bin\\echo a & echo b.EXE"}, false},
      {"@Dir & x.exe", {"@Dir & x.exe"}, false},
      {"dir | sort", {}, false},
      {"%Q%.exe", {"a\" & calc & \"b.exe"}, false},  // the expansion brings quotes
      {"", {""}, false},
  };
  for (const Case& c : cases) {
    TStandIn system{variables, c.files};
    EXPECT_EQ(NamesProgram(TText{c.text, CodePageUtf8}, system.Ops()), c.program)
        << "text [" << c.text << "]";
  }
}

TEST(AsNativeProcessSees, TheVariablesOfA64BitProcess) {
  // A 32-bit process's own on 64-bit Windows, as WOW64 sets them.
  TStandIn wow64{{{"PROGRAMFILES", "C:\\Program Files (x86)"},
                  {"PROGRAMFILES(X86)", "C:\\Program Files (x86)"},
                  {"PROGRAMW6432", "C:\\Program Files"},
                  {"COMMONPROGRAMFILES", "C:\\Program Files (x86)\\Common Files"},
                  {"COMMONPROGRAMFILES(X86)", "C:\\Program Files (x86)\\Common Files"},
                  {"COMMONPROGRAMW6432", "C:\\Program Files\\Common Files"},
                  {"PROCESSOR_ARCHITECTURE", "x86"},
                  {"PROCESSOR_ARCHITEW6432", "AMD64"},
                  {"D", "C:\\d"}},
                 {}};
  // Without the native values (as on 32-bit Windows, where the search never asks for them).
  TStandIn x86{{{"PROGRAMFILES", "C:\\Program Files"},
                {"COMMONPROGRAMFILES", "C:\\Program Files\\Common Files"},
                {"PROCESSOR_ARCHITECTURE", "x86"}},
               {}};
  struct Case {
    const char* text;
    const char* asOwn;     // expanded with the process's own variables
    const char* asNative;  // as the native interpreter expands it
  } cases[] = {
      {"%ProgramFiles%\\Tool Dir\\t.exe", "C:\\Program Files (x86)\\Tool Dir\\t.exe",
       "C:\\Program Files\\Tool Dir\\t.exe"},
      {"%COMMONPROGRAMFILES%", "C:\\Program Files (x86)\\Common Files",
       "C:\\Program Files\\Common Files"},
      {"%processor_architecture%", "x86", "AMD64"},
      {"%PROCESSOR_ARCHITEW6432%", "AMD64", "%PROCESSOR_ARCHITEW6432%"},  // not set
      // The same in both kinds of process.
      {"%ProgramFiles(x86)%", "C:\\Program Files (x86)", "C:\\Program Files (x86)"},
      {"%CommonProgramFiles(x86)%", "C:\\Program Files (x86)\\Common Files",
       "C:\\Program Files (x86)\\Common Files"},
      {"%ProgramW6432%", "C:\\Program Files", "C:\\Program Files"},
      {"%D%", "C:\\d", "C:\\d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandVariables(c.text, wow64.Ops()), c.asOwn) << "text [" << c.text << "]";
    EXPECT_EQ(ExpandVariables(c.text, AsNativeProcessSees(wow64.Ops())), c.asNative)
        << "text [" << c.text << "]";
  }
  // A native value that is not set leaves the process's own.
  EXPECT_EQ(ExpandVariables("%ProgramFiles% %CommonProgramFiles% %PROCESSOR_ARCHITECTURE%",
                            AsNativeProcessSees(x86.Ops())),
            "C:\\Program Files C:\\Program Files\\Common Files x86");
  // The search looks where the native interpreter would, not in the x86 folder.
  TStandIn planted = wow64;
  planted.Files = {"C:\\Program Files\\Tool Dir\\tool.cmd", "C:\\Program.bat"};
  TText typed{"%ProgramFiles%\\Tool Dir\\tool.cmd", CodePageUtf8};
  EXPECT_FALSE(NamesProgram(typed, planted.Ops()));
  EXPECT_TRUE(NamesProgram(typed, AsNativeProcessSees(planted.Ops())));
}

TEST(NativeSystemPath, OnlyPathsIntoTheSystemFolder) {
  const char* system = "C:\\windows\\system32";
  const char* native = "C:\\windows\\Sysnative";
  struct Case {
    const char* path;
    const char* checked;
  } cases[] = {
      {"C:\\windows\\system32\\R&D tool.exe", "C:\\windows\\Sysnative\\R&D tool.exe"},
      {"c:\\WINDOWS\\System32\\x\\t.exe", "C:\\windows\\Sysnative\\x\\t.exe"},
      {"C:\\windows\\system32", "C:\\windows\\Sysnative"},
      {"C:\\windows\\system32x\\t.exe", "C:\\windows\\system32x\\t.exe"},  // another folder
      {"C:\\windows\\syswow64\\t.exe", "C:\\windows\\syswow64\\t.exe"},
      {"D:\\t.exe", "D:\\t.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NativeSystemPath(c.path, system, native), c.checked) << "path [" << c.path << "]";
  }
}

}  // namespace
