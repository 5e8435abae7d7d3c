// Polled input: a snapshot of keyboard and mouse that a frame-driven program queries at
// any moment, kept up to date by a hook on the emitted events. Every query pumps the
// window messages first.
#pragma once

#include "runtime/object.h"

namespace tandrel {

// Number of key codes; keys are virtual-key codes 0..255.
inline constexpr int32_t INPUT_KEY_COUNT = 256;
// Characters that can wait to be read.
inline constexpr int32_t INPUT_CHAR_RING = 256;
// Button numbers: 1 left, 2 right, 3 middle.
inline constexpr int32_t MOUSE_LEFT = 1;
inline constexpr int32_t MOUSE_RIGHT = 2;
inline constexpr int32_t MOUSE_MIDDLE = 3;

// Starts the module (the events and system modules first). Safe to call again.
void startInput();

// Installs the input hook; only events from source count when it is not null. Nothing
// happens when input is already enabled (the first filter stays).
void enableInput(const Ref<Object>& source = nullptr);
// Removes the input hook and clears every table.
void disableInput();

// Presses of a key since the last call (up-to-down transitions only).
[[nodiscard]] int32_t keyHitCount(int32_t key);
// 1 while a key is held.
[[nodiscard]] int32_t isKeyDown(int32_t key);
// The oldest typed character not yet read, or 0.
[[nodiscard]] int32_t nextKeyChar();
// Pointer position in the client pixels of the window that reported it.
[[nodiscard]] int32_t pointerX();
[[nodiscard]] int32_t pointerY();
// Wheel notches turned, positive away from the user.
[[nodiscard]] int32_t wheelPosition();
// Presses of a button since the last call.
[[nodiscard]] int32_t buttonHitCount(int32_t button);
// 1 while a button is held.
[[nodiscard]] int32_t isButtonDown(int32_t button);
// 1 while the application has lost the focus.
[[nodiscard]] int32_t isAppSuspended();
// 1 once after the window was asked to close.
[[nodiscard]] int32_t takeAppTerminate();

// Pumps, then forgets every key state, hit and typed character.
void flushKeys();
// Pumps, then forgets every button state, hit and the wheel position; the pointer stays.
void flushMouse();
// Waits for a key press; the lowest key code hit in the same pump wins.
[[nodiscard]] int32_t waitForKey();
// Waits for a typed character.
[[nodiscard]] int32_t waitForChar();
// Waits for a button press.
[[nodiscard]] int32_t waitForButton();

} // namespace tandrel
