// The help switch: only argument 1 counts, its letters a to z upper-cased, as the split gives it.
#include "app/front_end.h"

#include <gtest/gtest.h>

#include "core/arguments.h"

namespace {

TEST(ClassifyFirstArgument, TableOfFirstArguments) {
  struct Case {
    const char* tail;  // what follows the program's name
    bool help;
    bool extended;
    const char* first;
  } cases[] = {
      {"-?", true, false, "-?"},
      {"/?", true, false, "/?"},
      {"-h", true, false, "-H"},  // any letter case
      {"/H", true, false, "/H"},
      {"-??", true, true, "-??"},
      {"/??", true, true, "/??"},
      {"--??", true, true, "--??"},
      {"--iNfo", true, true, "--INFO"},  // the banner alone, with its build line
      {"\"-?\"", true, false, "-?"},     // the split takes the quotes off
      {"-? dir /w", true, false, "-?"},  // the rest plays no part
      {"dir -?", false, false, "DIR"},   // a switch counts only first
      {"--?", false, false, "--?"},      // no switch: timed as a command
      {"-help", false, false, "-HELP"},
      {"-??x", false, false, "-??X"},  // the same length and bytes, or no switch
      {"--info2", false, false, "--INFO2"},
      {"caf\xC3\xA9", false, false, "CAF\xC3\xA9"},  // bytes beyond ASCII unchanged
      {"", false, false, ""},                        // no arguments: the empty command runs
  };
  for (const Case& c : cases) {
    SplitCommandLine(std::string("chronex ") + c.tail, "C:\\chronex.exe");
    ExtendedHelp = !c.extended;
    EXPECT_EQ(ClassifyFirstArgument(), c.help) << "[" << c.tail << "]";
    EXPECT_EQ(ExtendedHelp, c.extended) << "[" << c.tail << "]";
    EXPECT_EQ(FirstArgument.Bytes, c.first) << "[" << c.tail << "]";
  }
  FirstArgument = TText{};
  ExtendedHelp = false;
}

}  // namespace
