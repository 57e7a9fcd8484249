// Starting a program with EXEC.  Our block shrinks to what we use first, so the child gets
// the rest of memory, and grows back afterwards as far as DOS lets it (a resident program
// started meanwhile may hold the memory above; the heap then ends where the block ends).
#include "base/heap.h"
#include "base/text.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

constexpr uint32_t kReserveAfterExec = 512;

using namespace dos;

namespace {

struct [[gnu::packed]] ExecParameters {
    uint16_t environment;
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};

constexpr size_t fcb_size = 37;
constexpr size_t tail_limit = 125;

// Fills an FCB from the next file name in the tail, as the command processor does.
uint16_t parse_name(uint16_t from, uint8_t* fcb) {
    load(0x2901);
    io.esi = from;
    io.edi = offset_of(fcb);
    issue(0x21);
    return uint16_t(io.esi);
}

bool resize_block(uint16_t paragraphs, uint16_t* largest) {
    load(0x4a00, paragraphs);
    io.es = psp_segment;
    bool done = issue(0x21);
    if (!done && largest) *largest = bx();
    return done;
}

}  // namespace

int32_t run_program(const char* path, const char* command_tail) {
    check_stack();
    // On the stack, which is there anyway, rather than in data that would stay resident.
    uint8_t tail[128];  // length byte, the text, CR
    uint8_t fcb1[fcb_size];
    uint8_t fcb2[fcb_size];
    ExecParameters parameters;
    size_t length = 0;
    if (command_tail[0]) {
        tail[1 + length++] = ' ';
        for (const char* c = command_tail; *c && length < tail_limit + 1; ++c) tail[1 + length++] = uint8_t(*c);
    }
    tail[0] = uint8_t(length);
    tail[1 + length] = '\r';
    for (size_t i = 0; i < fcb_size; ++i) fcb1[i] = fcb2[i] = 0;
    parse_name(parse_name(offset_of(tail + 1), fcb1), fcb2);

    uint16_t segment = data_segment();
    parameters.environment = environment_segment_for_child();
    parameters.tail_offset = offset_of(tail);
    parameters.fcb1_offset = offset_of(fcb1);
    parameters.fcb2_offset = offset_of(fcb2);
    parameters.tail_segment = parameters.fcb1_segment = parameters.fcb2_segment = segment;

    // The block keeps a little room above the heap's top: a resident program started from
    // here may hold the memory above until the end, and the shell must still be able to
    // define names and open its windows then.
    uint16_t block = uint16_t(memory_top_segment - psp_segment);
    uint32_t keep = heap_top() + kReserveAfterExec;
    if (keep > uint32_t(block) * 16) keep = uint32_t(block) * 16;
    uint16_t used = uint16_t((keep + 15) >> 4);
    if (!resize_block(used, nullptr)) {
        set_error_number(8);
        return -1;
    }

    int32_t status;
    release_fault_vectors();
    if (call(0x21, 0x4b00, offset_of(&parameters), 0, offset_of(path))) {
        call(0x21, 0x4d00);
        status = uint8_t(ax());
    } else {
        set_dos_error(ax());
        status = -1;
    }
    take_fault_vectors();
    video_take_over();

    // Never more than our 64 KiB segment: memory past it would be of no use to the heap.
    uint16_t wanted = block > 0x1000 ? uint16_t(0x1000) : block;
    uint16_t largest = used;
    if (!resize_block(wanted, &largest)) {
        wanted = largest;
        if (!resize_block(wanted, nullptr)) wanted = used;
    }
    memory_top_segment = uint16_t(psp_segment + wanted);
    heap_set_end(reinterpret_cast<void*>(uintptr_t(wanted) * 16));
    return status;
}

}  // namespace platform
