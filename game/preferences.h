// The preferences file: the player's money, kept between runs as one decimal line.
#pragma once

#include "game/hand.h"

namespace blackjack {

// Name of the preferences file.
inline constexpr const char16_t* PREFS_FILE_NAME = u"BlackjackPrefs.txt";
// Money of a new player, and of one whose file holds nothing usable.
inline constexpr int32_t DEFAULT_MONEY = 1000;

// Where this user's preferences live: $XDG_DATA_HOME/zorvath-blackjack/BlackjackPrefs.txt,
// with ~/.local/share when XDG_DATA_HOME is unset or not an absolute path.
[[nodiscard]] String defaultPrefsPath();

// Sets the player's money from the first line of the file, 1000 when that is below 1;
// a missing, read-only or unreadable file changes nothing.
void readPreferences(THand& player, const String& prefsPath);

// Saves the player's money as "<decimal>\r\n". The file is replaced whole (written beside
// it, put on disk, renamed over it), so a save that fails or is cut short leaves the
// previous money; the new file keeps the old one's permission bits, and a symbolic link
// stays a link, the file it points to being the one replaced. On failure prints
// "Failed to open file " and the path, whose bytes are read as UTF-8 (a character beyond
// three bytes, or a byte outside UTF-8, prints as U+FFFD).
void savePreferences(const THand& player, const String& prefsPath);

} // namespace blackjack
