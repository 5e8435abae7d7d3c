// The SDL driver when SDL's event system cannot start, or stops: the failure is raised at
// start-up and by the waiting pump, so a program waiting for input cannot spin. A program
// of its own without a display, so that no other test's driver holds SDL's events.
#include <gtest/gtest.h>

#include <SDL.h>

#include "runtime/error.h"
#include "system/sdl/sdl_system_driver.h"

using namespace tandrel;

namespace {

constexpr const char* NO_EVENTS = "Unable to start the platform's event system";

class SDLStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
    }
    void SetUp() override { ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "a driver is left"; }
};

// Starts every subsystem but the events.
int startWithoutEvents(Uint32 flags) {
    if (flags & SDL_INIT_EVENTS) return SDL_SetError("no events for this test");
    return SDL_InitSubSystem(flags);
}

} // namespace

TEST_F(SDLStart, AnEventSystemThatDoesNotStartIsRaisedByTheDriversCreation) {
    try {
        const TSDLSystemDriver driver(startWithoutEvents);
        ADD_FAILURE() << "the driver started without events";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), NO_EVENTS);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0u) << "nothing is left started";
}

TEST_F(SDLStart, WaitingAfterTheEventSystemStoppedRaisesInsteadOfReturning) {
    TSDLSystemDriver driver;
    ASSERT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    SDL_QuitSubSystem(SDL_INIT_EVENTS); // the driver's own start, undone behind its back
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    try {
        driver.waitSystem();
        ADD_FAILURE() << "waitSystem returned without an event";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), NO_EVENTS);
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << "given back for the driver to end";
}

TEST_F(SDLStart, AStartedDriverWaitsForAnEvent) {
    TSDLSystemDriver driver;
    SDL_Event event{};
    event.type = SDL_CLIPBOARDUPDATE; // an event that makes no window message
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_NO_THROW(driver.waitSystem());
    EXPECT_FALSE(SDL_HasEvent(SDL_CLIPBOARDUPDATE)) << "the pushed event was taken";
}
