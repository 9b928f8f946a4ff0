// Windows only: UpperCaseAnsi, which folds ASCII itself and hands only texts with bytes above
// 127 to the system, must give exactly what the system's CharUpperBuffA gives.
#include <gtest/gtest.h>

#include <string>

#include "core/codepage.h"
#include "core/win32.h"

namespace {

std::string SystemUpper(std::string bytes) {
  if (!bytes.empty()) CharUpperBuffA(bytes.data(), static_cast<DWORD>(bytes.size()));
  return bytes;
}

std::string Upper(std::string bytes) {
  UpperCaseAnsi(bytes);
  return bytes;
}

TEST(UpperCaseAnsi, AgreesWithTheSystemForEveryByte) {
  for (int c = 1; c < 256; ++c) {
    std::string one(1, static_cast<char>(c));
    EXPECT_EQ(Upper(one), SystemUpper(one)) << "byte " << c;
    // Beside ASCII letters, which the system then folds too.
    std::string mixed = "ab" + one + "yz";
    EXPECT_EQ(Upper(mixed), SystemUpper(mixed)) << "byte " << c;
  }
}

TEST(UpperCaseAnsi, Texts) {
  for (const std::string text :
       {"", "chronex.exe", "Mixed Case 123 !~", "t\xe9st.Exe", "\xff\xe0\x9a\x9c\x9e\xf7"}) {
    EXPECT_EQ(Upper(text), SystemUpper(text)) << text;
  }
}

}  // namespace
