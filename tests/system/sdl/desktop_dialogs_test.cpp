// The desktop's choosers and opener: the filter conversion and the chooser arguments as
// tables, the child processes with stand-in programs, and the real chooser under Xvfb.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "system/sdl/desktop_dialogs.h"
#include "system/system_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/system/sdl/x_display.h"

using namespace tandrel;
using tandrel::test::TempDir;

namespace {

// Flattens filters into "[name: pattern pattern]" groups, so a whole conversion compares as one
// string.
std::string describe(const std::vector<TFileFilter>& filters) {
    std::string text;
    for (const auto& filter : filters) {
        text += "[" + filter.name + ":";
        for (const auto& pattern : filter.patterns) text += " " + pattern;
        text += "]";
    }
    return text;
}

TEST(FileFilter, BecomesTheChoosersNamedPatternLists) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    // Each extension gains a "*." prefix, a bare "*" becomes "*.*", and a list with no name is
    // called Files.
    const Case cases[] = {
        {"", ""},
        {"png", "[Files: *.png]"},
        {"png,jpg", "[Files: *.png *.jpg]"},
        {"Image Files:png,jpg;Text:txt", "[Image Files: *.png *.jpg][Text: *.txt]"},
        {"All:*", "[All: *.*]"},
        // Names and patterns pair up in order; a name left without patterns is dropped.
        {"png;txt", "[Files: *.png]"},
        {"Pictures:png;txt", "[Pictures: *.png]"},
        {"Pictures:png:jpg", "[Pictures: *.png]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(convertFileFilter(c.filter)), c.expected) << c.filter;
}

// Wraps each argument in angle brackets, so empty arguments and embedded spaces stay visible.
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) text += "<" + argument + ">";
    return text;
}

TEST(ChooserArguments, AskEachChooserForTheSameThing) {
    const std::vector<TFileFilter> filters = {{"Image Files", {"*.png", "*.jpg"}},
                                              {"Text", {"*.txt"}}};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* expected;
    };
    // zenity takes one --key=value argument per setting and one --file-filter per filter, and a
    // title starting with '-' stays inside --title=. kdialog takes the title as a separate
    // argument, the start path as its own argument ('.' when empty), and all filters as one
    // newline-joined "patterns|name" argument. The zenity folder start gains a trailing slash, and
    // with no chooser there are no arguments.
    const Case cases[] = {
        {"zenity open",
         fileChooserArguments(TChooserKind::ZENITY, "Open", filters, false, "/d/a.png"),
         "<--file-selection><--title=Open><--filename=/d/a.png>"
         "<--file-filter=Image Files | *.png *.jpg><--file-filter=Text | *.txt>"},
        {"zenity save", fileChooserArguments(TChooserKind::ZENITY, "-Save", {}, true, ""),
         "<--file-selection><--title=-Save><--save><--confirm-overwrite>"},
        {"kdialog open", fileChooserArguments(TChooserKind::KDIALOG, "Open", filters, false, "/d/"),
         "<--title><Open><--getopenfilename></d/><*.png *.jpg|Image Files\n*.txt|Text>"},
        {"kdialog save", fileChooserArguments(TChooserKind::KDIALOG, "Save", {}, true, ""),
         "<--title><Save><--getsavefilename><.>"},
        {"zenity folder", folderChooserArguments(TChooserKind::ZENITY, "Folder", "/d"),
         "<--file-selection><--directory><--title=Folder><--filename=/d/>"},
        {"kdialog folder", folderChooserArguments(TChooserKind::KDIALOG, "Folder", "/d"),
         "<--title><Folder><--getexistingdirectory></d>"},
        {"no chooser", fileChooserArguments(TChooserKind::NONE, "Open", filters, false, "/d"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(c.arguments), c.expected) << c.name;
}

// Puts a folder of stand-in programs first on the search path while it lives.
class StandInPrograms {
public:
    // Saves PATH (empty if it was unset) and replaces it with the temporary folder alone, so only
    // scripts added here can be found by name.
    StandInPrograms() : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", folder_.path().c_str(), 1);
    }
    // Restores the saved PATH; a PATH that was unset comes back empty.
    ~StandInPrograms() { setenv("PATH", saved_.c_str(), 1); }

    // A shell script named name with this body.
    void add(const std::string& name, const std::string& body, mode_t mode = 0755) {
        const std::string path = folder_.file(name);
        test::writeFileBytes(path, "#!/bin/sh\n" + body + "\n");
        // The mode decides whether the script counts as runnable; 0644 gives one that findProgram
        // must skip.
        chmod(path.c_str(), mode);
    }
    [[nodiscard]] std::string file(const std::string& name) const { return folder_.file(name); }

private:
    TempDir folder_;
    // PATH as it was at construction.
    std::string saved_;
};

