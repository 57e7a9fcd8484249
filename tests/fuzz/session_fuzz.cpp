// The whole shell on a start-up command file: the input is KOVSETUP.DAT, and the main loop
// runs its commands (DEFINE, SET, PROMPT, GETFL, CD, SD, SAY, SHOW, external commands...)
// for a bounded number of turns.  The limits of every text a turn leaves behind must hold.
// A file that runs itself (or the other one) never ends: three rounds show it running again
// on what the rounds before left behind, and further rounds would only repeat that, at the
// cost of most of the target's time (such files made four fifths of the turns with six).
#include "base/heap.h"
#include "commands/cmdfile.h"
#include "core/display.h"
#include "core/comspec.h"
#include "core/error_texts.h"
#include "shell/external.h"
#include "commands/small.h"
#include "shell/main_loop.h"
#include "shell/start.h"
#include "core/messages.h"
#include "commands/prompt.h"
#include "input/prompt.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "input/history.h"
#include "names/name_table.h"
#include "names/resolve.h"
#include "shell/main_loop.h"
#include "tests/fuzz/fuzz_support.h"


namespace {
constexpr int kOpens = 3;  // command files opened, the start-up file's first opening included
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::read_input(data, size);
    fuzz::Shell shell(in.heap_size);
    heap_free(comspec_path);  // start-up reads COMSPEC itself
    comspec_path = nullptr;
    fake::Machine& machine = fake::machine();
    machine.environment = {"COMSPEC=C:\\COMMAND.COM", "PROMPT=$p$g", "KOVDIR=C:\\CMDS"};
    machine.input_redirected = true;  // the keyboard is empty: the file's end ends the run
    fake::add_directory("C:\\CMDS");
    fake::add_directory("C:\\KOV");
    fake::add_directory("C:\\DOS");
    fake::add_file("C:\\KOVSETUP.DAT", in.bytes);
    fake::add_file("C:\\CMDS\\OTHER.CMD", "SAY other\nDEFINE SYMBOL O OTHER\n");
    fuzz::run_guarded([&] {
        start_shell();
        for (int turn = 0; turn < 400 && machine.opens <= kOpens; ++turn) {
            run_one_command();
            FUZZ_CHECK(command_word.length() <= 82, in.bytes, command_word.c_str());
            FUZZ_CHECK(argument_text.length() <= 82, in.bytes, argument_text.c_str());
            FUZZ_CHECK(prompt_text.length() <= 81, in.bytes, prompt_text.c_str());
        }
    });
    return 0;
}
