// The two tabs as the user works them: the boxes and the rules between them, the
// load-on-start choice reaching across tabs, the list of host-side saves, the
// help box and the about text, and the final save taking the tab that is open.
#include <set>
#include <string>
#include <vector>

#include "build_date.h"
#include "page.h"
#include "resources/resource.h"
#include "state/settings.h"

using namespace options_test;

namespace {

// The boxes of "Autoplay Options" whose states the rules tie together.
const int autoplayBoxes[] = {IDC_AUTOPLAY,       IDC_RESTORE_POSITION, IDC_RESTORE_PAUSED,      IDC_CHECK_LENGTH,
                             IDC_RESHUFFLE,      IDC_OPEN_IF_EMPTY,    IDC_START_PAUSED,        IDC_PLAY_IF_NOT_STOPPED,
                             IDC_DELAY_AUTOPLAY, IDC_ONLY_ON_RESTART,  IDC_RANDOM_FILE,         IDC_START_OF_LIST,
                             IDC_RANDOMISE_LIST};

// A std::set iterates in ascending order, so equal sets always give the same text, whatever order
// their ids were inserted in: 7 and 3 give "{3 7}", the empty set "{}". The tests compare these
// texts so that a failure prints both sets of ids.
std::string Describe(const std::set<int>& ids) {
  std::string text;
  for (int id : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
  return "{" + text + "}";
}

// Looks only at the ids in autoplayBoxes, so a box missing from that array can change its state
// without any comparison noticing. The page must have the Autoplay tab selected when this is
// called.
std::set<int> CheckedBoxes(const OptionsPage& page) {
  std::set<int> on;
  for (int id : autoplayBoxes) {
    if (page.Checked(id)) on.insert(id);
  }
  return on;
}

// Separate from the checked set because a box can be both: a restore saved together with
// load-on-start is shown checked and disabled.
std::set<int> DisabledBoxes(const OptionsPage& page) {
  std::set<int> off;
  for (int id : autoplayBoxes) {
    if (!page.Enabled(id)) off.insert(id);
  }
  return off;
}

// These follow the restore box: they are disabled whenever it is unchecked or itself disabled.
// This set and the next are built at run time and read by the initialiser of clickCases, so they
// must stay above it in this file.
const std::set<int> RESTORE_DETAILS = {IDC_RESTORE_PAUSED, IDC_CHECK_LENGTH, IDC_RESHUFFLE};
// Disabled only while autoplay is unchecked. The restore box is not among them: it stays clickable
// then, because checking it turns autoplay on.
const std::set<int> AUTOPLAY_DETAILS = {IDC_OPEN_IF_EMPTY, IDC_START_PAUSED, IDC_PLAY_IF_NOT_STOPPED,
                                        IDC_DELAY_AUTOPLAY, IDC_ONLY_ON_RESTART};
// Takes the first set by value and extends that copy, so the shared constants passed in stay as
// they are.
std::set<int> Join(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// One run: the option bits saved before the page opens, the clicks in order, and the state
// expected after the last one. Both sets are complete over autoplayBoxes, not just what changed,
// so a box that belongs in a set but is left out of it fails the case.
struct ClickCase {
  const char* name;
  DWORD options;
  std::vector<int> clicks;
  std::set<int> checked;
  std::set<int> disabled;
};

const DWORD AUTOPLAY_AND_RESTORE = OPT_AUTOPLAY | OPT_RESTORE_POSITION;

// Random file, start of list and randomise list each disable the restore and clear its tick.
// Undoing the choice enables the restore again but does not bring the tick back, which is why the
// cases that undo one still expect RESTORE_DETAILS disabled.
const ClickCase clickCases[] = {
    {"opened as saved", AUTOPLAY_AND_RESTORE, {}, {IDC_AUTOPLAY, IDC_RESTORE_POSITION}, {}},
    {"a random file takes the restore away", AUTOPLAY_AND_RESTORE, {IDC_RANDOM_FILE},
     {IDC_AUTOPLAY, IDC_RANDOM_FILE}, Join({IDC_RESTORE_POSITION}, RESTORE_DETAILS)},
    {"a random file replaces the start of the list", OPT_AUTOPLAY | OPT_START_OF_LIST, {IDC_RANDOM_FILE},
     {IDC_AUTOPLAY, IDC_RANDOM_FILE}, Join({IDC_RESTORE_POSITION}, RESTORE_DETAILS)},
    {"the start of the list replaces a random file", OPT_AUTOPLAY | OPT_RANDOM_FILE, {IDC_START_OF_LIST},
     {IDC_AUTOPLAY, IDC_START_OF_LIST}, Join({IDC_RESTORE_POSITION}, RESTORE_DETAILS)},
    {"the restore comes back once no start choice is left", OPT_AUTOPLAY | OPT_START_OF_LIST, {IDC_START_OF_LIST},
     {IDC_AUTOPLAY}, RESTORE_DETAILS},
    {"randomising the list takes the restore away", AUTOPLAY_AND_RESTORE, {IDC_RANDOMISE_LIST},
     {IDC_AUTOPLAY, IDC_RANDOMISE_LIST}, Join({IDC_RESTORE_POSITION}, RESTORE_DETAILS)},
    {"and leaves it unchecked when undone", AUTOPLAY_AND_RESTORE, {IDC_RANDOMISE_LIST, IDC_RANDOMISE_LIST},
     {IDC_AUTOPLAY}, RESTORE_DETAILS},
    {"the restore turns autoplay on", 0, {IDC_RESTORE_POSITION}, {IDC_AUTOPLAY, IDC_RESTORE_POSITION}, {}},
    {"no autoplay, no restore", AUTOPLAY_AND_RESTORE, {IDC_AUTOPLAY}, {},
     Join(RESTORE_DETAILS, AUTOPLAY_DETAILS)},
    {"the restore cannot be clicked on beside a random file", OPT_AUTOPLAY | OPT_RANDOM_FILE,
     {IDC_RESTORE_POSITION}, {IDC_AUTOPLAY, IDC_RANDOM_FILE}, Join({IDC_RESTORE_POSITION}, RESTORE_DETAILS)},
};

}  // namespace

TEST(Rules, ClicksOnTheStartChoicesKeepTheBoxesConsistent) {
  for (const ClickCase& c : clickCases) {
    SCOPED_TRACE(c.name);
    OptionsPage page;
    page.Set(L"options", long(c.options));
    ASSERT_TRUE(page.Open(Tab::Autoplay));
    // The clicks go through even where the box is disabled; the last case depends on such a click
    // changing nothing.
    for (int id : c.clicks) page.Click(id);
    EXPECT_EQ(Describe(c.checked), Describe(CheckedBoxes(page)));
    EXPECT_EQ(Describe(c.disabled), Describe(DisabledBoxes(page)));
  }
}

// The sets expected here contain no AUTOPLAY_DETAILS and the load controls start disabled, so
// OPTIONS_DEFAULT has to have autoplay on and load-on-start off for this test to hold.
TEST(Rules, LoadingContentAtStartDisablesTheRestoreOnTheOtherTab) {
  OptionsPage page;
  page.Set(L"options", long(OPTIONS_DEFAULT));
  ASSERT_TRUE(page.Open(Tab::Extra));
  const int loadControls[] = {IDC_LOAD_TEXT, IDC_LOAD_BROWSE, IDC_LOAD_CLEAR};
  for (int id : loadControls) EXPECT_FALSE(page.Enabled(id)) << id;
  page.Click(IDC_LOAD_ON_START);
  for (int id : loadControls) EXPECT_TRUE(page.Enabled(id)) << id;

  page.Select(Tab::Autoplay);
  EXPECT_FALSE(page.Checked(IDC_RESTORE_POSITION)) << "its bit went at the click";
  EXPECT_EQ(Describe(Join({IDC_RESTORE_POSITION}, RESTORE_DETAILS)), Describe(DisabledBoxes(page)));

  // Back on: the restore stays off until the user checks it again.
  page.Select(Tab::Extra);
  page.Click(IDC_LOAD_ON_START);
  for (int id : loadControls) EXPECT_FALSE(page.Enabled(id)) << id;
  page.Select(Tab::Autoplay);
  EXPECT_FALSE(page.Checked(IDC_RESTORE_POSITION));
  // The restore box itself has left the disabled set; its details stay in it because the box is
  // now enabled but unchecked.
  EXPECT_EQ(Describe(RESTORE_DETAILS), Describe(DisabledBoxes(page)));
}

// Unlike a click that checks load-on-start, opening with both bits already saved does not clear
// the restore: it is shown ticked but disabled. The bit goes only when load-on-start is unchecked,
// so the restore does not suddenly become active.
TEST(Rules, UncheckingTheLoadOnStartClearsARestoreItHeldDisabled) {
  OptionsPage page;
  page.Set(L"options", long(OPT_AUTOPLAY | OPT_RESTORE_POSITION | OPT_LOAD_ON_START));
  ASSERT_TRUE(page.Open(Tab::Autoplay));
  EXPECT_TRUE(page.Checked(IDC_RESTORE_POSITION));
  EXPECT_EQ(Describe(Join({IDC_RESTORE_POSITION}, RESTORE_DETAILS)), Describe(DisabledBoxes(page)));

  page.Select(Tab::Extra);
  page.Click(IDC_LOAD_ON_START);
  page.Select(Tab::Autoplay);
  EXPECT_FALSE(page.Checked(IDC_RESTORE_POSITION));
  EXPECT_TRUE(page.Enabled(IDC_RESTORE_POSITION));
  page.ClosePlayer();
  // Masks out the two bits about the player's state, so that the comparison is about the boxes
  // alone.
  EXPECT_EQ(DWORD(OPT_AUTOPLAY), page.SavedOptions() & ~DWORD(OPT_WAS_PAUSED | OPT_WAS_STOPPED));
}

TEST(Rules, TheFinalSaveTakesTheControlsOfTheTabThatIsOpen) {
  // A bit without a box: never touched by either tab.
  const DWORD UNUSED_BIT = 0x100000;
  // The check-length and reshuffle bits are in every expected result, even where the restore is
  // cleared and their boxes are disabled: disabling a detail must not lose its saved bit.
  const DWORD start = OPT_AUTOPLAY | OPT_RESTORE_POSITION | OPT_CHECK_LENGTH | OPT_RESHUFFLE | UNUSED_BIT;
  struct {
    const char* name;
    Tab tab;
    DWORD alsoSet;  // beside `start`
    // Order matters in the first case: autoplay is clicked last because unchecking it disables the
    // start-paused and only-on-restart boxes, which could then no longer be checked.
    std::vector<int> clicks;
    // The marker is -2 because -1 already has a meaning for CB_SETCURSEL: it clears the selection.
    int listChoice;  // -2: leave the list alone
    DWORD saved;
    const wchar_t* saveSel;
  } cases[] = {
      {"Autoplay Options: four boxes", Tab::Autoplay, 0,
       {IDC_START_PAUSED, IDC_RANDOM_FILE, IDC_ONLY_ON_RESTART, IDC_AUTOPLAY}, -2,
       (start & ~DWORD(OPT_AUTOPLAY | OPT_RESTORE_POSITION)) | OPT_RANDOM_FILE | OPT_ONLY_ON_RESTART |
           OPT_START_PAUSED,
       L"1"},
      {"Extra Options: three boxes and the list", Tab::Extra, 0,
       {IDC_FORCE_FIRST_TRACK, IDC_LOAD_ON_START, IDC_RESUME_AFTER_CRASH}, 2,
       (start & ~DWORD(OPT_RESTORE_POSITION)) | OPT_FORCE_FIRST_TRACK | OPT_LOAD_ON_START | OPT_RESUME_AFTER_CRASH,
       L"2"},
      // The resume box shows its bit, and unchecked it takes only that bit away.
      {"Extra Options: the resume box unchecked", Tab::Extra, OPT_RESUME_AFTER_CRASH, {IDC_RESUME_AFTER_CRASH}, -2,
       start, L"1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsPage page;
    page.Set(L"options", long(start | c.alsoSet));
    // Must not be 0: without a periodic save the list and the resume box are disabled, and the
    // clicks on the resume box would do nothing.
    page.Set(L"interval", 5);
    page.Set(L"save_sel", 1);
    ASSERT_TRUE(page.Open(c.tab));
    if (c.alsoSet & OPT_RESUME_AFTER_CRASH) EXPECT_TRUE(page.Checked(IDC_RESUME_AFTER_CRASH));
    for (int id : c.clicks) page.Click(id);
    // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so the page is not told of the new choice.
    // The expected "2" can therefore come only from reading the list itself at the close.
    if (c.listChoice != -2) SendMessageW(page.Control(IDC_SAVE_SELECTION), CB_SETCURSEL, WPARAM(c.listChoice), 0);
    page.ClosePlayer();
    EXPECT_EQ(c.saved, page.SavedOptions() & ~DWORD(OPT_WAS_PAUSED | OPT_WAS_STOPPED))
        << std::hex << page.SavedOptions();
    EXPECT_EQ(c.saveSel, page.Saved(L"save_sel"));
  }
}

TEST(Rules, TheListOffersThreeHostSavesAndSavesMinusOneWithoutAChoice) {
  // Valid choices are 0 to 2, the item's index in the list. A saved 3 selects nothing and is
  // written back as -1, while a 1 with interval 0 is still shown and saved although the list is
  // disabled.
  struct {
    int saveSel;
    int interval;
    int shown;
    const wchar_t* saved;
  } cases[] = {{0, 5, 0, L"0"}, {2, 5, 2, L"2"}, {3, 5, -1, L"-1"}, {-1, 0, -1, L"-1"}, {1, 0, 1, L"1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "save_sel " << c.saveSel << ", interval " << c.interval);
    OptionsPage page;
    page.Set(L"save_sel", c.saveSel);
    page.Set(L"interval", c.interval);
    ASSERT_TRUE(page.Open(Tab::Extra));
    HWND list = page.Control(IDC_SAVE_SELECTION);
    std::vector<std::wstring> items;
    for (int i = 0; i < int(SendMessageW(list, CB_GETCOUNT, 0, 0)); ++i) {
      // CB_GETLBTEXT is not told the buffer's size, so this must stay larger than the longest
      // item; the longest one expected has 46 characters.
      wchar_t text[128] = {};
      SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    std::vector<std::wstring> want = {L"...and do nothing else", L"...and save current playlist",
                                      L"...and save current playlist & Winamp settings"};
    EXPECT_EQ(want, items);
    // With nothing selected the list answers CB_ERR, which is -1, so the same number serves for
    // "shown" and for the saved value.
    EXPECT_EQ(c.shown, int(SendMessageW(list, CB_GETCURSEL, 0, 0)));
    EXPECT_EQ(c.interval != 0, page.Enabled(IDC_SAVE_SELECTION)) << "the list serves the periodic save";
    page.ClosePlayer();
    EXPECT_EQ(c.saved, page.Saved(L"save_sel"));
  }
}

TEST(Rules, TheHelpBoxShowsTheWholeTextUnderTheBoxTitle) {
  // A service that answers from its own storage although given a buffer
  // replaces each part with the next: each is taken into a buffer of ours.
  for (bool ownStorage : {false, true}) {
    SCOPED_TRACE(ownStorage ? "the service's own storage" : "the buffers given");
    sim::HostOptions options;
    options.misbehave.languageOwnStorage = ownStorage;
    OptionsPage page(true, options);
    ASSERT_TRUE(page.Open(Tab::Extra));
    page.Click(IDC_LOAD_HELP);
    // An assertion that ends the test, since the next line takes a reference to the first box.
    ASSERT_EQ(1u, page.host.boxes.size());
    const sim::MessageBoxRecord& box = page.host.boxes[0];
    EXPECT_EQ(L"Corvane v2.7.0", box.caption);
    EXPECT_EQ(
        L"With this option you can control what is loaded into Winamp's playlist on startup.\n\n"
        L"You can specify a particular file / playlist or using the following syntax be able\n"
        L"to query the media library (if it is installed) to create a dynamic playlist on load.\n\n"
        L"?filename HAS \"money\" would add any files with 'money' in their filename\n\n"
        L"If no '?' is found at the start then the entry will be assumed to be a file/playlist.\n"
        L"If left empty then you can force Winamp to have a empty playlist on startup.",
        box.text);
    EXPECT_EQ(UINT(MB_OK), box.style);
    EXPECT_EQ(page.host.prefsDialog, box.owner) << "owned through the page";
  }
}

TEST(Rules, TheAboutTextFillsOnlyItsPlaceholders) {
  const std::wstring OWN = L"A small configurable plug-in to allow Winamp\nto automatically start playing when it starts.\n\n"
                           L"by the Corvane project (2026)\nBuild date: ";
  // Placeholders are filled in order with the author, the year and the build date; a fourth %s
  // becomes empty. So "%s|%s|%s|%s 100%" ends in the date followed by "| 100%", and the %n, %x and
  // %d before it come out unchanged.
  struct {
    const char* name;
    const wchar_t* pack;  // the language pack's text; null: no pack
    std::wstring before;  // what comes before the build date
    std::wstring after;   // and after it
    // False where no date can appear: the pack has no text, or the text is cut before its
    // placeholder is reached.
    bool dated;
  } cases[] = {
      {"the plug-in's own text", nullptr, OWN, L"", true},
      {"printf's directives are text", L"%n%x%d %s|%s|%s|%s 100%", L"%n%x%d the Corvane project|2026|", L"| 100%",
       true},
      {"a text too long for the buffer is cut", L"", std::wstring(1023, L'x'), L"", false},
      {"a pack without the text leaves it empty", L"", L"", L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::HostOptions options;
    if (c.pack) {
      // The pack has the page's names, so that the page opens as ever.
      options.languagePackOnly = true;
      options.languagePack = {{IDS_TAB_AUTOPLAY, L"Autoplay Options"}, {IDS_TAB_EXTRA, L"Extra Options"},
                              {IDS_PAGE_NAME, L"Autoplay Options"}};
      // An empty pack string stands for two cases, told apart by the text expected. If some is
      // expected, the pack gets 1500 letters and a %s, of which the first 1023 are shown; if none
      // is, the pack is left without an about text.
      if (*c.pack) options.languagePack[IDS_ABOUT] = c.pack;
      else if (!c.before.empty()) options.languagePack[IDS_ABOUT] = std::wstring(1500, L'x') + L"%s";
    }
    OptionsPage page(true, options);
    ASSERT_TRUE(page.Open(Tab::Extra));
    std::wstring shown = page.Text(IDC_ABOUT);
    // The commit's date, as the build wrote it down at configure time.
    std::wstring date = c.dated ? CORVANE_BUILD_DATE_W : L"";
    EXPECT_EQ(c.before + date + c.after, shown);
  }
}

// A player without the stop record cannot tell where a file was left: the box
// is greyed there, keeps its tick, and the close saves the bit as it was.
TEST(Rules, RememberingLongFilesIsGreyedOnAPlayerWithoutTheStopRecord) {
  // 0x5056 and 0x5057 are neighbours, so they pin the exact version from which the box is enabled.
  const struct {
    DWORD version;
    bool enabled;
  } cases[] = {{0x5056, false}, {0x5057, true}, {sim::PLAYER_5_9, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    sim::HostOptions options;
    options.version = c.version;
    OptionsPage page(true, options);
    page.Set(L"options", long(OPT_REMEMBER_LONG_FILES));
    ASSERT_TRUE(page.Open(Tab::Extra));
    EXPECT_EQ(c.enabled, page.Enabled(IDC_REMEMBER_LONG_FILES));
    EXPECT_TRUE(page.Checked(IDC_REMEMBER_LONG_FILES));
    page.ClosePlayer();
    // The Extra tab is still open, so the close reads this very box; a save that took a greyed box
    // for an unchecked one would drop the bit on the oldest version here.
    EXPECT_TRUE(page.SavedOptions() & OPT_REMEMBER_LONG_FILES);
  }
}