TEST(ChildProcesses, FindProgramsAndPassArgumentsAsTheyAre) {
    StandInPrograms programs;
    programs.add("runnable", "exit 0");
    programs.add("not-runnable", "exit 0", 0644);
    EXPECT_EQ(findProgram("runnable"), programs.file("runnable"));
    // A file without execute permission is not found.
    EXPECT_EQ(findProgram("not-runnable"), "");
    EXPECT_EQ(findProgram("absent"), "");

    programs.add("show", "for a in \"$@\"; do printf '%s|' \"$a\"; done");
    // Each argument arrives as one word with no shell expansion: the space, "$HOME", quotes and ";
    // ls" come through literally, and the empty argument gives an empty field.
    EXPECT_EQ(runForOutput(programs.file("show"), {"a b", "$HOME", "\"q\"", "; ls", ""}),
              std::optional<std::string>("a b|$HOME|\"q\"|; ls||"));
    programs.add("fails", "echo partial; exit 1");
    // A nonzero exit yields no result, even though something was printed.
    EXPECT_EQ(runForOutput(programs.file("fails"), {}), std::nullopt);
    EXPECT_EQ(runForOutput(programs.file("absent"), {}), std::nullopt);
}

TEST(ChildProcesses, ChooserAnswerIsItsOutputAndCancelIsEmpty) {
    StandInPrograms programs;
    const std::string record = programs.file("arguments");
    // The zenity script writes its arguments one per line to the record file, then prints the
    // answer.
    programs.add("zenity", "printf '%s\\n' \"$@\" > '" + record + "'; echo '/chosen/a b.txt'");
    // The backslash in the start path becomes a slash, saving adds --save and --confirm-overwrite,
    // and "Text:txt" becomes a single zenity filter.
    EXPECT_EQ(chooseFile(u"Pick", u"Text:txt", true, u"/start\\here.txt"), u"/chosen/a b.txt");
    EXPECT_EQ(test::readFileBytes(record),
              "--file-selection\n--title=Pick\n--save\n--confirm-overwrite\n"
              "--filename=/start/here.txt\n--file-filter=Text | *.txt\n");
    // A relative start becomes absolute against the current folder, and a folder opens.
    EXPECT_EQ(chooseFolder(u"Where", u"."), u"/chosen/a b.txt");
    // The start "." becomes the current folder with a trailing slash.
    const std::string current = std::filesystem::current_path().string();
    EXPECT_EQ(test::readFileBytes(record), "--file-selection\n--directory\n--title=Where\n"
                                           "--filename=" +
                                               current + "/\n");

    programs.add("zenity", "exit 1"); // the user cancelled
    // A chooser that exits with failure counts as cancel and yields an empty path.
    EXPECT_EQ(chooseFile(u"Pick", u"", false, u""), u"");
    programs.add("zenity", "exit 0", 0644); // not runnable: kdialog is next
    programs.add("kdialog", "echo /from/kdialog");
    EXPECT_EQ(chooseFolder(u"Where", u""), u"/from/kdialog");
}

