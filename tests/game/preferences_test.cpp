/*
 * Exercises reading and saving the player's money in a one-line text file. Reading takes the first
 * line's leading integer and keeps 1000 when that value is not positive or cannot be read. Saving
 * writes the number plus CRLF and creates missing folders. It replaces the file so that the file's
 * mode, its symbolic links and the old contents survive a failure or a kill, and it prints a
 * failure line when it cannot write. The last test checks where defaultPrefsPath puts the file,
 * based on HOME and XDG_DATA_HOME.
 */
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/preferences.h"
#include "tests/support/temp_dir.h"

using namespace blackjack;
using tandrel::narrowText;
using tandrel::widenText;
using tandrel::test::readFileBytes;
using tandrel::test::TempDir;
using tandrel::test::writeFileBytes;

namespace {

// Starts from a fresh hand, so 1000 in the results means the money was left at its default.
int32_t moneyAfterReading(const std::string& path) {
    THand player;
    readPreferences(player, widenText(path));
    return player.money;
}

// Returns the file's bytes after the save, which for a failed save are whatever was there before.
std::string savedBytes(int32_t money, const std::string& path) {
    THand player;
    player.money = money;
    savePreferences(player, widenText(path));
    return readFileBytes(path);
}

} // namespace

TEST(Preferences, ReadingTakesTheFirstLineByTheTextToIntegerRule) {
    struct Case {
        std::string content;
        int32_t money;
    };
    // The first line's leading integer is taken after any spaces, with $ for hexadecimal and % for
    // binary. 0, negatives and unreadable lines keep 1000, and an empty first line hides the 5
    // after it. The value wraps at 32 bits, so 4294967297 gives 1, and a NUL ends the number.
    const Case cases[] = {
        {"1250\r\n", 1250},
        {"1250\n", 1250},
        {"1250", 1250},
        {"  42xyz\r\n", 42},
        {"$FF\r\n", 255},
        {"%1010\r\n", 10},
        {"300\r\n700\r\n", 300},
        {"0\r\n", 1000},
        {"-7\r\n", 1000},
        {"abc\r\n", 1000},
        {"", 1000},
        {"\r\n5\r\n", 1000},
        {"4294967297", 1},
        {std::string("7\0"
                     "9",
                     3),
         7},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeFileBytes(dir.file("BlackjackPrefs.txt"), c.content);
        EXPECT_EQ(moneyAfterReading(dir.file("BlackjackPrefs.txt")), c.money) << c.content;
    }
}

