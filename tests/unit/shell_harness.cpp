/*
 * Runs the whole shell on scripted keys, turning the exceptions that end a run into a status tests
 * can compare.
 */
#include "tests/unit/shell_harness.h"

#include "core/display.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "shell/start.h"
#include "tests/fake/fake_platform.h"

void reset_shell() {
    // The fake's streams live outside the shell's heap.
    if (cmdfile_stream) platform::stream_close(cmdfile_stream);
    reset_shell_state();
}

void reset_for_input() {
    fake::reset();
    reset_shell();
    SET_COLOURS(1);
    current_colour = 7;
    dv_present = 0;
}

int run_shell(const std::string& keys) {
    fake::type(keys);
    // No fake::reset here: files and settings the test has already put on the fake machine must
    // survive.
    reset_shell();
    try {
        kov_main();
    } catch (const fake::ProgramExit& exit) {
        return exit.status;
    } catch (const fake::OutOfKeys&) {
        return kNotEnded;
    }
    // -1001, so a return can't pass for keys running out.
    return kNotEnded - 1;  // kov_main never returns
}

int find_row(const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (fake::row(r) == text) return r;
    return 0;
}
