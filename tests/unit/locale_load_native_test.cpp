// The rules of the regional formats load, over the native build's stand-in locale table. (Under
// Wine the end-to-end tests check the load against real locales.)
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/locale_native.h"

namespace {

class LocaleLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NativeLocaleTable.clear();
    RegionalFormats = TRegionalFormatsRec{};
  }
  void TearDown() override {
    NativeLocaleTable.clear();
    RegionalFormats = TRegionalFormatsRec{};
  }
};

TEST_F(LocaleLoadTest, TimePatternsFromTheClockAndTheLeadingZero) {
  struct Case {
    const char *iTime, *iTLZero, *longPattern, *shortPattern;
  } cases[] = {
      {"0", "0", "h:nn:ss AMPM", "h:nn AMPM"},    // a 12-hour clock, no leading zero
      {"0", "1", "hh:nn:ss AMPM", "hh:nn AMPM"},  // a 12-hour clock with one
      {"1", "0", "h:nn:ss", "h:nn"},              // a 24-hour clock without one
      {"1", "1", "hh:nn:ss", "hh:nn"},            // a 24-hour clock with one
  };
  for (const Case& c : cases) {
    NativeLocaleTable = {{LocaleItem::ITime, c.iTime}, {LocaleItem::ITLZero, c.iTLZero}};
    LoadRegionalFormats(RegionalFormats, LocaleSystemDefault);
    EXPECT_EQ(RegionalFormats.LongTimePattern.Bytes, c.longPattern) << c.iTime << c.iTLZero;
    EXPECT_EQ(RegionalFormats.ShortTimePattern.Bytes, c.shortPattern) << c.iTime << c.iTLZero;
    // The start-up keeps the long pattern and forces the short one.
    CoreStartup();
    EXPECT_EQ(RegionalFormats.LongTimePattern.Bytes, c.longPattern) << c.iTime << c.iTLZero;
    EXPECT_EQ(RegionalFormats.ShortTimePattern.Bytes, "hh:nn:ss");
    CoreShutdown();
  }
}

TEST_F(LocaleLoadTest, SeparatorsAndTheForcedDateSeparator) {
  NativeLocaleTable = {{LocaleItem::STime, "."},
                       {LocaleItem::SDate, "."},
                       {LocaleItem::SDecimal, ","},
                       {LocaleItem::SThousand, "\xA0"},
                       {LocaleItem::SList, ";;;;"}};  // longer than three bytes: the fallback
  CoreStartup();
  EXPECT_EQ(RegionalFormats.TimeSep, '.');
  EXPECT_EQ(RegionalFormats.DateSep, '/');
  EXPECT_EQ(RegionalFormats.DecimalSep, ',');
  EXPECT_EQ(RegionalFormats.ThousandSep, '\xA0');
  EXPECT_EQ(RegionalFormats.ListSep, ',');
  CoreShutdown();
}

TEST_F(LocaleLoadTest, NamesSundayFirstAndMissingEntriesKept) {
  NativeLocaleTable = {{LocaleItem::SDayName1 + 6, "sunnuntai"},
                       {LocaleItem::SDayName1, "maanantai"},
                       {LocaleItem::SAbbrevDayName1 + 5, "la"},
                       {LocaleItem::SMonthName1 + 11, "joulukuu"},
                       {LocaleItem::SAbbrevMonthName1, "tammi"},
                       {LocaleItem::S1159, ""},  // an empty value is an empty text
                       {LocaleItem::SCurrency, "\x80"},
                       {LocaleItem::ICurrDigits, "x"}};  // no integer: the fallback number
  RegionalFormats.MonthNames[0] = AnsiText("kept");
  LoadRegionalFormats(RegionalFormats, LocaleSystemDefault);
  EXPECT_EQ(RegionalFormats.DayNames[0].Bytes, "sunnuntai");
  EXPECT_EQ(RegionalFormats.DayNames[1].Bytes, "maanantai");
  EXPECT_EQ(RegionalFormats.DayAbbrevs[6].Bytes, "la");
  EXPECT_EQ(RegionalFormats.DayNames[2].Bytes, "Tuesday");
  EXPECT_EQ(RegionalFormats.MonthNames[11].Bytes, "joulukuu");
  EXPECT_EQ(RegionalFormats.MonthNames[0].Bytes, "kept");
  EXPECT_EQ(RegionalFormats.MonthAbbrevs[0].Bytes, "tammi");
  EXPECT_TRUE(RegionalFormats.AmText.Empty());
  EXPECT_EQ(RegionalFormats.PmText.Bytes, "PM");
  EXPECT_EQ(RegionalFormats.CurrencySymbol.Bytes, "\x80");
  EXPECT_EQ(RegionalFormats.CurrencyDigits, 0);
}

}  // namespace