TEST(Preferences, NoFileKeepsTheMoneyAndTheFirstSaveCreatesFolderAndFile) {
    TempDir dir;
    const std::string path = dir.file("new/deeper/BlackjackPrefs.txt");
    EXPECT_EQ(moneyAfterReading(path), 1000);
    THand player;
    player.money = 77;
    readPreferences(player, widenText(path));
    EXPECT_EQ(player.money, 77) << "nothing to read changes nothing";
    testing::internal::CaptureStdout();
    // The save creates both missing folders before writing.
    EXPECT_EQ(savedBytes(1250, path), "1250\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a successful save prints nothing";
    EXPECT_EQ(moneyAfterReading(path), 1250);
}

TEST(Preferences, ASaveLeavesExactlyOneLine) {
    TempDir dir;
    const std::string path = dir.file("BlackjackPrefs.txt");
    writeFileBytes(path, "300\r\n700\r\nmore lines\r\n");
    EXPECT_EQ(savedBytes(0, path), "0\r\n") << "a broke player's 0 is saved too";
    // Reading that 0 back still gives 1000, since 0 is not taken as money.
    EXPECT_EQ(moneyAfterReading(path), 1000);
    EXPECT_EQ(savedBytes(-20, path), "-20\r\n");
}

TEST(Preferences, AReadOnlyFileIsIgnoredAndNeverReplaced) {
    TempDir dir;
    const std::string path = dir.file("BlackjackPrefs.txt");
    writeFileBytes(path, "5000\r\n");
    // With the file made read-only, reading skips it and the save fails, leaving 5000 in place.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(moneyAfterReading(path), 1000);
    testing::internal::CaptureStdout();
    EXPECT_EQ(savedBytes(42, path), "5000\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open file " + path + "\r\n");
}

TEST(Preferences, AFailedSaveKeepsThePreviousMoneyAndSaysSo) {
    TempDir dir;
    writeFileBytes(dir.file("blocker"), "a file where a folder should be");
    // A path under a regular file cannot be opened, so this save always fails.
    const std::string unreachable = dir.file("blocker/BlackjackPrefs.txt");
    testing::internal::CaptureStdout();
    (void)savedBytes(10, unreachable);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to open file " + unreachable + "\r\n");

    // The file itself is a folder: the rename fails and nothing else is touched.
    const std::string folder = dir.file("taken");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    writeFileBytes(folder + "/keep", "x");
    testing::internal::CaptureStdout();
    THand player;
    savePreferences(player, widenText(folder));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open file " + folder + "\r\n");
    EXPECT_EQ(readFileBytes(folder + "/keep"), "x");
    // The two entries are blocker and taken; a third would be a leftover from the failed save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "no temporary file is left behind";

    testing::internal::CaptureStdout();
    // An empty path fails the same way and prints an empty name.
    savePreferences(player, u"");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open file \r\n");
}

// Replacing the file keeps what the user set on it: its permission bits, whatever the
// umask, and a symbolic link, whose target is the file replaced (the temporary file made
// beside the target, so nothing is left in either folder).
TEST(Preferences, ASaveKeepsTheFilesModeAndSymbolicLinks) {
    // Each mode survives the save whatever the process umask is, so the replacement takes the old
    // file's bits.
    for (const mode_t mode : {0600, 0640, 0664}) {
        TempDir dir;
        const std::string path = dir.file("BlackjackPrefs.txt");
        writeFileBytes(path, "10\r\n");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_EQ(savedBytes(20, path), "20\r\n");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    }

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link -> target, in order
        std::string file;                                       // the file finally named
        bool exists;                                            // before the save
    };
    const Case cases[] = {
        {"relative link into another folder",
         {{"prefs", "real/BlackjackPrefs.txt"}},
         "real/BlackjackPrefs.txt",
         true},
        {"absolute link",
         {{"prefs", "@/real/BlackjackPrefs.txt"}},
         "real/BlackjackPrefs.txt",
         true},
        {"chain of two links",
         {{"prefs", "middle"}, {"middle", "real/BlackjackPrefs.txt"}},
         "real/BlackjackPrefs.txt",
         true},
        {"link to a file not made yet",
         {{"prefs", "real/BlackjackPrefs.txt"}},
         "real/BlackjackPrefs.txt",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
        const std::string file = dir.file(c.file);
        if (c.exists) {
            writeFileBytes(file, "10\r\n");
            ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        }
        for (const auto& [link, target] : c.links) {
            // A target that starts with @ is made absolute by putting the test folder in place of
            // the @.
            const std::string to =
                target[0] == '@' ? dir.path().string() + target.substr(1) : target;
            ASSERT_EQ(symlink(to.c_str(), dir.file(link).c_str()), 0);
        }
        testing::internal::CaptureStdout();
        EXPECT_EQ(savedBytes(30, dir.file("prefs")), "30\r\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(readFileBytes(file), "30\r\n");
        for (const auto& [link, target] : c.links) {
            struct stat info {};
            ASSERT_EQ(lstat(dir.file(link).c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << link << " is still a link";
        }
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        if (c.exists) {
            EXPECT_EQ(info.st_mode & 07777, 0600u) << "the target keeps its mode";
        }
        // The test folder holds the links plus real, and real holds only the target file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
                  static_cast<long>(c.links.size()) + 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("real")), {}), 1);
    }
}

// The failure line shows a path with letters beyond ASCII as they are (the file system's
// bytes are UTF-8), and a byte that is not UTF-8 as U+FFFD.
TEST(Preferences, TheFailureLinePrintsAPathBeyondASCII) {
    TempDir dir;
    writeFileBytes(dir.file("blocker"), "a file where a folder should be");
    struct Case {
        std::string name;    // the last part of the path, as bytes
        std::string printed; // as it is printed
    };
    const Case cases[] = {
        {"J\xC3\xB6rg", "J\xC3\xB6rg"},                             // two-byte letter
        {"\xE2\x82\xAC-\xE7\x8E\xA9", "\xE2\x82\xAC-\xE7\x8E\xA9"}, // three-byte signs
        {"a\xFF"
         "b\xC3",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"}, // not UTF-8
    };
    for (const auto& c : cases) {
        // Every path lies under the regular file blocker, so each save fails and prints its path.
        const std::string path = dir.file("blocker/") + c.name;
        testing::internal::CaptureStdout();
        (void)savedBytes(10, path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Failed to open file " + dir.file("blocker/") + c.printed + "\r\n");
    }
}

TEST(Preferences, ASaveKilledHalfWayLeavesTheOldMoneyReadable) {
    TempDir dir;
    const std::string path = dir.file("BlackjackPrefs.txt");
    (void)savedBytes(1000, path);
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        // The child saves ever larger amounts from 100000 up in an endless loop and is killed
        // after 200 to 3199 microseconds. The seeded generator gives the same delays on every run.
        const pid_t child = fork();
        if (child == 0) {
            THand player;
            for (int32_t money = 100000;; ++money) {
                player.money = money;
                savePreferences(player, widenText(path));
            }
        }
        usleep(200 + random() % 3000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // Wherever the kill lands, the file must hold one whole line ending in CRLF: the first
        // 1000 or a complete amount the child wrote.
        const std::string content = readFileBytes(path);
        ASSERT_FALSE(content.empty()) << "round " << round;
        ASSERT_EQ(content.substr(content.size() - 2), "\r\n") << "round " << round;
        const int32_t money = moneyAfterReading(path);
        ASSERT_TRUE(money == 1000 || money >= 100000) << content;
    }
}

TEST(Preferences, TheFileLivesInTheUsersDataFolder) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string oldXdg = savedXdg ? savedXdg : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    // An absolute XDG_DATA_HOME is used as given. A relative one is ignored like an unset one, and
    // the path falls back to HOME/.local/share.
    EXPECT_EQ(narrowText(defaultPrefsPath()), "/data/xdg/zorvath-blackjack/BlackjackPrefs.txt");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(narrowText(defaultPrefsPath()),
              "/home/player/.local/share/zorvath-blackjack/BlackjackPrefs.txt");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(narrowText(defaultPrefsPath()),
              "/home/player/.local/share/zorvath-blackjack/BlackjackPrefs.txt");
    // Restores XDG_DATA_HOME only if it was set before the test.
    if (savedXdg) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
}
