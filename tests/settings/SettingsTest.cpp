/*
 * Exercises a store that keeps integer values in a JSON file, using real files in a fresh
 * temporary folder. The fixture gives each store the same path and the same log list, so a test
 * opens a second store to see what reached the disk and counts log lines to see how often trouble
 * was reported. Trouble comes from damaged bytes written beforehand, from a hook that returns an
 * errno value at a chosen save step, or from permissions and plain files in the way. The last test
 * stands apart from the fixture and checks how the data folder follows from two environment
 * variables.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/settings/Settings.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using coil::test::ReadBytes;
using coil::test::TempFolder;
using coil::test::WriteBytes;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

class SettingsFile : public ::testing::Test {
  protected:
    // Uses the current value of file, so a test can repoint it before calling. The callback holds
    // this, so a store must not outlive the fixture.
    Settings Open() {
        return Settings(file, [this](const std::string& line) { logs.push_back(line); });
    }

    // False when the user can write there anyway, as root can.
    bool MakeFolderReadOnly() {
        // 0555 takes away write permission but keeps read and search: files inside can still be
        // opened, while creating, renaming or removing entries fails.
        if (::chmod(folder.Path().c_str(), 0555) != 0) return false;
        const fs::path probe = folder.Path() / "probe";
        // Permission bits do not bind root, so a successful chmod proves nothing. Creating a file
        // is the real test.
        std::FILE* created = std::fopen(probe.c_str(), "w");
        if (!created) return true;
        std::fclose(created);
        fs::remove(probe);
        ::chmod(folder.Path().c_str(), 0755);
        return false;
    }

    // Must stay declared before file, whose initializer calls folder.Path().
    TempFolder folder;
    fs::path file = folder.Path() / "settings.json";
    std::vector<std::string> logs;
};

// A missing file is a normal first start: opening and reading create nothing, log nothing and set
// no failure flag. GetInt falls back to 0, or to its second argument when there is one.
TEST_F(SettingsFile, MissingFileStartsEmptySilentlyAndWritesNothingUntilAChange) {
    Settings settings = Open();
    EXPECT_FALSE(settings.HasKey("reachedScore"));
    EXPECT_EQ(settings.GetInt("reachedScore"), 0);
    EXPECT_EQ(settings.GetInt("reachedScore", 7), 7);
    EXPECT_FALSE(settings.SaveFailed());
    EXPECT_EQ(settings.File(), file);
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(SettingsFile, ValuesSurviveARestart) {
    file = folder.Path() / "new" / "nested" / "settings.json";  // folders are made on the first save
    {
        // The scope ends this store before the next one opens, so the values checked below can
        // only come from the disk.
        Settings settings = Open();
        settings.SetInt("reachedScore", 120);
        settings.SetInt("tutorialCompleted", 1);
        // These are the two ends of the accepted range. The damage table further down has the
        // values one step beyond them.
        settings.SetInt("lowest", INT_MIN);
        settings.SetInt("highest", INT_MAX);
        settings.SetInt("reachedScore", 250);
        EXPECT_FALSE(settings.SaveFailed());
    }
    Settings reopened = Open();
    EXPECT_EQ(reopened.GetInt("reachedScore"), 250);
    EXPECT_EQ(reopened.GetInt("tutorialCompleted"), 1);
    EXPECT_EQ(reopened.GetInt("lowest"), INT_MIN);
    EXPECT_EQ(reopened.GetInt("highest", 3), INT_MAX);
    EXPECT_TRUE(reopened.HasKey("tutorialCompleted"));
    EXPECT_FALSE(reopened.HasKey("other"));
    EXPECT_TRUE(logs.empty());
    std::vector<fs::path> left;
    // Lists the nested folder itself, because folder.Names() would show only the top entry, "new".
    for (const auto& entry : fs::directory_iterator(file.parent_path())) left.push_back(entry.path());
    EXPECT_THAT(left, ElementsAre(file)) << "no temp file left behind";
}

TEST_F(SettingsFile, FileIsTheVersionedJsonObject) {
    Settings settings = Open();
    settings.SetInt("reachedScore", 120);
    settings.SetInt("tutorialCompleted", 1);
    // Comparing parsed documents instead of text leaves key order and white space free.
    const auto doc = nlohmann::json::parse(ReadBytes(file));
    EXPECT_EQ(doc,
              nlohmann::json::parse(R"({"version":1,"values":{"reachedScore":120,"tutorialCompleted":1}})"));
}

TEST_F(SettingsFile, SavesOnlyWhenAValueChanges) {
    {
        Settings settings = Open();
        settings.SetInt("reachedScore", 5);
    }
    Settings settings = Open();
    int writes = 0;
    // Returning 0 lets each step go ahead. Only Write is counted, so a save adds one however many
    // steps it has.
    settings.SetWriteHookForTests([&](Settings::SaveStep step) {
        writes += step == Settings::SaveStep::Write;
        return 0;
    });
    settings.SetInt("reachedScore", 5);
    EXPECT_EQ(writes, 0) << "value loaded from the file is unchanged";
    settings.SetInt("tutorialCompleted", 0);
    EXPECT_EQ(writes, 1) << "a new key is a change even at the default value";
    // Repeating 0 adds no write and going from 5 to 6 adds one, so the count moves from 1 to 2.
    settings.SetInt("tutorialCompleted", 0);
    settings.SetInt("reachedScore", 6);
    EXPECT_EQ(writes, 2);
}

TEST_F(SettingsFile, KeyThatCannotBeSavedIsRefusedAndChangesNothing) {
    Settings settings = Open();
    // The byte 0xff never occurs in UTF-8, so this key has no valid JSON form. It has to be
    // refused before it is stored, or it would spoil later saves; the good key set afterwards
    // shows that they still work.
    EXPECT_THROW(settings.SetInt("bad\xff", 1), std::invalid_argument);
    EXPECT_FALSE(settings.HasKey("bad\xff"));
    settings.SetInt("reachedScore", 1);
    EXPECT_FALSE(settings.SaveFailed());
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The bytes are a std::string so that they can contain NUL.
struct DamageCase {
    const char* name;
    std::string bytes;
};

class DamagedFile : public SettingsFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsKeptAsideAndDefaultsAreUsed) {
    // Has to come before Open, because the damage is found and handled while the store is being
    // opened.
    WriteBytes(file, GetParam().bytes);
    Settings settings = Open();

    EXPECT_FALSE(settings.HasKey("reachedScore"));
    EXPECT_EQ(settings.GetInt("reachedScore", 3), 3);
    EXPECT_FALSE(settings.SaveFailed());
    const auto names = folder.Names();
    // Exactly one entry means the original name is gone and only the renamed copy is left. The
    // check is fatal because names[0] is read next.
    ASSERT_THAT(names, ElementsAre(StartsWith("settings.json.damaged-")));
    EXPECT_EQ(ReadBytes(folder.Path() / names[0]), GetParam().bytes) << "damaged bytes are never lost";
    ASSERT_THAT(logs, SizeIs(1));
    EXPECT_THAT(logs[0], AllOf(HasSubstr("damaged"), HasSubstr(file.string()), HasSubstr(names[0]),
                               HasSubstr("defaults")));

    // Moving the damaged file away has freed the path, so this save works and the next store loads
    // 9 without another log line.
    settings.SetInt("reachedScore", 9);
    EXPECT_EQ(Open().GetInt("reachedScore"), 9);
    EXPECT_THAT(logs, SizeIs(1));
}

// The cases run from bytes that are not JSON, through a wrong outer shape, to values that are no
// int: 2147483648 and -2147483649 lie one past either end. One bad entry condemns the whole file,
// so in OneBadAmongGood the good a and c are set aside as well. Binary passes its length of 4
// because the literal begins with NUL and would otherwise give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Settings, DamagedFile,
    ::testing::Values(DamageCase{"Empty", ""}, DamageCase{"NotJson", "reachedScore=120"},
                      DamageCase{"Truncated", R"({"version":1,"values":{"reachedScore":12)"},
                      DamageCase{"Binary", std::string("\0\x01\xfe{", 4)}, DamageCase{"Array", "[1,2]"},
                      DamageCase{"NoVersion", R"({"values":{}})"},
                      DamageCase{"NewerVersion", R"({"version":2,"values":{}})"},
                      DamageCase{"VersionText", R"({"version":"1","values":{}})"},
                      DamageCase{"NoValues", R"({"version":1})"},
                      DamageCase{"ValuesArray", R"({"version":1,"values":[1]})"},
                      DamageCase{"Fraction", R"({"version":1,"values":{"reachedScore":1.5}})"},
                      DamageCase{"Text", R"({"version":1,"values":{"reachedScore":"12"}})"},
                      DamageCase{"Bool", R"({"version":1,"values":{"tutorialCompleted":true}})"},
                      DamageCase{"Null", R"({"version":1,"values":{"reachedScore":null}})"},
                      DamageCase{"AboveInt", R"({"version":1,"values":{"reachedScore":2147483648}})"},
                      DamageCase{"BelowInt", R"({"version":1,"values":{"reachedScore":-2147483649}})"},
                      DamageCase{"OneBadAmongGood", R"({"version":1,"values":{"a":1,"b":{},"c":3}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, FolderAtTheFilePathIsMovedAsideToo) {
    // A folder cannot be loaded as settings, and it is not empty, so keeping its content means
    // moving it as a whole.
    fs::create_directory(file);
    WriteBytes(file / "inside", "kept");
    Settings settings = Open();
    ASSERT_THAT(logs, SizeIs(1));
    const auto names = folder.Names();
    ASSERT_THAT(names, ElementsAre(StartsWith("settings.json.damaged-")));
    EXPECT_EQ(ReadBytes(folder.Path() / names[0] / "inside"), "kept");
    settings.SetInt("reachedScore", 1);
    EXPECT_FALSE(settings.SaveFailed());
}

// Two files are set aside in quick succession, so the suffixes must differ even then.
TEST_F(SettingsFile, LaterDamageNeverOverwritesAnEarlierCopy) {
    WriteBytes(file, "first");
    { Settings settings = Open(); }
    WriteBytes(file, "second");
    { Settings settings = Open(); }
    const auto names = folder.Names();
    ASSERT_THAT(names, SizeIs(2));
    std::vector<std::string> kept{ReadBytes(folder.Path() / names[0]), ReadBytes(folder.Path() / names[1])};
    // Names are sorted by suffix, which need not follow the order of damage, so the contents are
    // compared in any order.
    EXPECT_THAT(kept, ::testing::UnorderedElementsAre("first", "second"));
    EXPECT_THAT(logs, SizeIs(2));
}

class FailingSave : public SettingsFile, public ::testing::WithParamInterface<Settings::SaveStep> {};

TEST_P(FailingSave, KeepsPlayingLogsOnceAndLeavesTheOldFile) {
    {
        Settings settings = Open();
        settings.SetInt("reachedScore", 120);
    }
    const std::string before = ReadBytes(file);
    Settings settings = Open();
    // The hook captures this by reference, so the test can switch the failure off and on while the
    // store lives.
    bool diskFull = true;
    settings.SetWriteHookForTests(
        [&](Settings::SaveStep step) { return diskFull && step == GetParam() ? ENOSPC : 0; });

    EXPECT_NO_THROW(settings.SetInt("reachedScore", 130));
    // A second failing change in a row. The single log line expected below shows that reporting
    // happens when saving starts to fail, not on each failed attempt.
    EXPECT_NO_THROW(settings.SetInt("tutorialCompleted", 1));
    EXPECT_TRUE(settings.SaveFailed());
    EXPECT_EQ(settings.GetInt("reachedScore"), 130) << "play goes on with the new value";
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_THAT(folder.Names(), ElementsAre("settings.json")) << "temp file removed";
    ASSERT_THAT(logs, SizeIs(1));
    EXPECT_THAT(logs[0], AllOf(StartsWith("progress cannot be saved: "), HasSubstr(std::strerror(ENOSPC)),
                               HasSubstr("; playing on without saving")));

    diskFull = false;
    // A save writes the whole set of values, so this one change also brings tutorialCompleted to
    // the disk.
    settings.SetInt("reachedScore", 140);
    EXPECT_FALSE(settings.SaveFailed());
    {
        Settings reopened = Open();
        EXPECT_EQ(reopened.GetInt("reachedScore"), 140);
        EXPECT_EQ(reopened.GetInt("tutorialCompleted"), 1) << "values kept during the failure are saved too";
    }

    diskFull = true;
    settings.SetInt("reachedScore", 150);
    EXPECT_THAT(logs, SizeIs(2)) << "a new failure after a success is reported again";
}

INSTANTIATE_TEST_SUITE_P(Settings, FailingSave,
                         ::testing::Values(Settings::SaveStep::Write, Settings::SaveStep::Sync,
                                           Settings::SaveStep::Rename),
                         [](const auto& info) {
                             // There is no default label, so compilers that warn about unhandled
                             // enumerators can point out a new step that has no name here.
                             switch (info.param) {
                                 case Settings::SaveStep::Write:
                                     return "Write";
                                 case Settings::SaveStep::Sync:
                                     return "Sync";
                                 case Settings::SaveStep::Rename:
                                     return "Rename";
                             }
                             return "Unknown";
                         });

TEST_F(SettingsFile, ReadOnlyFolderKeepsPlayingAndLosesNothingSaved) {
    {
        Settings settings = Open();
        settings.SetInt("reachedScore", 120);
    }
    if (!MakeFolderReadOnly()) GTEST_SKIP() << "folder permissions do not apply to this user (root?)";

    // Loading needs no write access to the folder, so the saved 120 is still read.
    Settings settings = Open();
    EXPECT_EQ(settings.GetInt("reachedScore"), 120);
    settings.SetInt("reachedScore", 130);
    settings.SetInt("tutorialCompleted", 1);
    EXPECT_TRUE(settings.SaveFailed());
    EXPECT_EQ(settings.GetInt("reachedScore"), 130);
    ASSERT_THAT(logs, SizeIs(1));
    EXPECT_THAT(logs[0], AllOf(StartsWith("progress cannot be saved: "), HasSubstr(std::strerror(EACCES))));
    // A second store sees the 120 on disk while the first goes on with 130 in memory.
    EXPECT_EQ(Open().GetInt("reachedScore"), 120);

    // This failure is not final: once the folder is writable, the next change saves again and
    // takes the earlier unsaved value with it. A damaged file that could not be moved aside is
    // treated differently, as the next test shows.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    settings.SetInt("reachedScore", 140);
    EXPECT_FALSE(settings.SaveFailed());
    EXPECT_EQ(Open().GetInt("tutorialCompleted"), 1);
    EXPECT_THAT(folder.Names(), ElementsAre("settings.json"));
}

TEST_F(SettingsFile, DamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
    WriteBytes(file, "garbage");
    if (!MakeFolderReadOnly()) GTEST_SKIP() << "folder permissions do not apply to this user (root?)";
    Settings settings = Open();
    // The flag is set before any change is made. Saving would replace the only copy of the damaged
    // bytes, so the store gives it up from the start.
    EXPECT_TRUE(settings.SaveFailed());
    ASSERT_THAT(logs, SizeIs(1));
    EXPECT_THAT(logs[0], AllOf(HasSubstr("damaged"), HasSubstr(file.string()), HasSubstr("without saving")));

    // Regaining write access does not turn saving back on for this store: the new value stays in
    // memory and the file keeps its bytes.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    settings.SetInt("reachedScore", 1);
    EXPECT_EQ(settings.GetInt("reachedScore"), 1);
    EXPECT_THAT(logs, SizeIs(1));
    EXPECT_EQ(ReadBytes(file), "garbage");
}

TEST_F(SettingsFile, FileInPlaceOfTheFolderKeepsPlaying) {
    // A plain file stands where a folder is needed, so nothing can exist below it. Opening treats
    // that as a missing file, and only the first save fails.
    WriteBytes(folder.Path() / "data", "not a folder");
    file = folder.Path() / "data" / "settings.json";
    Settings settings = Open();
    EXPECT_TRUE(logs.empty()) << "nothing to load is not damage";
    settings.SetInt("reachedScore", 1);
    settings.SetInt("reachedScore", 2);
    EXPECT_TRUE(settings.SaveFailed());
    EXPECT_EQ(settings.GetInt("reachedScore"), 2);
    ASSERT_THAT(logs, SizeIs(1));
    EXPECT_THAT(logs[0], AllOf(StartsWith("progress cannot be saved: "), HasSubstr("data")));
    EXPECT_EQ(ReadBytes(folder.Path() / "data"), "not a folder");
}

TEST_F(SettingsFile, TempFilesOfDeadWritersAreCleanedUpOnLoad) {
    {
        Settings settings = Open();
        settings.SetInt("reachedScore", 4);
    }
    // No process has pid 0x7ffffffe on any real system; a live writer's temp file stays.
    WriteBytes(folder.Path() / "settings.json.tmp-2147483646", "half");
    // The parent's pid stands for another live writer: that process exists while the test runs and
    // is not this one.
    const std::string live = "settings.json.tmp-" + std::to_string(::getppid());
    WriteBytes(folder.Path() / live, "busy");
    WriteBytes(folder.Path() / "other.json.tmp-2147483646", "not ours");
    Settings settings = Open();
    EXPECT_EQ(settings.GetInt("reachedScore"), 4);
    // Only the temp file with both this store's file name and a dead pid is gone. A live pid or
    // another base name protects the other two.
    EXPECT_THAT(folder.Names(), UnorderedElementsAre(live, "other.json.tmp-2147483646", "settings.json"));
}

// Sets or unsets one variable for the length of a scope, then puts back what was there. An empty
// optional means unset, which is kept apart from set to an empty string.
class EnvironmentVariable {
  public:
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name(name) {
        // The old value is copied before Put runs, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) saved = old;
        Put(value);
    }
    ~EnvironmentVariable() { Put(saved); }

  private:
    void Put(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Only the pointer is kept and the destructor uses it again, so the text must outlive the
    // object, as string literals do.
    const char* name;
    std::optional<std::string> saved;
};

TEST(SettingsDataDir, FollowsTheUserDataFolders) {
    const std::string here = fs::current_path().string();
    // XDG_DATA_HOME counts only as an absolute path; unset, empty or relative, it gives way to
    // .local/share under HOME. Without a usable HOME the current folder is the last resort.
    struct Case {
        std::optional<std::string> dataHome, home;
        std::string expected;
    } cases[] = {
        {"/data/home", "/home/player", "/data/home/coil"},
        {std::nullopt, "/home/player", "/home/player/.local/share/coil"},
        {"", "/home/player", "/home/player/.local/share/coil"},
        {"relative/data", "/home/player", "/home/player/.local/share/coil"},
        {std::nullopt, std::nullopt, here},
        {std::nullopt, "", here},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + c.dataHome.value_or("<unset>") +
                     " HOME=" + c.home.value_or("<unset>"));
        // Both objects are rebuilt on each pass, so one case's variables are restored before the
        // next case sets its own.
        EnvironmentVariable dataHome("XDG_DATA_HOME", c.dataHome);
        EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(Settings::DefaultDataDir(), fs::path(c.expected));
    }
}

}  // namespace
}  // namespace coil