TEST(ChildProcesses, WithoutAChooserTheAnswerIsEmpty) {
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    // With an empty PATH no chooser can be found.
    setenv("PATH", "", 1);
    EXPECT_EQ(findChooser().kind, TChooserKind::NONE);
    EXPECT_EQ(chooseFile(u"Pick", u"png", false, u""), u"");
    EXPECT_EQ(chooseFolder(u"Where", u""), u"");
    setenv("PATH", saved.c_str(), 1);
}

TEST(ChildProcesses, TheOpenerRunsDetachedFromThisProcess) {
    StandInPrograms programs;
    const std::string record = programs.file("opened");
    // The opener writes its target and its parent once everything else is done.
    programs.add("xdg-open", "printf '%s\\n%s\\n' \"$1\" \"$PPID\" > '" + record +
                                 ".part'; /bin/mv '" + record + ".part' '" + record + "'");
    // The target contains a space, ';' and quotes, and must reach the opener as its single first
    // argument.
    EXPECT_TRUE(openDetached("a b; 'c'"));
    ASSERT_TRUE(test::waitUntil([&] { return !test::readFileBytes(record).empty(); }));
    const std::string opened = test::readFileBytes(record);
    EXPECT_EQ(opened.substr(0, opened.find('\n') + 1), "a b; 'c'\n");
    // The second line of the record is the opener's parent process id.
    EXPECT_NE(std::atoi(opened.c_str() + opened.find('\n') + 1), getpid())
        << "the opener is no child of this process, so nothing is left to reap";

    // PATH is emptied here; the StandInPrograms destructor restores it.
    setenv("PATH", "", 1);
    EXPECT_FALSE(openDetached("anything")) << "no opener installed";
}

// The real chooser on a private X server, answered by typing a path as a user does.
TEST(RealChooser, ReturnsThePathTheUserTypedAndEmptyWhenCancelled) {
    // Skipped rather than failed when zenity is not installed.
    if (findProgram("zenity").empty()) GTEST_SKIP() << "zenity is not installed";
    ASSERT_TRUE(test::usePrivateDisplay());
    TempDir folder;
    const std::string existing = folder.file("chosen.txt");
    test::writeFileBytes(existing, "x");
    struct Case {
        const char* title;
        bool folder;
        bool save;
        std::string typed; // empty: cancel with Escape
        std::string expected;
    };
    const Case cases[] = {
        {"Open a text", false, false, existing, existing},
        {"Save a text", false, true, folder.file("new.txt"), folder.file("new.txt")},
        {"Choose a folder", true, false, folder.path().string(), folder.path().string()},
        {"Cancel a text", false, false, "", ""},
    };
    for (const Case& c : cases) {
        // Set by the main thread once the chooser call returns, which tells the typing thread to
        // stop pressing Return.
        std::atomic<bool> answered = false;
        std::thread user([&] {
            // Looks for the chooser window by its title; if none is found or focusing fails, the
            // thread returns without input.
            const unsigned long window = test::findWindow(c.title);
            if (!window || !test::xInput({"focus", std::to_string(window)})) return;
            if (c.typed.empty()) {
                test::xdotool({"key", "Escape"});
                return;
            }
            // Selects the text of the chooser's location field, so the typed path replaces it.
            test::xdotool({"key", "ctrl+l", "ctrl+a"});
            test::xdotool({"type", "--delay", "10", c.typed});
            // A completion popup may take the first Return: press until the chooser is gone.
            test::waitUntil([&] {
                if (!answered) test::xdotool({"key", "Return"});
                // Waits up to one second, in 10 ms steps, before pressing Return again.
                for (int i = 0; i < 100 && !answered; ++i) usleep(10000);
                return answered.load();
            });
        });
        // The chooser call blocks this thread until the input from the user thread closes the
        // dialog.
        const String chosen =
            c.folder ? requestFolderPath(widenText(c.title), widenText(folder.path().string()))
                     : requestFilePath(widenText(c.title), u"Text:txt", c.save, u"");
        // Stops the user thread, then joins it before the next case starts.
        answered = true;
        user.join();
        EXPECT_EQ(narrowText(chosen), c.expected) << c.title;
    }
}

} // namespace
