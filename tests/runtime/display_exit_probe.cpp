// Runs the process start-up with the OpenGL display driver, then does what its first
// argument asks:
//   action-then-open [exit]  registers an exit action that prints "exit action", then opens
//                            a window and prints "opened"; returns from the program's body,
//                            or with "exit" ends through std::exit
//   full-screen              takes an 800 x 600 full-screen mode, prints "opened", then pumps
//                            the window messages until a signal ends the program
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/gl/gl_display_driver.h"
#include "graphics/graphics.h"
#include "runtime/application.h"
#include "runtime/exit_actions.h"
#include "system/sdl/sdl_system_driver.h"
#include "system/system_driver.h"

using namespace tandrel;

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int probe() {
    const auto& args = appArgs();
    const std::string command = args.size() > 1 ? narrowText(args[1]) : "";
    const std::string option = args.size() > 2 ? narrowText(args[2]) : "";
    if (command == "action-then-open") {
        addExitAction([] { say("exit action"); });
        setSystemDriver(std::make_shared<TSDLSystemDriver>());
        startGLGraphics();
        if (!openGraphics(320, 240, 0, 0, 0)) return 2;
        say("opened");
        if (option == "exit") std::exit(0);
        return 0;
    }
    if (command == "full-screen") {
        setSystemDriver(std::make_shared<TSDLSystemDriver>());
        startGLGraphics();
        if (!openGraphics(800, 600, 32, 60, 0)) return 2;
        say("opened");
        for (;;) {
            pollSystem();
            delayMillis(5);
        }
    }
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    return runApplication(argc, argv, probe);
}
