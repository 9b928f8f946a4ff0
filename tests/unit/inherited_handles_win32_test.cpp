// Windows only: the handles the interpreter inherits, chosen over real handles. Wine hands the
// standard input over whether the list names it or not, so no run of a command can show a list
// that leaves it out; the list itself can.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>

#include "app/inherited_handles_win32.h"

namespace {

bool Inheritable(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

// An anonymous pipe's two ends, closed when the holder goes.
struct TPipeEnds {
  TOwnedHandle Read;
  TOwnedHandle Write;
  explicit TPipeEnds(bool inheritable) {
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, inheritable ? TRUE : FALSE};
    HANDLE read = nullptr, write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, &attributes, 0));
    Read.Reset(read);
    Write.Reset(write);
  }
};

TEST(ChooseInheritedHandles, TheWriteEndAndTheInputNothingElseNothingTwice) {
  TPipeEnds output(true);
  TPipeEnds inheritableInput(true);
  TPipeEnds privateInput(false);
  HANDLE writeEnd = output.Write.Get();
  // (what the tool's standard input is, its handle, whether the list holds an input, whether
  // that input is a copy)
  struct Case {
    const char* input;
    HANDLE handle;
    bool listed;
    bool copied;
  } cases[] = {
      {"inheritable", inheritableInput.Read.Get(), true, false},
      // The tool's own is not made inheritable: a copy that is goes into the list.
      {"not inheritable", privateInput.Read.Get(), true, true},
      {"none", nullptr, false, false},
      {"invalid", INVALID_HANDLE_VALUE, false, false},
      // A console pseudo-handle of Windows 7, which a list refuses: handed over outside it.
      {"console pseudo-handle", reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x13)), false,
       false},
      // A value that is no handle: no input at all rather than a stray value.
      {"no handle", reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FF0)), false, false},
      // The write end itself: in the list once.
      {"the write end", writeEnd, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TInheritedHandlesRec handles;
    ChooseInheritedHandles(writeEnd, c.handle, handles);
    std::set<HANDLE> listed(handles.List, handles.List + handles.Count);
    EXPECT_EQ(listed.size(), handles.Count) << "a handle twice";
    ASSERT_EQ(handles.Count, c.listed ? 2u : 1u);
    EXPECT_EQ(handles.List[0], writeEnd);
    for (HANDLE handle : listed) EXPECT_TRUE(Inheritable(handle));
    if (c.listed) {
      EXPECT_EQ(handles.List[1], handles.Input);
    }
    EXPECT_EQ(handles.InputCopy.Valid(), c.copied);
    if (c.copied) {
      EXPECT_EQ(handles.Input, handles.InputCopy.Get());
      EXPECT_NE(handles.Input, c.handle);
      EXPECT_FALSE(Inheritable(c.handle)) << "the tool's own input made inheritable";
    } else if (std::string_view(c.input) == "no handle") {
      EXPECT_EQ(handles.Input, nullptr);
    } else {
      EXPECT_EQ(handles.Input, c.handle);
    }
  }
}

TEST(ChooseInheritedHandles, TheCopyReadsWhatTheInputReads) {
  TPipeEnds output(true);
  TPipeEnds input(false);
  TInheritedHandlesRec handles;
  ChooseInheritedHandles(output.Write.Get(), input.Read.Get(), handles);
  ASSERT_TRUE(handles.InputCopy.Valid());
  DWORD written = 0, read = 0;
  ASSERT_TRUE(WriteFile(input.Write.Get(), "x", 1, &written, nullptr));
  char byte = 0;
  ASSERT_TRUE(ReadFile(handles.Input, &byte, 1, &read, nullptr));
  EXPECT_EQ(byte, 'x');
}

}  // namespace
