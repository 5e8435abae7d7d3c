#include "game/preferences.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "stream/file_stream.h"
#include "stream/stream_factory.h"
#include "stream/text_stream.h"

namespace blackjack {

using namespace tandrel;

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a folder and its missing parents.
bool makeFolders(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent)) return false;
    return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// A file the user made read-only is left alone, also when we run as root (who could
// write it anyway).
bool isReadOnly(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    return access(path.c_str(), W_OK) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Puts the folder's new entry on disk too, so that the rename survives a power cut.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool writeWhole(const std::string& path, int32_t money) {
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    auto stream = std::dynamic_pointer_cast<TFileStream>(writeFile(widenText(temp)));
    if (!stream) return false;
    const bool written = stream->writeLine(intToText(money)) == 1 && stream->syncToDisk();
    stream->close();
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

} // namespace

String defaultPrefsPath() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.local/share";
    }
    return widenText(base + "/zorvath-blackjack/") + PREFS_FILE_NAME;
}

void readPreferences(THand& player, const String& prefsPath) {
    const std::string path = narrowText(prefsPath);
    auto stream = prefsPath.empty() || isReadOnly(path) ? nullptr : openFile(prefsPath, true, true);
    if (!stream) return;
    player.money = textToInt(readLine(stream));
    closeStream(stream);
    if (player.money < 1) player.money = DEFAULT_MONEY;
}

void savePreferences(const THand& player, const String& prefsPath) {
    const std::string path = narrowText(prefsPath);
    const bool saved = !prefsPath.empty() && !isReadOnly(path) && makeFolders(folderOf(path)) &&
                       writeWhole(path, player.money);
    if (!saved) printLine(u"Failed to open file " + prefsPath);
}

} // namespace blackjack
