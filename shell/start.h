// Start-up, and the shell's state as it is before start-up.
#pragma once

// Every global of the shell back to its value before start-up.  Heap texts and open
// streams are forgotten, not released: the caller owns what they pointed to (at start
// there is nothing; tests bring a fresh heap).
void reset_shell_state();

// The start-up, once, in its order: up to the banner and the start-up command file.
void start_shell();
