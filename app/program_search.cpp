// Finding the program of a lone quoted command as the interpreter finds it.
#include "app/program_search.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/codepage.h"

namespace {

// What the interpreter tries when PATHEXT is not set.
constexpr std::string_view DefaultProgramExtensions = ".COM;.EXE;.BAT;.CMD";

// The interpreter's own commands, which it runs without looking for a file.
constexpr std::array<std::string_view, 45> InterpreterCommands = {
    "ASSOC",    "BREAK",  "CALL",  "CD",   "CHDIR",    "CLS",    "COLOR",  "COPY",   "DATE",
    "DEL",      "DIR",    "DPATH", "ECHO", "ENDLOCAL", "ERASE",  "EXIT",   "FOR",    "FTYPE",
    "GOTO",     "IF",     "KEYS",  "MD",   "MKDIR",    "MKLINK", "MOVE",   "PATH",   "PAUSE",
    "POPD",     "PROMPT", "PUSHD", "RD",   "REM",      "REN",    "RENAME", "RMDIR",  "SET",
    "SETLOCAL", "SHIFT",  "START", "TIME", "TITLE",    "TYPE",   "VER",    "VERIFY", "VOL"};

bool Variable(const TProgramSearchOpsRec& ops, std::string_view name, std::string* value) {
  return ops.Variable(UpperCaseAscii(name), value);
}

// %CD%, which the interpreter gives the current directory when no variable holds that name.
bool CurrentDirectoryName(std::string_view name, const TProgramSearchOpsRec& ops,
                          std::string* value) {
  if (UpperCaseAscii(name) != "CD" || !ops.CurrentDirectory) return false;
  *value = ops.CurrentDirectory();
  return !value->empty();
}

// The entries of a list such as PATH or PATHEXT, split at semicolons; an entry's double quotes
// (which let a folder hold a semicolon) taken off, empty entries left out.
std::vector<std::string> ListEntries(std::string_view list) {
  std::vector<std::string> entries;
  std::string entry;
  bool quoted = false;
  for (char c : list) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      if (!entry.empty()) entries.push_back(entry);
      entry.clear();
    } else {
      entry.push_back(c);
    }
  }
  if (!entry.empty()) entries.push_back(entry);
  return entries;
}

bool HasExtension(std::string_view name) {
  size_t dot = name.find_last_of('.');
  return dot != std::string_view::npos && name.find_first_of("\\/", dot) == std::string_view::npos;
}

// The first word of a line, as the interpreter takes its command: after blanks and @, up to a
// blank or a character that ends a command's name.
std::string_view FirstWord(std::string_view line) {
  size_t start = line.find_first_not_of(" \t@");
  if (start == std::string_view::npos) return std::string_view();
  size_t end = line.find_first_of(" \t,;=()&|<>^@/.+", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool BeginsWithInterpreterCommand(std::string_view line) {
  std::string word = UpperCaseAscii(FirstWord(line));
  return std::find(InterpreterCommands.begin(), InterpreterCommands.end(), word) !=
         InterpreterCommands.end();
}

}  // namespace

std::string ExpandVariables(std::string_view text, const TProgramSearchOpsRec& ops) {
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('%', i);
    size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      result.append(text.substr(i));
      break;
    }
    result.append(text.substr(i, open - i));
    std::string_view name = text.substr(open + 1, close - open - 1);
    std::string value;
    if (!name.empty() && name.find(':') == std::string_view::npos &&
        (Variable(ops, name, &value) || CurrentDirectoryName(name, ops, &value))) {
      result += value;
      i = close + 1;
    } else {
      result.append(text.substr(open, close - open));  // as typed, up to its closing %
      i = close;
    }
  }
  return result;
}

std::vector<std::string> ProgramCandidates(std::string_view name, const TProgramSearchOpsRec& ops) {
  std::vector<std::string> candidates;
  if (name.empty()) return candidates;
  std::vector<std::string> places;
  std::string value;
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    places.push_back(std::string());
  } else {
    if (!Variable(ops, "NoDefaultCurrentDirectoryInExePath", &value)) {
      places.push_back(std::string());
    }
    if (Variable(ops, "PATH", &value)) {
      for (std::string folder : ListEntries(value)) {
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        places.push_back(folder);
      }
    }
  }
  std::vector<std::string> extensions =
      ListEntries(Variable(ops, "PATHEXT", &value) ? value : DefaultProgramExtensions);
  for (const std::string& place : places) {
    std::string path = place + std::string(name);
    if (HasExtension(name)) candidates.push_back(path);
    for (const std::string& extension : extensions) candidates.push_back(path + extension);
  }
  return candidates;
}

bool NamesProgram(const TText& text, const TProgramSearchOpsRec& ops) {
  uint32_t codePage = ResolveCodePage(text.CodePage);
  std::string line =
      codePage == CodePageUtf8 ? text.Bytes : ConvertCodePage(text.Bytes, codePage, CodePageUtf8);
  std::string name = ExpandVariables(line, ops);
  if (name.find('"') != std::string::npos || BeginsWithInterpreterCommand(name)) return false;
  std::vector<std::string> candidates = ProgramCandidates(name, ops);
  return std::any_of(candidates.begin(), candidates.end(), ops.IsFile);
}

std::string NativeSystemPath(std::string_view path, std::string_view systemFolder,
                             std::string_view nativeFolder) {
  while (!systemFolder.empty() && systemFolder.back() == '\\') systemFolder.remove_suffix(1);
  if (systemFolder.empty() || path.size() < systemFolder.size() ||
      UpperCaseAscii(path.substr(0, systemFolder.size())) != UpperCaseAscii(systemFolder) ||
      (path.size() > systemFolder.size() && path[systemFolder.size()] != '\\')) {
    return std::string(path);
  }
  return std::string(nativeFolder) + std::string(path.substr(systemFolder.size()));
}

TProgramSearchOpsRec AsNativeProcessSees(TProgramSearchOpsRec ops) {
  // Names come in upper case (TProgramSearchOpsRec::Variable).
  ops.Variable = [own = std::move(ops.Variable)](const std::string& name, std::string* value) {
    if (name == "PROCESSOR_ARCHITEW6432") return false;
    const char* native = name == "PROGRAMFILES"             ? "PROGRAMW6432"
                         : name == "COMMONPROGRAMFILES"     ? "COMMONPROGRAMW6432"
                         : name == "PROCESSOR_ARCHITECTURE" ? "PROCESSOR_ARCHITEW6432"
                                                            : nullptr;
    return (native != nullptr && own(native, value)) || own(name, value);
  };
  return ops;
}
