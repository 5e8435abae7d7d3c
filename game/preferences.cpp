#include "game/preferences.h"

#include <cerrno>
#include <climits>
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

// The file a path finally names: symbolic links followed (a relative one from its own
// folder), also to a file that does not exist yet. A loop of links stays unresolved.
std::string followLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) return path;
        const std::string to(target, static_cast<size_t>(length));
        path = to[0] == '/' ? to : folderOf(path) + "/" + to;
    }
    return path;
}

// The path's bytes read as UTF-8 for printing; a byte that is not part of a UTF-8
// sequence of up to three bytes prints as U+FFFD.
String displayText(const std::string& bytes) {
    String text;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const size_t length = lead < 0x80             ? 1
                              : (lead & 0xE0) == 0xC0 ? 2
                              : (lead & 0xF0) == 0xE0 ? 3
                                                      : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        bool valid = length != 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // Overlong forms and the surrogate range are not UTF-8.
        valid = valid && !(length == 2 && c < 0x80) && !(length == 3 && c < 0x800) &&
                !(c >= 0xD800 && c <= 0xDFFF);
        text += valid ? static_cast<char16_t>(c) : u'\uFFFD';
        i += valid ? length : 1;
    }
    return text;
}

// Puts the folder's new entry on disk too, so that the rename survives a power cut.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Replaces the file whole by renaming a new one over it; the new file keeps the permission
// bits of the one it replaces.
bool writeWhole(const std::string& path, int32_t money) {
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    auto stream = std::dynamic_pointer_cast<TFileStream>(writeFile(widenText(temp)));
    if (!stream) return false;
    struct stat old {};
    const bool kept =
        stat(path.c_str(), &old) != 0 || chmod(temp.c_str(), old.st_mode & 07777) == 0;
    const bool written = kept && stream->writeLine(intToText(money)) == 1 && stream->syncToDisk();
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
    const std::string path = followLinks(narrowText(prefsPath));
    const bool saved = !prefsPath.empty() && !isReadOnly(path) && makeFolders(folderOf(path)) &&
                       writeWhole(path, player.money);
    if (!saved) printLine(u"Failed to open file " + displayText(narrowText(prefsPath)));
}

} // namespace blackjack
