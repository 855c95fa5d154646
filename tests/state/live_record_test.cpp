// The live record's text: what a tick writes reads back as the same record, and
// a text cut anywhere, or changed in one character, reads as no record at all.
#include <gtest/gtest.h>

#include <string>

#include "state/live_record.h"

namespace {

const LiveRecord RECORDS[] = {
    {3, 120000, 5, 1},
    {0, -1, 0, 0},                     // stopped: the player answers -1 for the time
    {2147483647, -2147483647 - 1, 12, 3},  // the ends of the range
    {-2, -1, -1, 0},
};

std::wstring TextOf(const LiveRecord& r) {
  wchar_t text[LIVE_RECORD_TEXT_CAPACITY];
  FormatLiveRecord(text, LIVE_RECORD_TEXT_CAPACITY, r);
  return text;
}

TEST(LiveRecord, ReadsBackAsWritten) {
  for (const LiveRecord& r : RECORDS) {
    const std::wstring text = TextOf(r);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_LT(text.size(), LIVE_RECORD_TEXT_CAPACITY - 1) << "room to spare: a longer text is cut, never valid";
    LiveRecord back = {7, 7, 7, 7};
    ASSERT_TRUE(ParseLiveRecord(text.c_str(), back));
    EXPECT_TRUE(SameLiveRecord(r, back));
  }
}

TEST(LiveRecord, ACutOrChangedTextIsNoRecord) {
  for (const LiveRecord& r : RECORDS) {
    const std::wstring text = TextOf(r);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    LiveRecord untouched = {7, 7, 7, 7};
    for (size_t cut = 0; cut < text.size(); ++cut) {
      EXPECT_FALSE(ParseLiveRecord(text.substr(0, cut).c_str(), untouched)) << "cut to " << cut;
    }
    for (size_t at = 0; at < text.size(); ++at) {
      if (text[at] < L'0' || text[at] > L'9') continue;
      std::wstring changed = text;
      changed[at] = changed[at] == L'9' ? L'0' : wchar_t(changed[at] + 1);
      EXPECT_FALSE(ParseLiveRecord(changed.c_str(), untouched)) << "digit " << at << " changed";
    }
    const std::wstring spoilt[] = {text + L" ", L" " + text, text + L"0", text + L" 1"};
    for (const std::wstring& s : spoilt) EXPECT_FALSE(ParseLiveRecord(s.c_str(), untouched));
    EXPECT_EQ(7, untouched.track) << "a text that is no record leaves the record alone";
  }
  LiveRecord r;
  const wchar_t* others[] = {L"", L"\n", L"1 2 3 4", L"a b c d e", L"1  2 3 4 5", L"99999999999 0 0 0 0", nullptr};
  for (const wchar_t* text : others) EXPECT_FALSE(ParseLiveRecord(text, r));
}

}  // namespace
