#include "tests/unit/shell_harness.h"

#include "core/main_loop.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "input/history.h"
#include "tests/fake/fake_platform.h"

void reset_input() {
    reset_acquisition();
    reset_editor();
    INIT_HISTORY();
    cmdfile_active = 0;
    cmdfile_stream = nullptr;
    cmdfile_name = nullptr;
}

int run_shell(const std::string& keys) {
    fake::type(keys);
    reset_input();
    verify_on = 0;
    try {
        kov_main();
    } catch (const fake::ProgramExit& exit) {
        return exit.status;
    } catch (const fake::OutOfKeys&) {
        return kNotEnded;
    }
    return kNotEnded - 1;  // kov_main never returns
}

int find_row(const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (fake::row(r) == text) return r;
    return 0;
}
