// Starting a program with EXEC, through the resident stub: KOV swaps itself out first
// (swap.h), and its names with it, so the child gets all memory but the stub's 2 KB, and comes back in place or,
// when a resident program took the memory above, in a block of its own.  Where it cannot
// swap, the block shrinks to what we use and grows back afterwards as far as DOS lets it.
#include "base/heap.h"
#include "base/text.h"
#include "platform/dos/dos.h"
#include "platform/dos/swap.h"
#include "platform/platform.h"

namespace platform {

constexpr uint32_t kReserveAfterExec = 512;

using namespace dos;

namespace {

constexpr size_t kPathLimit = 127;
constexpr int kPathNotFound = 3;  // as the host says for a name too long

bool warning_due = false;
bool warned = false;

}  // namespace

int32_t run_program(const char* path, const char* command_tail) {
    check_stack();
    // DOS takes a path of at most 127 bytes; a longer one would be cut and might name some
    // other program.
    if (text_length(path) > kPathLimit) {
        set_error_number(kPathNotFound);
        return -1;
    }
    SwapRequest request = {};
    uint16_t environment_paragraphs, path_offset;
    request.environment = environment_for_child(path, &environment_paragraphs, &path_offset);
    if (!request.environment) {
        set_error_number(8);  // no room for the environment's copy
        return -1;
    }
    request.path = path_offset;
    request.environment_paragraphs = environment_paragraphs;
    request.save_paragraphs = uint16_t((heap_top() + 15) >> 4);

    // Without swapping the block keeps a little room above the heap's top: a resident
    // program started from here may hold the memory above until the end, and the shell
    // must still be able to define names and open its windows then.
    uint16_t segment = data_segment();
    uint16_t block = uint16_t(memory_top_segment - segment);
    uint32_t keep = heap_top() + kReserveAfterExec;
    if (keep > uint32_t(block) * 16) keep = uint32_t(block) * 16;
    request.keep_paragraphs = uint16_t((keep + 15) >> 4);
    // Never more than our 64 KiB segment: memory past it would be of no use to the heap.
    request.want_paragraphs = block > 0x1000 ? uint16_t(0x1000) : block;

    SwapMedium medium = swap_medium_for_run();
    if (medium == SwapMedium::none) warning_due = !warned;
    // The names go with the image, so that the program has their memory too.
    if (medium != SwapMedium::none && medium != SwapMedium::off) names_leave();
    release_fault_vectors();
    swap_run(request, command_tail);
    if (request.outcome == 1) {
        // The medium failed (a full disk, say): this run and the next ones go beside us,
        // with the names where they were.
        names_return();
        swap_give_up();
        warning_due = !warned;
        request.outcome = 0;
        swap_run(request, command_tail);
    }
    take_fault_vectors();
    video_take_over();

    // After a move the image runs in the new segment already; what we knew of it follows.
    segment = request.segment;
    if (request.end_paragraphs) {
        memory_top_segment = uint16_t(segment + request.end_paragraphs);
        uint32_t end = request.end_paragraphs > 0x1000 ? 0x10000u : uint32_t(request.end_paragraphs) * 16;
        heap_set_end(reinterpret_cast<void*>(uintptr_t(end)));
    }
    names_return();
    if (request.failed) {
        set_dos_error(request.status);
        return -1;
    }
    // Function 4Dh: the exit code, and in AH how the program ended (1: by Ctrl-C or
    // Ctrl-Break).
    if (request.status >> 8 == 1) note_program_break();
    return int32_t(request.status & 0xff);
}

bool swap_warning_due() {
    if (!warning_due) return false;
    warning_due = false;
    warned = true;
    return true;
}

}  // namespace platform
