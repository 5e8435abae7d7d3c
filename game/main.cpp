// Zorvath Blackjack.
#include "game/entry.h"
#include "runtime/application.h"

// Passes the arguments and the game's entry function to the runtime.
int main(int argc, char** argv) {
    return tandrel::runApplication(argc, argv, blackjack::gameMain);
}
