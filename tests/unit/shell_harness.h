// What the unit tests need to run the whole shell, or its input side, on the fake machine.
#pragma once

#include <string>

// The shell's state as before start-up: no pending commands, no command file, a fresh
// editor, an empty history and empty name tables.
void reset_shell();

// A fresh fake machine and shell for the input side: reset_shell, the colours set as at
// start and written in light grey, no DESQview.
void reset_for_input();

// The result of run_shell when the scripted keys ran out before the shell ended.
constexpr int kNotEnded = -1000;

// Types keys and runs the shell from its start until it ends; its exit status.
int run_shell(const std::string& keys);

// The 1-based row whose text is exactly text, or 0.
int find_row(const std::string& text);
