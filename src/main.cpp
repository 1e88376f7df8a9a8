// The program's entry. Arguments are ignored: the game has no options.
#include "main_loop.h"

int main() {
    return run_app();
}
